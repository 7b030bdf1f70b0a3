#pragma once

#include "platform/formatsettings.h"

#include <QString>
#include <QStringView>
#include <cfloat>
#include <cstdint>

namespace platform {

// The design's extended precision: the x87 80-bit format (64-bit mantissa).
using Extended = long double;
static_assert(LDBL_MANT_DIG == 64, "Extended must be the x87 80-bit format");

// ---------------------------------------------------------------------------
// Rounding

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// NaN, infinities and results outside int64 raise EMathError.
int64_t Round(Extended value);
// Toward zero; NaN, infinities and results outside int64 raise EMathError.
int64_t Trunc(Extended value);
// The fractional part, with the value's sign (Frac(-1.25) = -0.25).
Extended Frac(Extended value);
// The whole part toward zero, as a float (Int(-1.75) = -1).
Extended Int(Extended value);

// Windows MulDiv: a * b / c with a 64-bit product, the quotient rounded to the
// nearest integer with halves away from zero; -1 when c is 0 or the result does
// not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// ---------------------------------------------------------------------------
// Integer text
//
// Syntax of the runtime: leading blanks (characters up to U+0020), an optional
// "+" or "-", then decimal digits, or "$", "0x", "0X", "x" or "X" followed by
// hexadecimal digits. Nothing may follow the digits; a value out of range fails.
// Hexadecimal texts may use the full unsigned width ("$FFFFFFFF" is -1 as int32).

bool TryStrToInt(QStringView text, int32_t& value);
bool TryStrToInt64(QStringView text, int64_t& value);
// Raise EConvertError "'%s' is not a valid integer value" on failure.
int32_t StrToInt(QStringView text);
int64_t StrToInt64(QStringView text);
int32_t StrToIntDef(QStringView text, int32_t defaultValue);
int64_t StrToInt64Def(QStringView text, int64_t defaultValue);

// Decimal text with a leading "-" for negative values.
QString IntToStr(int64_t value);
QString UIntToStr(uint64_t value);
// Upper-case hexadecimal, at least `digits` digits (left-padded with "0").
// Negative values are written as their two's complement of the argument's width
// (IntToHex(int32_t(-1), 1) is "FFFFFFFF", IntToHex(int64_t(-1), 1) is 16 "F").
QString IntToHex(int32_t value, int digits);
QString IntToHex(int64_t value, int digits);
QString IntToHex(uint32_t value, int digits);
QString IntToHex(uint64_t value, int digits);
QString IntToHex(long long value, int digits);           // qint64
QString IntToHex(unsigned long long value, int digits);  // quint64

// ---------------------------------------------------------------------------
// Float text
//
// Digits come from the exact binary value, at most 18 significant digits,
// correctly rounded with exact halves going away from zero (the runtime's
// rounding of the last written digit). NaN is "NAN", infinities "INF" and "-INF".
// A negative zero keeps its sign ("-0") as the runtime writes it; a nonzero
// negative value that rounds to zero digits is written without a sign.

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits: "0,1", "1E15", "1,5E-5", "-0".
QString FloatToStr(Extended value, const TFormatSettings& fs);
QString FloatToStr(Extended value);

// The runtime's FloatToStrF. precision is clamped to 2..18; digits (0..18) is the
// exponent's minimum digit count for ffExponent and the decimal count for
// ffFixed, ffNumber and ffCurrency. A value with more integer digits than
// precision is written in the general format. ffNumber groups the integer part
// with fs.ThousandSeparator; ffCurrency places fs.CurrencyString by
// fs.CurrencyFormat / fs.NegCurrFormat.
QString FloatToStrF(Extended value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs);
QString FloatToStrF(Extended value, TFloatFormat format, int precision, int digits);

// The runtime's FormatFloat. Pattern characters: "0" (digit), "#" (optional
// digit), "." (decimal separator of fs), "," (grouping by thousands with
// fs.ThousandSeparator), "E+", "E-", "e+", "e-" (exponent), text in '...' or
// "..." copied literally, and up to three sections "positive;negative;zero".
// An empty pattern writes the general format with 15 digits.
QString FormatFloat(QStringView pattern, Extended value, const TFormatSettings& fs);
QString FormatFloat(QStringView pattern, Extended value);

// The runtime's float text reading: blanks before and after, an optional sign,
// digits with fs.DecimalSeparator, an optional exponent "E"/"e" with optional
// sign. No thousand separators. An empty or blank text, a text without any
// digit and a value beyond the target's range give false (value untouched).
// The Extended form reads correctly rounded; the double form reads the text
// directly to the nearest double (no intermediate rounding to Extended).
bool TryStrToFloat(QStringView text, Extended& value, const TFormatSettings& fs);
bool TryStrToFloat(QStringView text, Extended& value);
bool TryStrToFloat(QStringView text, double& value, const TFormatSettings& fs);
bool TryStrToFloat(QStringView text, double& value);
// Raise EConvertError "'%s' is not a valid floating point value" on failure.
Extended StrToFloat(QStringView text, const TFormatSettings& fs);
Extended StrToFloat(QStringView text);
Extended StrToFloatDef(QStringView text, Extended defaultValue, const TFormatSettings& fs);
Extended StrToFloatDef(QStringView text, Extended defaultValue);

} // namespace platform
