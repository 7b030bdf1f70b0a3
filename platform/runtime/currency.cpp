/*
 * Does money arithmetic on a 64-bit count of ten-thousandths and converts it to and from floating
 * point, integers and text. Arithmetic is carried out in 128 bits and then range-checked, so an
 * overflow raises an error instead of wrapping. Text is read digit by digit with no floating-point
 * step, so its rounding is exact. The Try functions report failure as false, and the raising and
 * defaulting forms are built on them.
 */
#include "platform/runtime/currency.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/numbers_p.h"

#include <cmath>

namespace platform {

namespace {

using i128 = __int128;

// One past the largest raw value. As a power of two it is exact in binary floating point, which
// INT64_MAX need not be.
constexpr Extended kTwo63 = 9223372036854775808.0L;

[[noreturn]] void RaiseInvalidOp()
{
    throw EMathError(QStringLiteral("Invalid floating point operation"));
}

[[noreturn]] void RaiseZeroDivide()
{
    throw EMathError(QStringLiteral("Floating point division by zero"));
}

Currency Checked(i128 raw)
{
    // Compared while still 128 bits wide; after narrowing, an overflow could no longer be seen.
    if (raw > INT64_MAX || raw < INT64_MIN)
        RaiseInvalidOp();
    return Currency::FromRaw(static_cast<int64_t>(raw));
}

// numerator / denominator rounded to the nearest integer, halves to even.
i128 DivideHalfEven(i128 numerator, i128 denominator)
{
    // Division truncates towards zero, so the result is either q or its neighbour one step further
    // from zero.
    i128 q = numerator / denominator;
    const i128 r = numerator % denominator;
    if (r != 0) {
        const i128 twiceR = r < 0 ? -2 * r : 2 * r;
        const i128 absD = denominator < 0 ? -denominator : denominator;
        // For 25000 / 10000, q is 2 and twice the rest equals the divisor; q is even, so 2 stays.
        // For 35000, q is 3 and odd, so it becomes 4.
        const bool awayFromZero = twiceR > absD || (twiceR == absD && (q & 1) != 0);
        if (awayFromZero)
            q += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    }
    return q;
}

} // namespace

bool Currency::TryFromExtended(Extended value, Currency& result) noexcept
{
    // As the runtime: the product is rounded to extended precision, then to an
    // integer with halves to even.
    const Extended scaled = std::rint(value * static_cast<Extended>(Scale)); // as Round
    // Written as a negated range test so that NaN, which fails every comparison, is refused along
    // with the infinities. On failure result is left alone.
    if (!(scaled >= -kTwo63 && scaled < kTwo63))
        return false;
    result = Currency(static_cast<int64_t>(scaled));
    return true;
}

Currency Currency::FromExtended(Extended value)
{
    Currency c;
    if (!TryFromExtended(value, c))
        RaiseInvalidOp();
    return c;
}

Currency Currency::FromInt(int64_t units)
{
    return Checked(static_cast<i128>(units) * Scale);
}

Extended Currency::ToExtended() const noexcept
{
    return static_cast<Extended>(raw_) / static_cast<Extended>(Scale);
}

double Currency::ToDouble() const noexcept
{
    // Through extended, as the runtime converts.
    return static_cast<double>(ToExtended());
}

Currency Currency::operator-() const
{
    // Widened before negating: the negative of INT64_MIN does not fit in 64 bits and is refused by
    // the check.
    return Checked(-static_cast<i128>(raw_));
}

Currency Currency::operator+(Currency other) const
{
    return Checked(static_cast<i128>(raw_) + other.raw_);
}

Currency Currency::operator-(Currency other) const
{
    return Checked(static_cast<i128>(raw_) - other.raw_);
}

Currency Currency::operator*(Currency other) const
{
    // The product carries the scale twice, so it is divided out once: 1.5 * 2.5 is 15000 * 25000 =
    // 375000000, which gives 37500, or 3.75.
    return Checked(DivideHalfEven(static_cast<i128>(raw_) * other.raw_, Scale));
}

Currency Currency::operator/(Currency other) const
{
    if (other.raw_ == 0)
        RaiseZeroDivide();
    // The scales would cancel in the division, so one is multiplied in first: 1 / 3 is 100000000 /
    // 30000, which gives 3333, or 0.3333.
    return Checked(DivideHalfEven(static_cast<i128>(raw_) * Scale, other.raw_));
}

Currency Currency::operator*(int64_t factor) const
{
    // A plain integer carries no scale, so nothing is divided out or rounded.
    return Checked(static_cast<i128>(raw_) * factor);
}

// ---------------------------------------------------------------------------
// Text

QString CurrToStr(Currency value, const TFormatSettings& fs)
{
    // INT64_MAX has 19 digits, the most a raw value can have.
    return detail::FormatDecimal(detail::ExactCurrencyDecimal(value.Raw()), TFloatFormat::ffGeneral, 19, 0, fs);
}

QString CurrToStr(Currency value)
{
    return CurrToStr(value, SystemFormatSettings());
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs)
{
    return detail::FormatDecimal(detail::ExactCurrencyDecimal(value.Raw()), format, 19, digits, fs);
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits)
{
    return CurrToStrF(value, format, digits, SystemFormatSettings());
}

bool TryStrToCurr(QStringView text, Currency& value, const TFormatSettings& fs)
{
    detail::NumberText parts;
    if (!detail::ScanNumberText(text, fs.DecimalSeparator, parts))
        return false;

    // The mantissa digits as one run D with value D * 10^shift, scaled to
    // ten-thousandths: the first `keep` digits are the whole part, the rest decide
    // the rounding.
    const qsizetype intCount = parts.integerDigits.size();
    const qsizetype total = intCount + parts.fractionDigits.size();
    auto digitAt = [&](qsizetype i) -> int {
        const QChar c = i < intCount ? parts.integerDigits[i] : parts.fractionDigits[i - intCount];
        return c.unicode() - u'0';
    };
    qsizetype first = 0;
    while (first < total && digitAt(first) == 0)
        ++first;
    // Zero is settled here whatever its sign or exponent, before the digit count below could
    // refuse it.
    if (first == total) {
        value = Currency();
        return true;
    }
    // For 12.34565 the shift is 0 - 5 + 4 = -1 and keep is 7 - 1 = 6: whole becomes 123456, and
    // the last 5 is a tie that leaves the even value.
    const int64_t shift = static_cast<int64_t>(parts.exponent) - parts.fractionDigits.size() + 4;
    const int64_t keep = (total - first) + shift; // digits of the whole part
    // The first digit is not zero, so 20 digits are out of range in any case, while 19 digits plus
    // a rounding step still fit in uint64_t.
    if (keep > 19)
        return false;

    uint64_t whole = 0;
    for (int64_t k = 0; k < keep; ++k) {
        const qsizetype i = first + k;
        // Places beyond the given digits count as zeros: for 5, keep is 5 and whole becomes 50000.
        whole = whole * 10 + (i < total ? digitAt(i) : 0);
    }
    // Rounding on the exact rest: above half up, below down, a tie to even.
    if (keep >= 0 && first + keep < total) {
        // With keep 0 the first digit lies just below a ten-thousandth: 0.00006 rounds up to
        // 0.0001. A negative keep means less than a tenth of that unit, so whole stays 0.
        const int next = digitAt(first + keep);
        bool up = next > 5;
        if (next == 5) {
            bool more = false;
            for (qsizetype i = first + keep + 1; i < total && !more; ++i)
                more = digitAt(i) != 0;
            up = more || (whole & 1) != 0;
        }
        if (up)
            ++whole;
    }
    // The negative range reaches one further than the positive. Tested after rounding, which may
    // itself pass the limit.
    const uint64_t limit = parts.negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (whole > limit)
        return false;
    // Negated while unsigned, so a magnitude of 2^63 becomes INT64_MIN without signed overflow.
    value = Currency::FromRaw(parts.negative ? static_cast<int64_t>(0 - whole) : static_cast<int64_t>(whole));
    return true;
}

bool TryStrToCurr(QStringView text, Currency& value)
{
    return TryStrToCurr(text, value, SystemFormatSettings());
}

Currency StrToCurr(QStringView text, const TFormatSettings& fs)
{
    Currency c;
    if (!TryStrToCurr(text, c, fs))
        throw EConvertError(u'\'' + text.toString() + QStringLiteral("' is not a valid floating point value"));
    return c;
}

Currency StrToCurr(QStringView text)
{
    return StrToCurr(text, SystemFormatSettings());
}

Currency StrToCurrDef(QStringView text, Currency defaultValue, const TFormatSettings& fs)
{
    Currency c;
    // The default also answers for amounts that are readable but out of range.
    return TryStrToCurr(text, c, fs) ? c : defaultValue;
}

Currency StrToCurrDef(QStringView text, Currency defaultValue)
{
    return StrToCurrDef(text, defaultValue, SystemFormatSettings());
}

} // namespace platform
