/*
 * Converts, compares and indexes Variant, a value whose type_ tag says which payload member is in
 * use. The As methods switch on that tag, with ToInt64 and AsExtended as the common routes for
 * integers and floats, and VarAsType builds a value of the wanted kind from their results. The
 * comparison operators and VarCompareValue rest on one three-way Compare. Strings and array lists
 * are objects built inside the payload, so the tag and the living object must change together. A
 * conversion that fails throws, with separate errors for a value that cannot be converted and one
 * that does not fit.
 */
#include "platform/runtime/variant.h"

#include "platform/runtime/currency.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace platform {

using VariantList = QList<Variant>;
// The list is built in place in the storage that can also hold a QString, hence the string's size
// as the limit. A larger or more strictly aligned list must stop the build, since it could overrun
// that storage.
static_assert(sizeof(VariantList) <= sizeof(QString), "the element list fits the payload");
static_assert(alignof(VariantList) <= alignof(void*), "the element list fits the payload");

// Access to the payload for the helpers of this file.
struct VariantAccess
{
    static const Variant::Payload& P(const Variant& v) { return v.u_; }
    static Variant::Payload& P(Variant& v) { return v.u_; }
    static int32_t Low(const Variant& v) { return v.low_; }

    // The list is made by placement new in raw bytes, and std::launder gives valid access to it.
    // Nothing is checked here: type_ must carry varArray, or the bytes hold no list. ListOf is the
    // checked way in.
    static VariantList& List(Variant& v) { return *std::launder(reinterpret_cast<VariantList*>(v.u_.list)); }
    static const VariantList& List(const Variant& v)
    {
        return *std::launder(reinterpret_cast<const VariantList*>(v.u_.list));
    }
    // The extended value is kept as raw bytes and copied out, so the storage needs no long double
    // alignment.
    static long double Ext(const Variant& v)
    {
        long double value;
        std::memcpy(&value, v.u_.ext, sizeof value);
        return value;
    }

    // elementType comes without the varArray bit, which is added here. From then on the tag makes
    // Clear destroy the list, so the list must be in place by the time the tag is set.
    static Variant MakeArray(VariantList items, int32_t low, TVarType elementType)
    {
        Variant v;
        new (v.u_.list) VariantList(std::move(items));
        v.type_ = varArray | elementType;
        v.low_ = low;
        return v;
    }
    static Variant MakeCurrencyRaw(int64_t raw)
    {
        Variant v;
        v.u_.cur = raw;
        v.type_ = varCurrency;
        return v;
    }
    // Does no range check; VarAsType passes values that have already gone through ToRange. The
    // narrow kinds are held widened to 64 bits too, so readers use i64 whatever the width.
    static Variant MakeInteger(int64_t value, TVarType kind)
    {
        Variant v;
        v.u_.i64 = value;
        v.type_ = kind;
        return v;
    }
};

using VA = VariantAccess;

namespace {

// The words AsString writes for a Boolean. TextToBoolean reads the same two, in any ASCII case.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// The three kinds keep their text in the same QString member and differ only in the tag.
bool IsStringKind(TVarType t)
{
    return t == varUString || t == varOleStr || t == varString;
}

// Boolean is left out, because it converts to text in its own way; code that wants it as a number
// adds it explicitly.
bool IsIntegerKind(TVarType t)
{
    switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
        return true;
    default:
        return false;
    }
}

bool IsFloatKind(TVarType t)
{
    return t == varSingle || t == varDouble || t == varExtended;
}

// Kinds that a value (or an element of a typed array) may have besides Empty and Null.
bool IsHeldKind(TVarType t)
{
    return IsIntegerKind(t) || IsFloatKind(t) || IsStringKind(t) || t == varCurrency || t == varDate || t == varBoolean;
}

[[noreturn]] void CastError(TVarType from, TVarType to)
{
    throw EVariantTypeCastError(from, to);
}

[[noreturn]] void OverflowError(TVarType from, TVarType to)
{
    throw EVariantOverflowError(from, to);
}

// A float rounded to the nearest integer, halves to even; out of int64 or not a
// number: overflow.
int64_t RoundToInt64(long double value, TVarType from, TVarType to)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const long double r = std::rint(value); // as Round: no environment saved
    // Written as a negated range test so that a NaN, which fails every comparison, also ends in
    // the overflow. The upper bound is exclusive because 2^63 itself does not fit in int64.
    if (!(r >= -0x1p63L && r < 0x1p63L))
        OverflowError(from, to);
    return static_cast<int64_t>(r);
}

