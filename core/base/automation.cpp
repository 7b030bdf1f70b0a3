/*
 * Converts strings and variants between the runtime's forms and the automation ones, and gives an
 * automation variant a scoped owner. VariantToAuto clears its target before filling it, so the
 * target must already be initialised. A string stored in a variant belongs to that variant, and
 * the holder's moves hand it over so that it keeps one owner.
 */
#include "core/base/automation.h"

#include "platform/runtime/widetext.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace core {

using interfaces::TAutoVariant;
using platform::Variant;

interfaces::TAutoStr AutoStrFromString(QStringView Text)
{
    if (Text.isEmpty())
        return nullptr;
    // The limit, 1073741815 UTF-16 units, also keeps the narrowing of the size to int32_t below
    // from losing anything.
    if (Text.size() > std::numeric_limits<int32_t>::max() / 2 - 8)
        throw std::bad_alloc();
    interfaces::TAutoStr s = FzWideStrAlloc(reinterpret_cast<const char16_t*>(Text.utf16()), int32_t(Text.size()));
    if (!s)
        throw std::bad_alloc();
    return s;
}

QString StringFromAutoStr(const char16_t* Text)
{
    return platform::FromWideStr(Text);
}

namespace {

// Picks an exact form: 2147483647 stays an integer, 2147483648 becomes a double, and 2^53 + 1
// raises because a double would round it. From only names the source type in that error.
void StoreInteger(int64_t Value, platform::TVarType From, TAutoVariant& Out)
{
    if (Value >= std::numeric_limits<int32_t>::min() && Value <= std::numeric_limits<int32_t>::max()) {
        Out.vt = interfaces::avInteger;
        Out.vInteger = int32_t(Value);
        return;
    }
    // A double holds every integer up to 2^53 exactly.
    constexpr int64_t exact = int64_t(1) << 53;
    if (Value < -exact || Value > exact)
        throw platform::EVariantOverflowError(From, platform::varDouble);
    Out.vt = interfaces::avDouble;
    Out.vDouble = double(Value);
}

} // namespace

void VariantToAuto(const Variant& Value, TAutoVariant& Out)
{
    AutoVariantClear(&Out);
    const platform::TVarType type = Value.Type();
    switch (type) {
    case platform::varEmpty:
        return;
    case platform::varNull:
        Out.vt = interfaces::avNull;
        return;
    case platform::varBoolean:
        Out.vt = interfaces::avBoolean;
        Out.vBoolean = interfaces::ToWordBool(Value.AsBoolean());
        return;
    case platform::varSmallint:
    case platform::varInteger:
    case platform::varShortInt:
    case platform::varByte:
    case platform::varWord:
    case platform::varLongWord:
    case platform::varInt64:
    case platform::varUInt64: // above the int64 range AsInt64 raises the overflow
        StoreInteger(Value.AsInt64(), type, Out);
        return;
    case platform::varSingle:
    case platform::varDouble:
    case platform::varCurrency:
    case platform::varExtended:
        Out.vt = interfaces::avDouble;
        Out.vDouble = Value.AsDouble();
        return;
    case platform::varDate:
        Out.vt = interfaces::avDate;
        Out.vDate = Value.AsDateTime();
        return;
    case platform::varOleStr:
    case platform::varString:
    case platform::varUString: {
        const QString text = Value.AsString();
        // The kind is set after the allocation: in the other order a bad_alloc would leave Out
        // claiming a string that was never stored.
        Out.vString = AutoStrFromString(text);
        Out.vt = interfaces::avString;
        return;
    }
    default:
        throw platform::EVariantTypeCastError(type, platform::varOleStr);
    }
}

// Not an exact inverse of VariantToAuto: an int64 of 3000000000 comes back as a double, and a
// varUString as varOleStr.
Variant AutoToVariant(const TAutoVariant& Value)
{
    switch (Value.vt) {
    case interfaces::avEmpty:
        return Variant();
    case interfaces::avNull:
        return platform::Null();
    case interfaces::avInteger:
        return Variant(Value.vInteger);
    case interfaces::avDouble:
        return Variant(Value.vDouble);
    case interfaces::avDate:
        return Variant::FromDateTime(Value.vDate);
    case interfaces::avBoolean:
        return Variant(interfaces::FromWordBool(Value.vBoolean));
    case interfaces::avString:
        return Variant::FromString(StringFromAutoStr(Value.vString), platform::varOleStr);
    default:
        throw platform::EVariantBadVarTypeError();
    }
}

TAutoVariantHolder::TAutoVariantHolder(const Variant& Value)
{
    // VariantToAuto clears v_ first, so it needs a valid state here. If the conversion throws, the
    // destructor does not run, but v_ then owns nothing.
    AutoVariantInit(&v_);
    VariantToAuto(Value, v_);
}

TAutoVariantHolder::TAutoVariantHolder(const TAutoVariantHolder& Other)
{
    AutoVariantInit(&v_);
    if (AutoVariantCopy(&v_, &Other.v_) == interfaces::E_OUTOFMEMORY)
        throw std::bad_alloc();
}

TAutoVariantHolder& TAutoVariantHolder::operator=(const TAutoVariantHolder& Other)
{
    if (this != &Other) {
        // The copy is made before v_ is touched, so a bad_alloc leaves this holder unchanged.
        TAutoVariantHolder copy(Other);
        *this = std::move(copy);
    }
    return *this;
}

TAutoVariantHolder& TAutoVariantHolder::operator=(TAutoVariantHolder&& Other) noexcept
{
    if (this != &Other) {
        AutoVariantClear(&v_);
        v_ = Other.v_;
        // The string pointer was copied too; without this reset both holders would free the same
        // string.
        AutoVariantInit(&Other.v_);
    }
    return *this;
}

} // namespace core
