#pragma once

// The root of every reference-counted interface and the result codes of the binary
// contracts. An interface is an abstract class without data whose first three
// virtual operations are QueryInterface, _AddRef and _Release, then its own in the
// design's order (see platform/runtime/interface.h for implementing them). Qt-free.

#include "abi/guid.h"

#include <cstdint>

namespace interfaces {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);

constexpr bool Succeeded(HRESULT hr) noexcept
{
    return hr >= 0;
}
constexpr bool Failed(HRESULT hr) noexcept
{
    return hr < 0;
}

#define FZ_INTERFACE(Self, Parent)                                                                                     \
public:                                                                                                                \
    using Inherited = Parent;                                                                                          \
    using InterfaceSelf = Self;                                                                                        \
                                                                                                                       \
protected:                                                                                                             \
    ~Self() = default;                                                                                                 \
                                                                                                                       \
public:

// The root of every interface.
class IInterface
{
public:
    using Inherited = IInterface;
    using InterfaceSelf = IInterface;
    static constexpr TGUID IID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");

    // S_OK and a counted reference in *obj when the object implements iid; otherwise
    // E_NOINTERFACE and *obj set to null.
    virtual HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept = 0;
    // Both return the new count.
    virtual int32_t _AddRef() noexcept = 0;
    virtual int32_t _Release() noexcept = 0;

protected:
    ~IInterface() = default;
};

} // namespace interfaces