// Currency to whole units, halves to even.
int64_t RoundCurrency(int64_t raw)
{
    // Division truncates towards zero, so r has the sign of raw and each sign needs its own
    // branch. In ten-thousandths, 25000 is 2.5 and stays 2 because 2 is even, 35000 goes to 4 and
    // -35000 to -4.
    int64_t q = raw / Currency::Scale;
    const int64_t r = raw % Currency::Scale;
    const int64_t half = Currency::Scale / 2;
    if (r > half || (r == half && (q & 1) != 0))
        ++q;
    else if (r < -half || (r == -half && (q & 1) != 0))
        --q;
    return q;
}

const TFormatSettings& Sys()
{
    return SystemFormatSettings();
}

// A text as an integer: integer syntax first, then a float text, rounded.
int64_t TextToInt64(const QString& s, TVarType from, TVarType to)
{
    // The integer reading comes first and keeps every digit. A text such as "2.5" fails it, is
    // read as a float and gives 2. One that neither reader accepts is a cast error.
    int64_t i = 0;
    if (TryStrToInt64(s, i))
        return i;
    Extended e = 0;
    if (TryStrToFloat(s, e, Sys()))
        return RoundToInt64(e, from, to);
    CastError(from, to);
}

// Tries the two words, then a number, where anything but zero is true: "2" gives true and "0"
// false. A false return means the text was neither, and value is left as it was.
bool TextToBoolean(const QString& s, bool& value)
{
    if (SameText(s, kTrue)) {
        value = true;
        return true;
    }
    if (SameText(s, kFalse)) {
        value = false;
        return true;
    }
    Extended e = 0;
    if (TryStrToFloat(s, e, Sys())) {
        value = e != 0;
        return true;
    }
    return false;
}

// Any value as a signed 64-bit integer; `to` names the target in messages.
int64_t ToInt64(const Variant& v, TVarType to)
{
    const auto& p = VA::P(v);
    const TVarType t = v.Type();
    switch (t) {
    case varEmpty:
        return 0;
    case varBoolean:
        // True counts as -1 in arithmetic, here as in AsExtended.
        return p.i64 != 0 ? -1 : 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return p.i64;
    case varUInt64:
        // Checked before the cast, which would turn a value above INT64_MAX into a negative one.
        if (p.u64 > static_cast<uint64_t>(INT64_MAX))
            OverflowError(t, to);
        return static_cast<int64_t>(p.u64);
    case varSingle:
        return RoundToInt64(p.sgl, t, to);
    case varDouble:
    case varDate:
        return RoundToInt64(p.dbl, t, to);
    case varExtended:
        return RoundToInt64(VA::Ext(v), t, to);
    case varCurrency:
        return RoundCurrency(p.cur);
    case varUString:
    case varOleStr:
    case varString:
        return TextToInt64(p.str, t, to);
    // Null and arrays end here, as does any kind without a numeric value.
    default:
        CastError(t, to);
    }
}

// Both bounds are inclusive and apply after rounding: for Byte, 255.4 becomes 255 and passes,
// while 255.5 becomes 256 and overflows.
int64_t ToRange(const Variant& v, TVarType to, int64_t min, int64_t max)
{
    const int64_t i = ToInt64(v, to);
    if (i < min || i > max)
        OverflowError(v.Type(), to);
    return i;
}

// Floats, dates and texts are converted here and not through ToInt64, which would refuse the upper
// half of the range, from 2^63 on.
uint64_t ToUInt64(const Variant& v)
{
    const TVarType t = v.Type();
    const auto& p = VA::P(v);
    if (t == varUInt64)
        return p.u64;
    if (IsFloatKind(t) || t == varDate) {
        const long double r = std::rint(v.AsExtended());
        // The test follows the rounding, so -0.4 is accepted as 0 while -1 overflows. A NaN fails
        // the negated test as well.
        if (!(r >= 0 && r < 0x1p64L))
            OverflowError(t, varUInt64);
        return static_cast<uint64_t>(r);
    }
    if (IsStringKind(t)) {
        Extended e = 0;
        if (!TryStrToFloat(p.str, e, Sys()))
            CastError(t, varUInt64);
        const long double r = std::rint(e);
        if (!(r >= 0 && r < 0x1p64L))
            OverflowError(t, varUInt64);
        return static_cast<uint64_t>(r);
    }
    // What is left, such as signed integers, Currency and Empty, fits the signed route, and only a
    // negative result has to be refused.
    const int64_t i = ToInt64(v, varUInt64);
    if (i < 0)
        OverflowError(t, varUInt64);
    return static_cast<uint64_t>(i);
}

