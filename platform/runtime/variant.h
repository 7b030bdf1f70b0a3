#pragma once

#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

namespace platform {

class Currency;

// ---------------------------------------------------------------------------
// Kinds
//
// The runtime's type codes (a 16-bit word, so that kinds combine with varArray).

using TVarType = uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002; // int16
inline constexpr TVarType varInteger = 0x0003; // int32
inline constexpr TVarType varSingle = 0x0004; // float
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007; // TDateTime
inline constexpr TVarType varOleStr = 0x0008; // wide string
inline constexpr TVarType varDispatch = 0x0009; // code only; never held
inline constexpr TVarType varError = 0x000A; // code only; never held
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C; // element type of a variant array
inline constexpr TVarType varUnknown = 0x000D; // code only; never held
inline constexpr TVarType varShortInt = 0x0010; // int8
inline constexpr TVarType varByte = 0x0011; // uint8
inline constexpr TVarType varWord = 0x0012; // uint16
inline constexpr TVarType varLongWord = 0x0013; // uint32
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
// Not a kind of the runtime's Variant: an 80-bit extended value, so that the
// typed values of the formula parser keep their precision. It sits where the
// runtime numbers its first custom variant type and behaves as a float kind.
inline constexpr TVarType varExtended = 0x010F;
// The 8-bit string kind. Its text is held as UTF-16 like the other string kinds
// (no code-page loss); the code matters because stored type registers use 256.
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varUString = 0x0102; // the runtime's native string
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;

// ---------------------------------------------------------------------------
// Errors, with the runtime's messages.

class EVariantError : public Exception
{
public:
    using Exception::Exception;
};

// "Could not convert variant of type (%s) into type (%s)"
class EVariantTypeCastError : public EVariantError
{
public:
    using EVariantError::EVariantError;
    EVariantTypeCastError(TVarType from, TVarType to);
};

// "Overflow while converting variant of type (%s) into type (%s)"
class EVariantOverflowError : public EVariantError
{
public:
    using EVariantError::EVariantError;
    EVariantOverflowError(TVarType from, TVarType to);
};

// "Invalid variant operation" (comparing an array, for example).
class EVariantInvalidOpError : public EVariantError
{
public:
    using EVariantError::EVariantError;
    EVariantInvalidOpError();
};

// "Invalid variant type": a type code that cannot be held or converted to.
class EVariantBadVarTypeError : public EVariantError
{
public:
    using EVariantError::EVariantError;
    EVariantBadVarTypeError();
};

// "Variant or safe array index out of bounds" (also a dimension other than 1).
class EVariantBadIndexError : public EVariantError
{
public:
    using EVariantError::EVariantError;
    EVariantBadIndexError();
};

// "Variant is not an array"
class EVariantNotAnArrayError : public EVariantError
{
public:
    using EVariantError::EVariantError;
    EVariantNotAnArrayError();
};

// "Error creating variant or safe array": bounds with high < low - 1, or an
// element type that arrays cannot hold.
class EVariantArrayCreateError : public EVariantError
{
public:
    using EVariantError::EVariantError;
    EVariantArrayCreateError();
};

// ---------------------------------------------------------------------------
// The runtime's Variant: a tagged value of one of the kinds above, or a
// one-dimensional array of variants. Numbers are held inline; strings are a
// QString (implicitly shared) and arrays are shared until written (copy on
// write), so copies behave as independent values, as in the runtime.
//
// Conversions (As*, and the free functions of the same meaning):
//   from empty:   0, 0.0, Currency 0, date 0, false, "" (never an error);
//   from null:    EVariantTypeCastError for every target (VarToStr gives "");
//   from boolean: true is -1 and false 0 as a number; "True"/"False" as text;
//   from numbers: integers exactly (out of the target's range:
//                 EVariantOverflowError); floats, dates and currency to an
//                 integer round to the nearest, halves to even; float to
//                 Currency rounds the fourth decimal, halves to even; any number
//                 to boolean is "not 0";
//   to text:      integers in decimal; floats (single and extended included)
//                 with FloatToStr, 15 digits, with the system format settings;
//                 currency with CurrToStr; dates with DateTimeToStr, both with
//                 the system settings;
//   from text:    numbers read with the system format settings (an integer
//                 target reads an integer text first, then a float text that is
//                 rounded); dates with TryStrToDateTime and the system settings;
//                 booleans accept "True"/"False" in any letter case or a number
//                 (not 0 is true); anything else raises EVariantTypeCastError;
//   arrays:       convert to nothing but an array (EVariantTypeCastError).
//
// Comparisons (==, !=, <, <=, >, >= and VarCompareValue), in this order:
//   1. Null equals only Null and is below every other value.
//   2. Empty equals Empty; against another value it counts as that value's
//      zero (0, "", false), so Empty == 0 and Empty == "" hold.
//   3. An array against anything else than Null raises EVariantInvalidOpError.
//   4. Text against text: exact, by UTF-16 code units (case counts).
//   5. Boolean against boolean: false < true. Against a number a boolean counts
//      as -1 or 0; against text the text is read as a boolean.
//   6. Number against number (integers, floats, currency, dates) by value:
//      exactly for integers and currency, else in extended precision; "==" on
//      floats is exact equality.
//   7. Text against a number or date: the text is converted to the other
//      side's kind as above (EVariantTypeCastError when it is not a number or
//      a date).
class Variant
{
public:
    Variant() noexcept : type_(varEmpty) { }
    Variant(const Variant& other) : type_(other.type_), low_(other.low_)
    {
        if (IsComplex(type_))
            CopyComplex(other);
        else
            std::memcpy(static_cast<void*>(&u_), &other.u_, sizeof u_);
    }
    // The source is left Unassigned.
    Variant(Variant&& other) noexcept : type_(other.type_), low_(other.low_) { TakeFrom(other); }
    Variant& operator=(const Variant& other)
    {
        if (this != &other) {
            Variant copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            if (IsComplex(type_))
                ReleaseComplex();
            type_ = other.type_;
            low_ = other.low_;
            TakeFrom(other);
        }
        return *this;
    }
    ~Variant()
    {
        if (IsComplex(type_))
            ReleaseComplex();
    }

