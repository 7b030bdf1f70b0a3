#pragma once

// The program's side of the automation contract (abi/automation.h): the
// dispatch operations its objects answer, and the conversions between automation
// strings and variants and the runtime's QString and Variant.

#include "abi/automation.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <QStringView>
#include <type_traits>

namespace core {

// Implements<Base, Intfs...> for interfaces of which at least one derives from
// IDispatch, with the dispatch operations answered as the program answers them:
// success and nothing (no type information, no names, no late binding).
template <class Base, class... Intfs>
class ImplementsDispatch : public platform::Implements<Base, Intfs...>
{
    static_assert((std::is_base_of_v<interfaces::IDispatch, Intfs> || ...),
                  "ImplementsDispatch needs an interface derived from IDispatch");

public:
    using platform::Implements<Base, Intfs...>::Implements;

    interfaces::HRESULT GetTypeInfoCount(uint32_t* Count) noexcept override
    {
        if (Count)
            *Count = 0;
        return interfaces::S_OK;
    }
    interfaces::HRESULT GetTypeInfo(uint32_t, uint32_t, void** TypeInfo) noexcept override
    {
        if (TypeInfo)
            *TypeInfo = nullptr;
        return interfaces::S_OK;
    }
    interfaces::HRESULT GetIDsOfNames(const interfaces::TGUID&, const char16_t* const*, uint32_t, uint32_t,
                                      int32_t*) noexcept override
    {
        return interfaces::S_OK;
    }
    interfaces::HRESULT Invoke(int32_t, const interfaces::TGUID&, uint32_t, uint16_t, void*, interfaces::TAutoVariant*,
                               void*, uint32_t*) noexcept override
    {
        return interfaces::S_OK;
    }
};

// --- Strings --------------------------------------------------------------------------

// A new automation string of the text (null for the empty text); raises std::bad_alloc
// when the allocator has no memory. The receiver frees it (FzWideStrFree).
interfaces::TAutoStr AutoStrFromString(QStringView Text);
// The whole text of an automation string, zeros inside it included; null is empty.
QString StringFromAutoStr(const char16_t* Text);

// --- Variants -------------------------------------------------------------------------

// Value as an automation variant, stored in Out after Out is cleared. Integers that
// 32 bits hold stay integers, others become doubles when a double holds them exactly
// (EVariantOverflowError otherwise); single, extended and currency values become
// doubles; texts of every string kind become strings. Arrays raise
// EVariantTypeCastError; Out is then left empty.
void VariantToAuto(const platform::Variant& Value, interfaces::TAutoVariant& Out);
// An automation variant as the runtime's: strings become varOleStr, Booleans true for
// any value but 0. An unknown kind raises EVariantBadVarTypeError.
platform::Variant AutoToVariant(const interfaces::TAutoVariant& Value);

// One automation variant owned for a scope: cleared (its string freed) at the end.
class TAutoVariantHolder
{
public:
    TAutoVariantHolder() noexcept { AutoVariantInit(&v_); }
    // Raises as VariantToAuto does.
    explicit TAutoVariantHolder(const platform::Variant& Value);
    ~TAutoVariantHolder() { AutoVariantClear(&v_); }
    TAutoVariantHolder(const TAutoVariantHolder& Other);
    TAutoVariantHolder& operator=(const TAutoVariantHolder& Other);
    TAutoVariantHolder(TAutoVariantHolder&& Other) noexcept : v_(Other.v_) { AutoVariantInit(&Other.v_); }
    TAutoVariantHolder& operator=(TAutoVariantHolder&& Other) noexcept;

    const interfaces::TAutoVariant& Get() const noexcept { return v_; }
    // The held variant for an in-out or out argument (the callee clears it first).
    interfaces::TAutoVariant* Slot() noexcept { return &v_; }
    platform::Variant ToVariant() const { return AutoToVariant(v_); }

private:
    interfaces::TAutoVariant v_;
};

} // namespace core