QString TypeName(TVarType t)
{
    switch (t) {
    case varEmpty:
        return QStringLiteral("Empty");
    case varNull:
        return QStringLiteral("Null");
    case varSmallint:
        return QStringLiteral("Smallint");
    case varInteger:
        return QStringLiteral("Integer");
    case varSingle:
        return QStringLiteral("Single");
    case varDouble:
        return QStringLiteral("Double");
    case varCurrency:
        return QStringLiteral("Currency");
    case varDate:
        return QStringLiteral("Date");
    case varOleStr:
        return QStringLiteral("OleStr");
    case varDispatch:
        return QStringLiteral("Dispatch");
    case varError:
        return QStringLiteral("Error");
    case varBoolean:
        return QStringLiteral("Boolean");
    case varVariant:
        return QStringLiteral("Variant");
    case varUnknown:
        return QStringLiteral("Unknown");
    case varShortInt:
        return QStringLiteral("ShortInt");
    case varByte:
        return QStringLiteral("Byte");
    case varWord:
        return QStringLiteral("Word");
    case varLongWord:
        return QStringLiteral("LongWord");
    case varInt64:
        return QStringLiteral("Int64");
    case varUInt64:
        return QStringLiteral("UInt64");
    case varExtended:
        return QStringLiteral("Extended");
    case varString:
        return QStringLiteral("String");
    case varUString:
        return QStringLiteral("UnicodeString");
    default:
        // An unlisted kind is shown as at least four hexadecimal digits: 0x1F gives $001F.
        // VarTypeAsText takes the varArray bit off beforehand.
        return QStringLiteral("$") + QStringLiteral("%1").arg(uint(t), 4, 16, QChar(u'0')).toUpper();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Errors

EVariantTypeCastError::EVariantTypeCastError(TVarType from, TVarType to)
    : EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                        .arg(VarTypeAsText(from), VarTypeAsText(to)))
{ }

// A class apart from the cast error, which lets AsDateTime catch an overflow alone.
EVariantOverflowError::EVariantOverflowError(TVarType from, TVarType to)
    : EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                        .arg(VarTypeAsText(from), VarTypeAsText(to)))
{ }

EVariantInvalidOpError::EVariantInvalidOpError() : EVariantError(QStringLiteral("Invalid variant operation"))
{ }

EVariantBadVarTypeError::EVariantBadVarTypeError() : EVariantError(QStringLiteral("Invalid variant type"))
{ }

EVariantBadIndexError::EVariantBadIndexError()
    : EVariantError(QStringLiteral("Variant or safe array index out of bounds"))
{ }

EVariantNotAnArrayError::EVariantNotAnArrayError() : EVariantError(QStringLiteral("Variant is not an array"))
{ }

EVariantArrayCreateError::EVariantArrayCreateError()
    : EVariantError(QStringLiteral("Error creating variant or safe array"))
{ }

// ---------------------------------------------------------------------------
// Life cycle

Variant::Variant(const Currency& value) noexcept : type_(varCurrency)
{
    u_.cur = value.Raw();
}

// A date is held as a double, so the value is built from the number and then only the tag is
// changed.
Variant Variant::FromDateTime(TDateTime dateTime) noexcept
{
    Variant v(dateTime);
    v.type_ = varDate;
    return v;
}

Variant Variant::FromString(QString value, TVarType stringKind)
{
    // The kind is checked before anything is built: a non-string tag on a QString payload would
    // make the readers use the wrong member and the string would not be released.
    if (!IsStringKind(stringKind))
        throw EVariantBadVarTypeError();
    Variant v(std::move(value));
    v.type_ = stringKind;
    return v;
}

Variant Variant::MakeNull() noexcept
{
    Variant v;
    v.type_ = varNull;
    return v;
}

void Variant::Clear() noexcept
{
    // The release must come before type_ is reset, since ReleaseComplex uses the tag to choose the
    // destructor.
    if (IsComplex(type_))
        ReleaseComplex();
    type_ = varEmpty;
    low_ = 0;
}

// Call it only while the payload holds a list or a string. It leaves type_ unchanged, so the
// caller must set a new tag or build a new object at once; a second release would destroy the same
// object twice.
void Variant::ReleaseComplex() noexcept
{
    if (type_ & varArray)
        VA::List(*this).~VariantList();
    else
        u_.str.~QString();
}

