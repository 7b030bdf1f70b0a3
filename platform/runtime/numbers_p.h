#pragma once

// Shared between the float and the currency text: the decimal form of a number
// and the runtime's text layouts over it.

#include "platform/runtime/numbers.h"

#include <QString>
#include <cstdint>

namespace platform::detail {

// A finite number as significant decimal digits: value = 0.d1 d2 ... x 10^exponent.
// Exact conversions keep the leading digits only (enough to round at any position
// the formats ask for); count 0 means zero.
struct DecimalRec
{
    enum Kind : uint8_t { Finite, Infinite, NotANumber };
    static constexpr int MaxDigits = 20;

    Kind kind = Finite;
    bool negative = false;
    int exponent = 0;
    int count = 0;
    char digits[MaxDigits] = {};
};

// The exact value of an extended number (leading digits, no trailing zeros).
DecimalRec ExactDecimal(Extended value);
// The exact value of a currency amount given as ten-thousandths.
DecimalRec ExactCurrencyDecimal(int64_t currencyRaw);

// Rounds to at most `precision` significant digits and at most `decimals` digits
// after the point, halves away from zero; trailing zeros removed. A result of zero
// keeps the sign flag.
DecimalRec RoundDecimal(const DecimalRec& exact, int precision, int decimals);

// The runtime's FloatToText over an exact value: precision already clamped by the
// caller (2..18 for floats, 19 for currency).
QString FormatDecimal(const DecimalRec& exact, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs);
// The same text written into out (replacing its content).
void FormatDecimal(const DecimalRec& exact, TFloatFormat format, int precision, int digits, const TFormatSettings& fs,
                   TFloatText& out);

// The parts of a number text in the runtime's float syntax, found without
// converting: an optional sign, the mantissa digits (with at most one decimal
// separator among them) and the exponent, clamped to +-1,000,000.
struct NumberText
{
    bool negative = false;
    QStringView integerDigits;
    QStringView fractionDigits;
    int exponent = 0;
};
bool ScanNumberText(QStringView text, QChar decimalSeparator, NumberText& parts);

} // namespace platform::detail
