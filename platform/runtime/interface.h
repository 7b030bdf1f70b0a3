#pragma once

// Reference-counted interfaces in the system's object model.
//
// An interface is an abstract class without data whose first three virtual operations
// are QueryInterface, _AddRef and _Release, followed by its own operations in the
// design's order. Its virtual table therefore has the system's layout and may be
// handed to separately built libraries (the x86-64 System V calling convention takes
// the place of stdcall). Interfaces that cross into such libraries use no STL or Qt
// types in their signatures, and nothing throws across them.
//
// Declaring an interface:
//
//     class IFoo : public platform::IInterface
//     {
//         FZ_INTERFACE(IFoo, platform::IInterface)
//     public:
//         static constexpr platform::TGUID IID = platform::TGUID::Parse("{...}");  // when it has one
//         virtual int32_t Bar() = 0;
//     };
//
// FZ_INTERFACE names the parent (so that a query finds the parents too) and gives the
// interface a protected, non-virtual destructor: a virtual one would add slots to the
// table, and interfaces are never deleted, only released. An interface without IID
// is reachable only through the object, never through QueryInterface.
//
// Implementing interfaces: derive through Implements<Base, I1, I2, ...>, where Base is
// the reference-counted object base (core::TTarn2LibInterfacedObject) or a class
// derived from it. Implements answers QueryInterface for every listed interface and
// for each of its parents that has an IID, and forwards _AddRef/_Release to the
// object's single count; anything else goes on to Base::QueryInterface.
//
//     class TFoo : public platform::Implements<core::TTarn2LibInterfacedObject, IFoo, IBar>
//     {
//     public:
//         int32_t Bar() override;
//     };
//
// A derived class may list further interfaces: Implements<TFoo, IBaz>. When IBaz extends
// an interface that TFoo already implements, the class holds a second copy of that
// interface's operations, which C++ does not fill from TFoo: the class (or a helper
// template such as core::ImplementsStructureXML) overrides them once more, forwarding
// to TFoo's implementation. Otherwise the class stays abstract and does not compile.
//
// Holding interfaces: IntfPtr<T> counts like the system's interface variables.

#include "abi/iinterface.h"
#include "platform/runtime/guid.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace platform {

using interfaces::E_FAIL;
using interfaces::E_INVALIDARG;
using interfaces::E_NOINTERFACE;
using interfaces::E_NOTIMPL;
using interfaces::E_POINTER;
using interfaces::E_UNEXPECTED;
using interfaces::Failed;
using interfaces::HRESULT;
using interfaces::IInterface;
using interfaces::S_FALSE;
using interfaces::S_OK;
using interfaces::Succeeded;

namespace intf_detail {

template <class X>
concept DeclaredInterface =
    std::is_base_of_v<IInterface, X> && std::is_same_v<typename X::InterfaceSelf,
                                                       X> && std::is_base_of_v<typename X::Inherited, X>;

template <class X>
constexpr bool HasOwnIID()
{
    if constexpr (std::is_same_v<X, IInterface>)
        return true;
    else
        return !(X::IID == X::Inherited::IID);
}

// The address of the X part of p when iid names X or one of its parents; null otherwise.
// IInterface itself is left to the object base, which keeps one identity for it.
template <class X>
void* FindInChain(X* p, const TGUID& iid) noexcept
{
    if constexpr (std::is_same_v<X, IInterface>) {
        return nullptr;
    } else {
        static_assert(DeclaredInterface<X>, "interface class lacks FZ_INTERFACE(Self, Parent)");
        if constexpr (HasOwnIID<X>())
            if (iid == X::IID)
                return p;
        return FindInChain<typename X::Inherited>(p, iid);
    }
}

} // namespace intf_detail

// True when the interface type declares an IID of its own (so it can be queried).
template <class X>
inline constexpr bool HasIID = intf_detail::DeclaredInterface<X>&& intf_detail::HasOwnIID<X>();

template <class Base, class... Intfs>
class Implements : public Base, public Intfs...
{
public:
    using Base::Base;

    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override
    {
        if (!obj)
            return E_POINTER;
        void* found = nullptr;
        ((found = intf_detail::FindInChain<Intfs>(static_cast<Intfs*>(this), iid)) || ...);
        if (!found)
            return Base::QueryInterface(iid, obj);
        Base::_AddRef();
        *obj = found;
        return S_OK;
    }
    int32_t _AddRef() noexcept override { return Base::_AddRef(); }
    int32_t _Release() noexcept override { return Base::_Release(); }
};

