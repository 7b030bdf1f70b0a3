#pragma once

// The automation contract: what interfaces that outside libraries implement or call
// (the print manager's interfaces and call-backs, the forms-module manager's events,
// the HTML viewer) carry across the boundary. Qt-free.
//
// - Status: operations marked as status operations return an HRESULT (0 is success,
//   iinterface.h); an exception raised inside is caught there and becomes a failure
//   status. Nothing throws across.
// - Booleans are 16 bits wide: -1 true, 0 false (any other value reads as true).
// - Texts inside variants are automation strings (TAutoStr below).
// - Windows are named by their handle: an intptr_t, the native id (WId) of an
//   in-process window; 0 is no window.
// - Interfaces that derive from IDispatch have its four operations after the three of
//   IInterface; here they offer no type information and no late binding.
//
// An automation string has the layout of TWideStr (widestring.h): UTF-16 code units
// and a zero after them, the count of code units (without the zero) in the int32_t
// just before the first one, and null for the empty text. It is allocated and freed
// by the same exported functions, FzWideStrAlloc and FzWideStrFree, so that a client
// and the program never free what the other's allocator made; a library built with
// the module kit receives them through TFzHostFunctions. The count is what ends the
// text, so a text may hold zeros.

#include "abi/iinterface.h"
#include "abi/widestring.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace interfaces {

inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
// A variant of a kind the operation cannot use.
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
inline constexpr HRESULT DISP_E_BADVARTYPE = HRESULT(0x80020008u);

// --- 16-bit Boolean -----------------------------------------------------------------

using WordBool = int16_t;
inline constexpr WordBool WordTrue = -1;
inline constexpr WordBool WordFalse = 0;

constexpr WordBool ToWordBool(bool value) noexcept
{
    return value ? WordTrue : WordFalse;
}
constexpr bool FromWordBool(WordBool value) noexcept
{
    return value != 0;
}

// --- Automation string --------------------------------------------------------------

using TAutoStr = TWideStr;

// --- Automation variant -------------------------------------------------------------

// Kinds of TAutoVariant::vt (the system's variant type numbers).
enum TAutoVarType : uint16_t {
    avEmpty = 0,
    avNull = 1,
    avInteger = 3, // vInteger
    avDouble = 5, // vDouble
    avDate = 7, // vDate: days since 30 December 1899, the time as the fraction
    avString = 8, // vString, owned by the variant
    avBoolean = 11, // vBoolean
};

// A tagged value, 16 bytes: the kind, six reserved bytes (zero), then the value. A
// variant owns its string: AutoVariantClear frees it. A variant handed in is the
// caller's; a variant handed out (an out or in-out argument) is cleared by the callee
// before it stores a value, so it must be initialised (AutoVariantInit) beforehand.
struct TAutoVariant
{
    uint16_t vt;
    uint16_t reserved1;
    uint16_t reserved2;
    uint16_t reserved3;
    union {
        int32_t vInteger;
        double vDouble;
        double vDate;
        WordBool vBoolean;
        TAutoStr vString;
        int64_t vBits; // the whole value field
    };
};

static_assert(std::is_standard_layout_v<TAutoVariant> && std::is_trivially_copyable_v<TAutoVariant>);
static_assert(sizeof(TAutoVariant) == 16 && alignof(TAutoVariant) == 8);
static_assert(offsetof(TAutoVariant, vt) == 0 && offsetof(TAutoVariant, vInteger) == 8
              && offsetof(TAutoVariant, vDouble) == 8 && offsetof(TAutoVariant, vDate) == 8
              && offsetof(TAutoVariant, vBoolean) == 8 && offsetof(TAutoVariant, vString) == 8);
static_assert(sizeof(WordBool) == 2 && sizeof(TAutoStr) == sizeof(void*) && sizeof(HRESULT) == 4);

} // namespace interfaces

// Empty, with nothing owned.
inline void AutoVariantInit(interfaces::TAutoVariant* v) noexcept
{
    if (v) {
        v->vt = interfaces::avEmpty;
        v->reserved1 = v->reserved2 = v->reserved3 = 0;
        v->vBits = 0;
    }
}

// Frees what the variant owns and makes it empty; null is allowed.
inline void AutoVariantClear(interfaces::TAutoVariant* v) noexcept
{
    if (!v)
        return;
    if (v->vt == interfaces::avString)
        FzWideStrFree(v->vString);
    AutoVariantInit(v);
}

// Clears dest and makes it a copy of source (with a string of its own). E_OUTOFMEMORY
// leaves dest empty; DISP_E_BADVARTYPE for a kind not listed above.
inline interfaces::HRESULT AutoVariantCopy(interfaces::TAutoVariant* dest, const interfaces::TAutoVariant* source) noexcept
{
    if (!dest || !source)
        return interfaces::E_POINTER;
    if (dest == source)
        return interfaces::S_OK;
    AutoVariantClear(dest);
    switch (source->vt) {
    case interfaces::avEmpty:
    case interfaces::avNull:
    case interfaces::avInteger:
    case interfaces::avDouble:
    case interfaces::avDate:
    case interfaces::avBoolean:
        *dest = *source;
        dest->reserved1 = dest->reserved2 = dest->reserved3 = 0;
        return interfaces::S_OK;
    case interfaces::avString: {
        const int32_t length = FzWideStrLength(source->vString);
        interfaces::TAutoStr copy = length ? FzWideStrAlloc(source->vString, length) : nullptr;
        if (length && !copy)
            return interfaces::E_OUTOFMEMORY;
        dest->vt = interfaces::avString;
        dest->vString = copy;
        return interfaces::S_OK;
    }
    default:
        return interfaces::DISP_E_BADVARTYPE;
    }
}

namespace interfaces {

// --- The dispatch interface -----------------------------------------------------------

// The base of the automation interfaces. Its four operations are there for the layout;
// the program's objects answer them with 0 and nothing else (no type information, no
// late binding), and callers never rely on them.
class IDispatch : public IInterface
{
    FZ_INTERFACE(IDispatch, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{00020400-0000-0000-C000-000000000046}");

    virtual HRESULT GetTypeInfoCount(uint32_t* Count) noexcept = 0;
    virtual HRESULT GetTypeInfo(uint32_t Index, uint32_t LocaleID, void** TypeInfo) noexcept = 0;
    virtual HRESULT GetIDsOfNames(const TGUID& Iid, const char16_t* const* Names, uint32_t NameCount,
                                  uint32_t LocaleID, int32_t* DispIDs) noexcept = 0;
    virtual HRESULT Invoke(int32_t DispID, const TGUID& Iid, uint32_t LocaleID, uint16_t Flags, void* Params,
                           TAutoVariant* Result, void* ExceptionInfo, uint32_t* ArgumentError) noexcept = 0;
};

} // namespace interfaces