// Goes by the tag of this object, not of other, so type_ must already equal other's. The payload
// must hold no living object, because placement new would overwrite it without destroying it.
void Variant::CopyComplex(const Variant& other)
{
    if (type_ & varArray)
        new (u_.list) VariantList(VA::List(other));
    else
        new (&u_.str) QString(other.u_.str);
}

// Moves the object over and destroys what remains in other. As in CopyComplex, type_ must already
// be set. The tag of other is not changed, so the caller has to mark it as holding nothing, or its
// object would be released again.
void Variant::MoveComplex(Variant& other) noexcept
{
    if (type_ & varArray) {
        VariantList& from = VA::List(other);
        new (u_.list) VariantList(std::move(from));
        from.~VariantList();
    } else {
        new (&u_.str) QString(std::move(other.u_.str));
        other.u_.str.~QString();
    }
}

// ---------------------------------------------------------------------------
// Conversions

int32_t Variant::AsInteger() const
{
    // The plain case is answered at once; other kinds go through ToRange, which rounds, checks the
    // 32-bit range and reports the source kind. Empty gives 0.
    if (type_ == varInteger)
        return static_cast<int32_t>(u_.i64);
    if (type_ == varNull)
        CastError(varNull, varInteger);
    return static_cast<int32_t>(ToRange(*this, varInteger, INT32_MIN, INT32_MAX));
}

int64_t Variant::AsInt64() const
{
    if (type_ == varNull)
        CastError(varNull, varInt64);
    return ToInt64(*this, varInt64);
}

// The common float route: CompareNumbers, ToUInt64, part of AsCurrency and the default case of
// AsDouble use it. Null, arrays and unreadable text throw a cast error that names Double as the
// target.
long double Variant::AsExtended() const
{
    switch (type_) {
    case varEmpty:
        return 0;
    case varBoolean:
        return u_.i64 != 0 ? -1 : 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return static_cast<long double>(u_.i64);
    case varUInt64:
        return static_cast<long double>(u_.u64);
    case varSingle:
        return u_.sgl;
    case varDouble:
    case varDate:
        return u_.dbl;
    case varExtended:
        return VA::Ext(*this);
    case varCurrency:
        return Currency::FromRaw(u_.cur).ToExtended();
    case varUString:
    case varOleStr:
    case varString: {
        Extended e = 0;
        if (!TryStrToFloat(u_.str, e, Sys()))
            CastError(type_, varDouble);
        return e;
    }
    default:
        CastError(type_, varDouble);
    }
}

double Variant::AsDouble() const
{
    switch (type_) {
    case varDouble:
    case varDate:
        return u_.dbl;
    case varCurrency:
        // Converts straight to double, so the value is not rounded twice on its way through long
        // double.
        return Currency::FromRaw(u_.cur).ToDouble();
    case varUString:
    case varOleStr:
    case varString: {
        // Read straight to the nearest double, without an extended step.
        double d = 0;
        if (!TryStrToFloat(u_.str, d, Sys()))
            CastError(type_, varDouble);
        return d;
    }
    case varExtended: {
        const long double e = VA::Ext(*this);
        // Only a finite value beyond the double range is an overflow; infinities and NaN pass
        // through, since a double can hold them.
        if (std::isfinite(e) && std::fabs(e) > DBL_MAX)
            OverflowError(type_, varDouble);
        return static_cast<double>(e);
    }
    default:
        return static_cast<double>(AsExtended());
    }
}

Currency Variant::AsCurrency() const
{
    switch (type_) {
    case varCurrency:
        return Currency::FromRaw(u_.cur);
    case varEmpty:
        return Currency();
    case varUString:
    case varOleStr:
    case varString: {
        Currency c;
        // The text is first read directly as Currency, which avoids a detour through a binary
        // float.
        if (TryStrToCurr(u_.str, c, Sys()))
            return c;
        Extended e = 0;
        // This second reading only selects the error: a text that is a number but could not be
        // read as Currency overflows, and any other text is a cast error.
        if (TryStrToFloat(u_.str, e, Sys()))
            OverflowError(type_, varCurrency);
        CastError(type_, varCurrency);
    }
    case varSingle:
    case varDouble:
    case varDate:
    case varExtended:
    case varUInt64: {
        Currency c;
        if (!Currency::TryFromExtended(AsExtended(), c))
            OverflowError(type_, varCurrency);
        return c;
    }
    case varNull:
        CastError(varNull, varCurrency);
    // Signed integers and booleans arrive here as whole units; an array is refused inside ToInt64.
    default: {
        const int64_t units = ToInt64(*this, varCurrency);
        // Checked before multiplying, as signed overflow would be undefined. With ten-thousandths
        // the largest accepted amount is 922337203685477 units.
        if (units > INT64_MAX / Currency::Scale || units < INT64_MIN / Currency::Scale)
            OverflowError(type_, varCurrency);
        return Currency::FromRaw(units * Currency::Scale);
    }
    }
}