    Variant(bool value) noexcept : type_(varBoolean) { u_.i64 = value ? 1 : 0; }
    Variant(int8_t value) noexcept : type_(varShortInt) { u_.i64 = value; }
    Variant(uint8_t value) noexcept : type_(varByte) { u_.i64 = value; }
    Variant(int16_t value) noexcept : type_(varSmallint) { u_.i64 = value; }
    Variant(uint16_t value) noexcept : type_(varWord) { u_.i64 = value; }
    Variant(int32_t value) noexcept : type_(varInteger) { u_.i64 = value; }
    Variant(uint32_t value) noexcept : type_(varLongWord) { u_.i64 = value; }
    Variant(long value) noexcept : type_(varInt64) { u_.i64 = value; }
    Variant(long long value) noexcept : type_(varInt64) { u_.i64 = value; }
    Variant(unsigned long value) noexcept : type_(varUInt64) { u_.u64 = value; }
    Variant(unsigned long long value) noexcept : type_(varUInt64) { u_.u64 = value; }
    Variant(float value) noexcept : type_(varSingle) { u_.sgl = value; }
    Variant(double value) noexcept : type_(varDouble) { u_.dbl = value; }
    Variant(long double value) noexcept : type_(varExtended) { std::memcpy(u_.ext, &value, sizeof value); }
    Variant(const Currency& value) noexcept; // varCurrency
    Variant(const QString& value) : type_(varUString) { new (&u_.str) QString(value); }
    Variant(QString&& value) noexcept : type_(varUString) { new (&u_.str) QString(std::move(value)); }
    Variant(QStringView value) : Variant(value.toString()) { }
    Variant(QChar value) : Variant(QString(value)) { } // a one-character text
    Variant(char16_t value) : Variant(QString(QChar(value))) { }
    Variant(const char16_t* value) : Variant(QString::fromUtf16(value)) { }
    Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) { }
    // Pointers and plain chars would otherwise become booleans or integers.
    Variant(char) = delete;
    Variant(wchar_t) = delete;
    Variant(std::nullptr_t) = delete;
    template <class T>
    Variant(T*) = delete;

    // A date (TDateTime is a double, so it needs its own factory).
    static Variant FromDateTime(TDateTime dateTime) noexcept;
    // A string of the given string kind (varUString, varOleStr or varString).
    static Variant FromString(QString value, TVarType stringKind);
    static Variant MakeNull() noexcept;

    TVarType Type() const noexcept { return type_; }
    // Back to Unassigned.
    void Clear() noexcept;

    // Conversions as described above. Each raises EVariantTypeCastError or
    // EVariantOverflowError when the runtime would.
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    long double AsExtended() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    // Null raises here; VarToStr gives "" for it.
    QString AsString() const;

    // Arrays: the element at index (EVariantNotAnArrayError for a non-array,
    // EVariantBadIndexError outside the bounds).
    const Variant& operator[](int32_t index) const;

    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
    friend bool operator<(const Variant& a, const Variant& b);
    friend bool operator<=(const Variant& a, const Variant& b);
    friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
    friend bool operator>=(const Variant& a, const Variant& b) { return b <= a; }

private:
    friend struct VariantAccess;

