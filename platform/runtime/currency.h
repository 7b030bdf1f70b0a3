#pragma once

#include "platform/runtime/numbers.h"

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>

namespace platform {

// The design's Currency: a 64-bit integer counting ten-thousandths (four fixed
// decimals). Conversions from floats and the products and quotients round as the
// runtime does (halves to the even neighbour on the fourth decimal); sums,
// products and quotients are computed exactly in integers. Any result outside
// the 64-bit range, and a division by zero, raise EMathError.
class Currency
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() noexcept = default;

    static constexpr Currency FromRaw(int64_t raw) noexcept { return Currency(raw); }
    constexpr int64_t Raw() const noexcept { return raw_; }

    // value * 10000 computed in extended precision, then rounded half to even.
    // NaN, infinities and out-of-range values raise EMathError.
    static Currency FromExtended(Extended value);
    static Currency FromDouble(double value) { return FromExtended(value); }
    // As FromExtended, but false instead of raising.
    static bool TryFromExtended(Extended value, Currency& result) noexcept;
    // A whole number of units; out of range raises EMathError.
    static Currency FromInt(int64_t units);

    // raw / 10000, correctly rounded.
    Extended ToExtended() const noexcept;
    double ToDouble() const noexcept;

    Currency operator-() const;
    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    // The exact product (or quotient) scaled back, halves to even.
    Currency operator*(Currency other) const;
    Currency operator/(Currency other) const;
    Currency operator*(int64_t factor) const;

    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }
    Currency& operator*=(Currency other) { return *this = *this * other; }
    Currency& operator/=(Currency other) { return *this = *this / other; }

    friend constexpr bool operator==(Currency, Currency) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(Currency, Currency) noexcept = default;

private:
    explicit constexpr Currency(int64_t raw) noexcept : raw_(raw) { }
    int64_t raw_ = 0;
};

// The largest and smallest values (922337203685477,5807 and its negative - 0,0001).
inline constexpr Currency MaxCurrency = Currency::FromRaw(INT64_MAX);
inline constexpr Currency MinCurrency = Currency::FromRaw(INT64_MIN);

// Shortest exact text: up to four decimals, no trailing zeros, never an exponent
// ("1234,5", "-0,0001", "0").
QString CurrToStr(Currency value, const TFormatSettings& fs);
QString CurrToStr(Currency value);

// As FloatToStrF with 19 significant digits of precision: the decimals are
// rounded half away from zero ("0,13" for 0,125 with two digits).
QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs);
QString CurrToStrF(Currency value, TFloatFormat format, int digits);

// The float text syntax of TryStrToFloat; the exact decimal value is rounded to
// four decimals with halves to even. Out of range gives false.
bool TryStrToCurr(QStringView text, Currency& value, const TFormatSettings& fs);
bool TryStrToCurr(QStringView text, Currency& value);
// Raise EConvertError "'%s' is not a valid floating point value" on failure.
Currency StrToCurr(QStringView text, const TFormatSettings& fs);
Currency StrToCurr(QStringView text);
Currency StrToCurrDef(QStringView text, Currency defaultValue, const TFormatSettings& fs);
Currency StrToCurrDef(QStringView text, Currency defaultValue);

} // namespace platform