TDateTime Variant::AsDateTime() const
{
    switch (type_) {
    case varDate:
    case varDouble:
        return u_.dbl;
    case varNull:
        CastError(varNull, varDate);
    case varUString:
    case varOleStr:
    case varString: {
        TDateTime d = 0;
        // Text is read as a date and time in the system's format, not as a day number.
        if (!TryStrToDateTime(u_.str, d, Sys()))
            CastError(type_, varDate);
        return d;
    }
    default:
        // AsDouble would name Double as the target of an overflow, so the error is raised again
        // with Date.
        try {
            return AsDouble();
        } catch (const EVariantOverflowError&) {
            OverflowError(type_, varDate);
        }
    }
}

bool Variant::AsBoolean() const
{
    switch (type_) {
    case varEmpty:
        return false;
    case varNull:
        CastError(varNull, varBoolean);
    case varBoolean:
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
    case varCurrency:
        // These kinds all hold a 64-bit integer in the payload, so one test for zero serves them.
        // Currency is not rounded first: 0.0001 is stored as 1 and counts as true.
        return u_.i64 != 0;
    case varSingle:
        // The float kinds are not rounded either, so 0.4 is true here although ToInt64 makes it 0.
        return u_.sgl != 0;
    case varDouble:
    case varDate:
        return u_.dbl != 0;
    case varExtended:
        return VA::Ext(*this) != 0;
    case varUString:
    case varOleStr:
    case varString: {
        bool b = false;
        if (!TextToBoolean(u_.str, b))
            CastError(type_, varBoolean);
        return b;
    }
    default:
        CastError(type_, varBoolean);
    }
}

QString Variant::AsString() const
{
    switch (type_) {
    case varUString:
    case varOleStr:
    case varString:
        return u_.str;
    // Empty turns into an empty text, while Null falls to the default case and throws. VarToStr is
    // the call that accepts Null.
    case varEmpty:
        return QString();
    case varBoolean:
        return u_.i64 != 0 ? kTrue : kFalse;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return IntToStr(u_.i64);
    case varUInt64:
        return UIntToStr(u_.u64);
    case varSingle:
        return FloatToStr(static_cast<Extended>(u_.sgl), Sys());
    case varDouble:
        return FloatToStr(static_cast<Extended>(u_.dbl), Sys());
    case varExtended:
        return FloatToStr(VA::Ext(*this), Sys());
    case varCurrency:
        return CurrToStr(Currency::FromRaw(u_.cur), Sys());
    case varDate:
        return DateTimeToStr(u_.dbl, Sys());
    default:
        CastError(type_, varUString);
    }
}

// ---------------------------------------------------------------------------
// Free functions

bool VarIsOrdinal(const Variant& v) noexcept
{
    return IsIntegerKind(v.Type()) || v.Type() == varBoolean;
}

// Currency counts as a float here but not in IsFloatKind, which covers only the kinds with a float
// payload. A date is neither ordinal nor float, so VarIsNumeric is false for it.
bool VarIsFloat(const Variant& v) noexcept
{
    return IsFloatKind(v.Type()) || v.Type() == varCurrency;
}

bool VarIsNumeric(const Variant& v) noexcept
{
    return VarIsOrdinal(v) || VarIsFloat(v);
}

bool VarIsStr(const Variant& v) noexcept
{
    return IsStringKind(v.Type());
}

QString VarToStr(const Variant& v)
{
    return VarToStrDef(v, QString());
}

// The default replaces Null only. Empty still goes through AsString and gives an empty text.
QString VarToStrDef(const Variant& v, const QString& defaultValue)
{
    if (VarIsNull(v))
        return defaultValue;
    return v.AsString();
}

QString VarToWideStr(const Variant& v)
{
    return VarToStr(v);
}

TDateTime VarToDateTime(const Variant& v)
{
    return v.AsDateTime();
}