    static constexpr bool IsComplex(TVarType t) noexcept
    {
        return t == varUString || t == varOleStr || t == varString || (t & varArray) != 0;
    }
    void ReleaseComplex() noexcept;
    void CopyComplex(const Variant& other);
    void MoveComplex(Variant& other) noexcept;
    // With type_ and low_ already copied: takes the payload, leaves other Unassigned.
    void TakeFrom(Variant& other) noexcept
    {
        if (IsComplex(type_))
            MoveComplex(other);
        else
            std::memcpy(static_cast<void*>(&u_), &other.u_, sizeof u_);
        other.type_ = varEmpty;
    }

    union Payload
    {
        Payload() noexcept : i64(0) { }
        ~Payload() { }
        int64_t i64; // every integer kind but varUInt64, and booleans (0/1)
        uint64_t u64;
        float sgl;
        double dbl; // varDouble, varDate
        int64_t cur; // varCurrency: ten-thousandths
        unsigned char ext[sizeof(long double)]; // varExtended, copied bytewise
        QString str;
        // An array's elements: a QList<Variant>, which cannot be named while
        // Variant is incomplete; it shares its elements until written.
        alignas(void*) unsigned char list[sizeof(QString)];
    } u_;
    TVarType type_;
    int32_t low_ = 0; // an array's low bound
};

static_assert(sizeof(Variant) <= 32, "a Variant stays four words");

// ---------------------------------------------------------------------------
// The runtime's free functions.

// The empty and the null value.
inline Variant Unassigned() noexcept
{
    return Variant();
}
inline Variant Null() noexcept
{
    return Variant::MakeNull();
}
inline Variant VarFromDateTime(TDateTime dateTime) noexcept
{
    return Variant::FromDateTime(dateTime);
}

inline TVarType VarType(const Variant& v) noexcept
{
    return v.Type();
}
inline bool VarIsEmpty(const Variant& v) noexcept
{
    return v.Type() == varEmpty;
}
inline bool VarIsNull(const Variant& v) noexcept
{
    return v.Type() == varNull;
}
// Empty (the runtime also counts cleared interfaces, which are never held here).
inline bool VarIsClear(const Variant& v) noexcept
{
    return v.Type() == varEmpty;
}
// The integer kinds and varBoolean, as the runtime counts them.
bool VarIsOrdinal(const Variant& v) noexcept;
// varSingle, varDouble, varCurrency and varExtended (not varDate).
bool VarIsFloat(const Variant& v) noexcept;
// Ordinal or float.
bool VarIsNumeric(const Variant& v) noexcept;
// varUString, varOleStr or varString.
bool VarIsStr(const Variant& v) noexcept;
inline bool VarIsArray(const Variant& v) noexcept
{
    return (v.Type() & varArray) != 0;
}
inline void VarClear(Variant& v) noexcept
{
    v.Clear();
}

// Text of a value; Null gives "" (VarToStr) or the default (VarToStrDef; Empty
// gives "", not the default).
QString VarToStr(const Variant& v);
QString VarToStrDef(const Variant& v, const QString& defaultValue);
QString VarToWideStr(const Variant& v);
TDateTime VarToDateTime(const Variant& v);

// The value converted to the kind `type` by the rules above (varEmpty and
// varNull give those values). EVariantBadVarTypeError for a code that is not a
// kind held here.
Variant VarAsType(const Variant& v, TVarType type);

// The runtime's type name: "Empty", "Null", "Smallint", "Integer", "Single",
// "Double", "Currency", "Date", "OleStr", "Boolean", "ShortInt", "Byte", "Word",
// "LongWord", "Int64", "UInt64", "String", "UnicodeString", "Extended"; arrays
// "Array " and the element type's name.
QString VarTypeAsText(TVarType type);

// The runtime's lenient comparisons: Empty and Null against any other value give
// vrNotEqual (VarCompareValue) or false (VarSameValue) and never raise; other
// pairs compare as the operators do.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool VarSameValue(const Variant& a, const Variant& b);

// ---------------------------------------------------------------------------
// One-dimensional variant arrays.

// Elements lowBound..highBound (highBound = lowBound - 1 makes an empty array).
// elementType is varVariant (elements start Empty) or a number, date, boolean or
// string kind (elements start as that kind's zero and are converted on VarArrayPut).
Variant VarArrayCreate(int32_t lowBound, int32_t highBound, TVarType elementType = varVariant);
// An array of variants with bounds 0..count-1.
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const QList<Variant>& values);

// 1 for an array, 0 for any other value.
int VarArrayDimCount(const Variant& a) noexcept;
// dim must be 1 (EVariantBadIndexError otherwise); a non-array raises
// EVariantNotAnArrayError.
int32_t VarArrayLowBound(const Variant& a, int dim);
int32_t VarArrayHighBound(const Variant& a, int dim);
Variant VarArrayGet(const Variant& a, int32_t index);
// Stores a copy of value (converted to the element type of a typed array); the
// array stops sharing its elements with copies made before.
void VarArrayPut(Variant& a, const Variant& value, int32_t index);

} // namespace platform
