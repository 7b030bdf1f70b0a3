#pragma once

#include "platform/runtime/formatsettings.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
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
// Syntax of the runtime: leading blanks (U+0020 only), an optional "+" or "-",
// then decimal digits, or "$", "0x", "0X", "x" or "X" followed by hexadecimal
// digits. Nothing may follow the digits, not even a blank; a value out of range
// fails. Hexadecimal texts may use the full unsigned width ("$FFFFFFFF" is -1 as
// int32).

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
QString IntToHex(long long value, int digits); // qint64
QString IntToHex(unsigned long long value, int digits); // quint64

// ---------------------------------------------------------------------------
// Float text
//
// Digits come from the exact binary value, at most 18 significant digits,
// correctly rounded with exact halves going away from zero (the runtime's
// rounding of the last written digit). NaN is "NAN", infinities "INF" and "-INF".
// The sign follows the sign bit, as in the runtime: a negative zero is "-0" and
// -0.001 with two decimals is "-0,00". NUL separators in the settings are not
// written.

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits: "0,1", "1E15", "1,5E-5", "-0".
QString FloatToStr(Extended value, const TFormatSettings& fs);
QString FloatToStr(Extended value);

// The runtime's FloatToStrF. precision is clamped to 2..18, digits to 0..18.
// digits is the exponent's minimum digit count for ffGeneral and ffExponent (none
// above 4) and the decimal count for ffFixed, ffNumber and ffCurrency. A value
// with more integer digits than precision is written in the general format.
// ffNumber groups the integer part with fs.ThousandSeparator; ffCurrency also
// places fs.CurrencyString by fs.CurrencyFormat / fs.NegCurrFormat.
QString FloatToStrF(Extended value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);
QString FloatToStrF(Extended value, TFloatFormat format, int precision, int digits);

// FloatToStrF's text in a caller's buffer (replaced, not appended to): for texts
// that are only read, not kept, no string is built.
using TFloatText = QVarLengthArray<char16_t, 64>;
void FloatToStrF(Extended value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs,
                 TFloatText& out);

// The runtime's FormatFloat. Pattern characters: "0" (digit), "#" (optional
// digit; between the first and the last "0" it writes "0" too), "." (decimal
// separator of fs, written only before a written decimal), "," anywhere (grouping
// by thousands with fs.ThousandSeparator), "E+", "E-", "e+", "e-" with up to four
// "0" (exponent), text in '...' or "..." copied literally, anything else copied.
// Sections "positive;negative;zero": the negative section writes no "-" of its
// own; a missing or empty section falls back to the first; a value that rounds
// to zero takes the zero section when there is one. An empty first section, NaN,
// infinities and values needing more than 18 integer digits (without an
// exponent in the pattern) are written as FloatToStr does.
QString FormatFloat(QStringView pattern, Extended value, const TFormatSettings& fs);
QString FormatFloat(QStringView pattern, Extended value);

// The runtime's float text reading: blanks (U+0020) before and after, an
// optional sign, digits with at most one fs.DecimalSeparator (",5" and "5," are
// read), an optional exponent "E"/"e" with optional sign and at least one digit.
// No thousand separators, no "INF"/"NAN". An empty or blank text, a text without
// any mantissa digit and a value beyond the target's range give false (value
// untouched); values below the range read as 0. The Extended form is correctly
// rounded; the double form reads the text directly to the nearest double (no
// intermediate rounding to Extended, which would round some texts twice).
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