Variant VarAsType(const Variant& v, TVarType type)
{
    const TVarType from = v.Type();
    // An array converts only to its own exact type; elements are not converted one by one.
    if (type & varArray) {
        if (from == type)
            return v;
        // Separates two failures: an element kind that no array can have is a bad type, and a
        // valid one that simply differs from the source is a cast error.
        if ((type & ~varArray) != varVariant && !IsHeldKind(type & ~varArray))
            throw EVariantBadVarTypeError();
        CastError(from, type);
    }
    if (from == type)
        return v;
    // Null has no value to convert, so the only targets left to it are Empty and Null itself.
    if (from == varNull && type != varEmpty && type != varNull)
        CastError(varNull, type);
    switch (type) {
    case varEmpty:
        return Variant();
    case varNull:
        return Null();
    case varSmallint:
        return VA::MakeInteger(ToRange(v, type, INT16_MIN, INT16_MAX), type);
    case varInteger:
        return VA::MakeInteger(ToRange(v, type, INT32_MIN, INT32_MAX), type);
    case varShortInt:
        return VA::MakeInteger(ToRange(v, type, INT8_MIN, INT8_MAX), type);
    case varByte:
        // For the unsigned kinds the lower bound is 0, so a negative value overflows instead of
        // wrapping round.
        return VA::MakeInteger(ToRange(v, type, 0, UINT8_MAX), type);
    case varWord:
        return VA::MakeInteger(ToRange(v, type, 0, UINT16_MAX), type);
    case varLongWord:
        return VA::MakeInteger(ToRange(v, type, 0, UINT32_MAX), type);
    case varInt64:
        return Variant(static_cast<long long>(ToInt64(v, type)));
    case varUInt64:
        return Variant(static_cast<unsigned long long>(ToUInt64(v)));
    case varSingle: {
        const double d = v.AsDouble();
        // As in AsDouble, only finite values can overflow; an infinity or NaN is carried over into
        // the Single.
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
            OverflowError(from, type);
        return Variant(static_cast<float>(d));
    }
    case varDouble:
        return Variant(v.AsDouble());
    case varExtended:
        return Variant(v.AsExtended());
    case varCurrency:
        return Variant(v.AsCurrency());
    case varDate:
        return Variant::FromDateTime(v.AsDateTime());
    case varBoolean:
        return Variant(v.AsBoolean());
    case varUString:
    case varOleStr:
    case varString:
        // Also handles a change between string kinds, where the text stays the same and the tag
        // takes the requested kind.
        return Variant::FromString(v.AsString(), type);
    default:
        throw EVariantBadVarTypeError();
    }
}

QString VarTypeAsText(TVarType type)
{
    if (type & varArray)
        return QStringLiteral("Array ") + TypeName(type & ~varArray);
    return TypeName(type);
}

// ---------------------------------------------------------------------------
// Comparison