// An intrusive counted reference to an interface (or to an object with _AddRef and
// _Release): a copy adds a reference, destruction and Reset release it.
template <class T>
class IntfPtr
{
public:
    IntfPtr() noexcept = default;
    IntfPtr(std::nullptr_t) noexcept { }
    // Takes a new reference on p.
    IntfPtr(T* p) noexcept : p_(p)
    {
        if (p_)
            p_->_AddRef();
    }
    IntfPtr(const IntfPtr& o) noexcept : IntfPtr(o.p_) { }
    IntfPtr(IntfPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) { }
    template <class U>
    requires std::is_convertible_v<U*, T*> IntfPtr(const IntfPtr<U>& o)
    noexcept : IntfPtr(static_cast<T*>(o.Get())) { }
    template <class U>
    requires std::is_convertible_v<U*, T*> IntfPtr(IntfPtr<U>&& o)
    noexcept : p_(o.Detach()) { }
    ~IntfPtr() { Reset(); }

    IntfPtr& operator=(const IntfPtr& o) noexcept
    {
        IntfPtr(o).Swap(*this);
        return *this;
    }
    IntfPtr& operator=(IntfPtr&& o) noexcept
    {
        IntfPtr(std::move(o)).Swap(*this);
        return *this;
    }
    IntfPtr& operator=(T* p) noexcept
    {
        IntfPtr(p).Swap(*this);
        return *this;
    }
    IntfPtr& operator=(std::nullptr_t) noexcept
    {
        Reset();
        return *this;
    }

    // Takes over a reference the caller already owns (no _AddRef).
    static IntfPtr Adopt(T* p) noexcept
    {
        IntfPtr r;
        r.p_ = p;
        return r;
    }
    // Releases the held reference and takes over p's existing reference (no _AddRef).
    void Attach(T* p) noexcept { Adopt(p).Swap(*this); }
    // Gives up the reference without releasing it; the caller now owns it.
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    // Releases the held reference (the pointer is cleared before the release runs).
    void Reset() noexcept
    {
        if (T* p = std::exchange(p_, nullptr))
            p->_Release();
    }
    // Releases the held reference and gives the slot for an out-parameter that
    // receives a counted reference.
    T** Receive() noexcept
    {
        Reset();
        return &p_;
    }
    void Swap(IntfPtr& o) noexcept { std::swap(p_, o.p_); }

    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // The interface U of the same object through QueryInterface; null when unsupported.
    template <class U>
    IntfPtr<U> Query() const noexcept
    {
        static_assert(HasIID<U>, "only interfaces with an IID of their own can be queried");
        IntfPtr<U> r;
        if (p_)
            p_->QueryInterface(U::IID, reinterpret_cast<void**>(r.Receive()));
        return r;
    }

    template <class U>
    bool operator==(const IntfPtr<U>& o) const noexcept
    {
        return p_ == o.Get();
    }
    bool operator==(const T* p) const noexcept { return p_ == p; }
    bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Adopts a reference that the caller already owns.
template <class T>
IntfPtr<T> AdoptIntf(T* p) noexcept
{
    return IntfPtr<T>::Adopt(p);
}

// Supports(instance, out): true and the interface U in out when instance answers U's IID.
template <class U, class T>
bool Supports(T* instance, IntfPtr<U>& out) noexcept
{
    static_assert(HasIID<U>, "only interfaces with an IID of their own can be queried");
    if (!instance) {
        out.Reset();
        return false;
    }
    return instance->QueryInterface(U::IID, reinterpret_cast<void**>(out.Receive())) == S_OK && out;
}

template <class U, class T>
bool Supports(const IntfPtr<T>& instance, IntfPtr<U>& out) noexcept
{
    return Supports<U>(instance.Get(), out);
}

// True when instance answers U's IID; the reference taken by the query is dropped.
template <class U, class T>
bool Supports(T* instance) noexcept
{
    IntfPtr<U> tmp;
    return Supports<U>(instance, tmp);
}

template <class U, class T>
bool Supports(const IntfPtr<T>& instance) noexcept
{
    return Supports<U>(instance.Get());
}

} // namespace platform