namespace {

int Sign(int c)
{
    return (c > 0) - (c < 0);
}

template <class T>
int Cmp(const T& a, const T& b)
{
    // Built from comparisons because a difference could overflow or, for unsigned values, never be
    // negative. It serves int64, uint64, __int128 and bool alike.
    return (a > b) - (a < b);
}

// The zero of a value's kind, standing in for Empty.
Variant ZeroLike(const Variant& v)
{
    const TVarType t = v.Type();
    if (IsStringKind(t))
        return Variant(QString());
    if (t == varBoolean)
        return Variant(false);
    // An array has no zero, so comparing Empty with one is an invalid operation.
    if (t & varArray)
        throw EVariantInvalidOpError();
    // Integer 0 does for every remaining kind, dates and Currency included, because CompareNumbers
    // accepts mixed numeric kinds.
    return Variant(0);
}

// Integers and booleans (-1/0) as one comparable value.
struct WideInt
{
    bool unsignedBig; // the value is above INT64_MAX
    // The value whenever unsignedBig is false, otherwise 0.
    int64_t i;
    // Filled only when unsignedBig is true.
    uint64_t u;
};

// A UInt64 that fits in int64 is moved to the signed field, so UInt64 5 and Integer 5 are compared
// in the same member.
WideInt AsWideInt(const Variant& v)
{
    if (v.Type() == varUInt64) {
        const uint64_t u = VA::P(v).u64;
        if (u > static_cast<uint64_t>(INT64_MAX))
            return {true, 0, u};
        return {false, static_cast<int64_t>(u), 0};
    }
    return {false, ToInt64(v, varInt64), 0};
}

// Uses the most exact method both kinds allow: integers against integers, then Currency with
// integers in scaled form, and long double only when a float or date takes part.
int CompareNumbers(const Variant& a, const Variant& b)
{
    const TVarType ta = a.Type();
    const TVarType tb = b.Type();
    const bool intA = IsIntegerKind(ta) || ta == varBoolean;
    const bool intB = IsIntegerKind(tb) || tb == varBoolean;
    if (intA && intB) {
        const WideInt x = AsWideInt(a);
        const WideInt y = AsWideInt(b);
        if (x.unsignedBig || y.unsignedBig) {
            if (x.unsignedBig && y.unsignedBig)
                return Cmp(x.u, y.u);
            // A value above INT64_MAX is greater than anything held in i. UInt64 2^63 against
            // Int64 -1 gives 1, where a plain cast would make both negative.
            return x.unsignedBig ? 1 : -1;
        }
        return Cmp(x.i, y.i);
    }
    const bool curA = ta == varCurrency;
    const bool curB = tb == varCurrency;
    // At least one side is Currency here, since two integers have already returned. Currency 2.5
    // against Integer 2 compares 25000 with 20000.
    if ((curA || intA) && (curB || intB)) {
        // Exact, in ten-thousandths.
        const auto scaled = [](const Variant& v) -> __int128 {
            if (v.Type() == varCurrency)
                return VA::P(v).cur;
            const WideInt w = AsWideInt(v);
            // A 64-bit value times the scale can exceed 64 bits, which is why the product is
            // formed in __int128.
            return (w.unsignedBig ? static_cast<__int128>(w.u) : static_cast<__int128>(w.i)) * Currency::Scale;
        };
        return Cmp(scaled(a), scaled(b));
    }
    const long double x = a.AsExtended();
    const long double y = b.AsExtended();
    if (x == y)
        return 0;
    return x < y ? -1 : 1; // a NaN counts as greater
}

// Settles the special kinds first and in this order: Null, Empty, arrays, then text and booleans,
// with plain numbers last. It throws when an array is compared with an ordinary value or when a
// text cannot take the other side's kind.
int Compare(const Variant& a, const Variant& b)
{
    const TVarType ta = a.Type();
    const TVarType tb = b.Type();
    // Null equals itself and sorts before everything else, Empty and arrays included. It has to be
    // settled first, as the later steps would try to convert it.
    if (ta == varNull || tb == varNull) {
        if (ta == tb)
            return 0;
        return ta == varNull ? -1 : 1;
    }
    if (ta == varEmpty || tb == varEmpty) {
        if (ta == tb)
            return 0;
        // Empty is compared as the zero of the other side's kind, so it equals 0, False and the
        // empty text. ZeroLike never gives Empty, so this recursion goes one level deep.
        return ta == varEmpty ? Compare(ZeroLike(b), b) : Compare(a, ZeroLike(a));
    }
    if ((ta & varArray) || (tb & varArray))
        throw EVariantInvalidOpError();

    const bool strA = IsStringKind(ta);
    const bool strB = IsStringKind(tb);
    if (strA && strB)
        return Sign(CompareStr(VA::P(a).str, VA::P(b).str));
    // Two booleans compare as 0 and 1, so False comes before True. Against a number True counts as
    // -1 instead.
    if (ta == varBoolean && tb == varBoolean)
        return Cmp(VA::P(a).i64 != 0, VA::P(b).i64 != 0);
    if (strA || strB) {
        // The text takes the other side's kind.
        const Variant& text = strA ? a : b;
        // Text against a number is a numeric comparison: the text "10" is greater than Integer 9,
        // although as texts "10" sorts before "9".
        const Variant& other = strA ? b : a;
        Variant converted;
        if (other.Type() == varBoolean)
            converted = Variant(text.AsBoolean());
        else if (other.Type() == varDate)
            converted = Variant::FromDateTime(text.AsDateTime());
        else
            converted = Variant(text.AsExtended());
        // The converted value goes back to the side the text came from; swapping the operands
        // would reverse the sign.
        return strA ? Compare(converted, other) : Compare(other, converted);
    }
    return CompareNumbers(a, b);
}

} // namespace

// Uses the loose rules of Compare, so Empty equals 0, and it can throw, for instance for a
// non-numeric text against a number.
bool operator==(const Variant& a, const Variant& b)
{
    return Compare(a, b) == 0;
}

bool operator<(const Variant& a, const Variant& b)
{
    return Compare(a, b) < 0;
}

bool operator<=(const Variant& a, const Variant& b)
{
    return Compare(a, b) <= 0;
}

// Stricter than the operators about missing values: Empty and Null equal only their own kind, and
// any other pairing with them gives vrNotEqual without an order. Empty against 0 is therefore
// unequal here, although operator== holds.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b)
{
    const TVarType ta = a.Type();
    const TVarType tb = b.Type();
    if (ta == varEmpty)
        return tb == varEmpty ? vrEqual : vrNotEqual;
    if (ta == varNull)
        return tb == varNull ? vrEqual : vrNotEqual;
    if (tb == varEmpty || tb == varNull)
        return vrNotEqual;
    const int c = Compare(a, b);
    return c == 0 ? vrEqual : (c < 0 ? vrLessThan : vrGreaterThan);
}

bool VarSameValue(const Variant& a, const Variant& b)
{
    return VarCompareValue(a, b) == vrEqual;
}

// ---------------------------------------------------------------------------
// Arrays

namespace {

// The checked way to an array's elements: it throws for a value that is no array, where VA::List
// would misread the payload.
const VariantList& ListOf(const Variant& a)
{
    if (!VarIsArray(a))
        throw EVariantNotAnArrayError();
    return VA::List(a);
}

qsizetype Offset(const Variant& a, int32_t index)
{
    // Turns an index counted from the low bound into a list position: with low bound 5, index 7
    // gives 2. Widening before the subtraction keeps extreme bounds from overflowing 32 bits.
    const qsizetype offset = static_cast<qsizetype>(index) - VA::Low(a);
    if (offset < 0 || offset >= ListOf(a).size())
        throw EVariantBadIndexError();
    return offset;
}

void CheckDim(const Variant& a, int dim)
{
    // Called only for its check, so a value that is no array is reported before a wrong dimension.
    ListOf(a);
    if (dim != 1)
        throw EVariantBadIndexError();
}

} // namespace

Variant VarArrayCreate(int32_t lowBound, int32_t highBound, TVarType elementType)
{
    if (elementType != varVariant && !IsHeldKind(elementType))
        throw EVariantArrayCreateError();
    // Counted in 64 bits because the full int32 span does not fit in 32. Bounds 1 and 3 give three
    // elements and 0 and -1 an empty array; a high bound lower still makes the count negative and
    // is refused.
    const int64_t count = static_cast<int64_t>(highBound) - lowBound + 1;
    if (count < 0)
        throw EVariantArrayCreateError();
    // Typed elements start as Empty converted to their kind, such as 0, False or an empty text, so
    // each one has the array's kind from the start. Variant elements start as Empty.
    const Variant initial = elementType == varVariant ? Variant() : VarAsType(Variant(), elementType);
    return VA::MakeArray(VariantList(static_cast<qsizetype>(count), initial), lowBound, elementType);
}

// The list forms give an array that starts at 0 and whose elements keep their own kinds.
Variant VarArrayOf(std::initializer_list<Variant> values)
{
    return VA::MakeArray(VariantList(values), 0, varVariant);
}

Variant VarArrayOf(const QList<Variant>& values)
{
    return VA::MakeArray(values, 0, varVariant);
}

int VarArrayDimCount(const Variant& a) noexcept
{
    return VarIsArray(a) ? 1 : 0;
}

int32_t VarArrayLowBound(const Variant& a, int dim)
{
    CheckDim(a, dim);
    return VA::Low(a);
}

int32_t VarArrayHighBound(const Variant& a, int dim)
{
    CheckDim(a, dim);
    // An empty array gives its low bound minus 1, so a loop from low to high bound does not run.
    return static_cast<int32_t>(VA::Low(a) + VA::List(a).size() - 1);
}

// The reference points into the array's own list, so it is usable only as long as that array lives
// and is not modified. VarArrayGet returns a copy instead.
const Variant& Variant::operator[](int32_t index) const
{
    const qsizetype offset = Offset(*this, index);
    return VA::List(*this)[offset];
}

Variant VarArrayGet(const Variant& a, int32_t index)
{
    return a[index];
}

void VarArrayPut(Variant& a, const Variant& value, int32_t index)
{
    // The position is checked before the conversion, so a bad index is reported first.
    const qsizetype offset = Offset(a, index);
    const TVarType elementType = a.Type() & ~varArray;
    // Converting on the way in keeps every element of a typed array in the array's kind. It
    // happens before the array is touched, so a failed conversion leaves the array unchanged.
    Variant stored = elementType == varVariant ? value : VarAsType(value, elementType);
    // Writing through the non-const list detaches it when its data is shared, so other copies of
    // the array keep their old element.
    VA::List(a)[offset] = std::move(stored);
}

} // namespace platform
