/*
 * Exercises Currency, a fixed-point number held as a 64-bit count of ten-thousandths, so 1.5 is
 * raw 15000. Most checks compare raw values, where an error of a single unit shows. Conversion
 * from floating point, products, quotients and parsing round ties to even, while CurrToStrF rounds
 * them away from zero. Results out of range raise EMathError in arithmetic, and the Try functions
 * return false and leave their target alone.
 */
#include "platform/runtime/currency.h"
#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace platform;
using testsupport::MessageOf;

namespace {

// The thousands separator of the Polish settings, kept apart because it looks like an ordinary
// space in the expected texts.
const std::string NBSP = "\u00A0";

std::string S(const QString& s)
{
    return s.toStdString();
}

const TFormatSettings& Pl()
{
    static const TFormatSettings fs = TFormatSettings::Polish();
    return fs;
}

Currency Raw(int64_t raw)
{
    return Currency::FromRaw(raw);
}

TEST(CurrencyConversion, FromFloatRoundsTheFourthDecimalHalfToEven)
{
    struct Case
    {
        Extended value;
        int64_t raw;
    };
    // The value is scaled by 10000 and then rounded. The double 1.005 lies just below its decimal
    // text, so it is no tie and simply rounds to 10050. The two limit rows need more precision
    // than a double's 53 bits.
    const Case cases[] = {
        {0.03125L, 312}, // 312.5 -> even 312
        {0.09375L, 938}, // 937.5 -> even 938
        {-0.03125L, -312},
        {-0.09375L, -938},
        {0.015625L, 156}, // 156.25
        {1.005, 10050}, // 10049.99999999999893...
        {0.1, 1000},
        {-2.5, -25000},
        {922337203685477.5807L, INT64_MAX},
        {-922337203685477.5808L, INT64_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency::FromExtended(c.value).Raw(), c.raw) << static_cast<double>(c.value);
    EXPECT_EQ(Currency::FromDouble(12.34).Raw(), 123400);
}

TEST(CurrencyConversion, OutOfRangeRaisesOrFails)
{
    EXPECT_THROW(Currency::FromExtended(1e15L), EMathError);
    EXPECT_THROW(Currency::FromExtended(std::numeric_limits<Extended>::quiet_NaN()), EMathError);
    EXPECT_THROW(Currency::FromExtended(-std::numeric_limits<Extended>::infinity()), EMathError);
    Currency c = Raw(5);
    // One unit above the largest value, so it fails and c keeps its 5.
    EXPECT_FALSE(Currency::TryFromExtended(922337203685477.5808L, c));
    EXPECT_EQ(c.Raw(), 5);
    EXPECT_TRUE(Currency::TryFromExtended(-1.5L, c));
    EXPECT_EQ(c.Raw(), -15000);
    EXPECT_EQ(Currency::FromInt(-3).Raw(), -30000);
    // The argument would fit in 64 bits, but scaling it by 10000 does not.
    EXPECT_THROW(Currency::FromInt(INT64_MAX / 1000), EMathError);
}

TEST(CurrencyConversion, ToFloatDividesTheRawValue)
{
    EXPECT_EQ(Raw(15000).ToExtended(), 1.5L);
    EXPECT_EQ(Raw(1).ToExtended(), 1.0L / 10000);
    EXPECT_EQ(Raw(-12345).ToDouble(), -1.2345);
    EXPECT_EQ(MaxCurrency.ToExtended(), 922337203685477.5807L);
}

TEST(CurrencyArithmetic, SumsAreExactAndOverflowRaises)
{
    EXPECT_EQ((Raw(15000) + Raw(22500)).Raw(), 37500);
    EXPECT_EQ((Raw(15000) - Raw(22500)).Raw(), -7500);
    EXPECT_EQ((-Raw(7)).Raw(), -7);
    // The negative range reaches one unit further than the positive one, hence -1 and not 0.
    EXPECT_EQ((MaxCurrency + MinCurrency).Raw(), -1);
    EXPECT_THROW(MaxCurrency + Raw(1), EMathError);
    EXPECT_THROW(MinCurrency - Raw(1), EMathError);
    // The smallest value has no positive counterpart.
    EXPECT_THROW(-MinCurrency, EMathError);
    Currency c = Raw(1);
    c += Raw(2);
    c -= Raw(10);
    EXPECT_EQ(c.Raw(), -7);
}

TEST(CurrencyArithmetic, ProductsAndQuotientsRoundHalfToEven)
{
    struct Case
    {
        // Raw operands and the expected raw result; the second table uses product for the
        // quotient.
        int64_t a, b, product;
    };
    // The raw result is a * b / 10000: 3 * 5000 gives 1.5 and goes to 2, while 5 * 5000 gives 2.5
    // and also goes to 2. With 5001 the first factor 1 gives 0.5001, which is past the tie and
    // becomes 1.
    const Case products[] = {
        {15000, 15000, 22500}, // 1.5 * 1.5
        {1, 5000, 0}, // 0.00005 -> 0
        {3, 5000, 2}, // 0.00015 -> 0.0002
        {-3, 5000, -2},
        {5, 5000, 2}, // 0.00025 -> 0.0002
        {7, 5000, 4}, // 0.00035 -> 0.0004
        {1, 5001, 1},
        // Beyond 64 bits in the intermediate product, still exact.
        {123456789012345, 10001, 123469134691246},
        {-123456789012345, 10001, -123469134691246},
    };
    for (const Case& c : products)
        EXPECT_EQ((Raw(c.a) * Raw(c.b)).Raw(), c.product) << c.a << " * " << c.b;

    // The raw result is a * 10000 / b, so 3 and 20000 give 1.5, which becomes 2. In the last row
    // the scaled dividend exceeds 64 bits although the quotient fits.
    const Case quotients[] = {
        {10000, 30000, 3333}, // 1/3
        {20000, 30000, 6667}, // 2/3
        {10000, 80000, 1250}, // 1/8
        {1, 20000, 0}, // 0.00005
        {3, 20000, 2}, // 0.00015
        {-3, 20000, -2},      {3, -20000, -2}, {MaxCurrency.Raw(), 10000, MaxCurrency.Raw()},
    };
    for (const Case& c : quotients)
        EXPECT_EQ((Raw(c.a) / Raw(c.b)).Raw(), c.product) << c.a << " / " << c.b;

    // A plain integer factor multiplies the raw value directly, so nothing is rounded.
    EXPECT_EQ((Raw(12345) * int64_t(-3)).Raw(), -37035);
}

TEST(CurrencyArithmetic, OverflowAndDivisionByZeroRaise)
{
    EXPECT_THROW(MaxCurrency * Currency::FromInt(2), EMathError);
    EXPECT_THROW(MaxCurrency * int64_t(2), EMathError);
    // Raw 1 is 0.0001, so this division multiplies by 10000.
    EXPECT_THROW(MaxCurrency / Raw(1), EMathError);
    EXPECT_THROW(Raw(1) / Currency(), EMathError);
}

TEST(CurrencyArithmetic, Comparisons)
{
    EXPECT_TRUE(Raw(1) < Raw(2));
    EXPECT_TRUE(Raw(-1) < Currency());
    EXPECT_TRUE(Raw(3) == Raw(3));
    EXPECT_TRUE(Raw(3) != Raw(4));
    EXPECT_TRUE(MaxCurrency > MinCurrency);
}

TEST(CurrencyText, CurrToStrIsExact)
{
    struct Case
    {
        int64_t raw;
        const char* text;
    };
    // Trailing zeros are dropped, and the decimal comma too when no fraction is left. The smallest
    // value must print although its magnitude does not fit in int64_t.
    const Case cases[] = {
        {0, "0"},
        {12345000, "1234,5"},
        {1, "0,0001"},
        {-1, "-0,0001"},
        {1000000, "100"},
        {123450, "12,345"},
        {INT64_MAX, "922337203685477,5807"},
        {INT64_MIN, "-922337203685477,5808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(CurrToStr(Raw(c.raw), Pl())), c.text) << c.raw;
    EXPECT_EQ(S(CurrToStr(Raw(15000), TFormatSettings::Invariant())), "1.5");
    EXPECT_EQ(S(CurrToStr(Raw(15000))), "1,5");
}

TEST(CurrencyText, CurrToStrFRoundsDecimalsHalfAwayFromZero)
{
    using F = TFloatFormat;
    struct Case
    {
        int64_t raw;
        F format;
        int digits;
        std::string text;
    };
    // Raw 1250 is 0.125 and prints as 0,13, where half to even would give 0,12. More than four
    // digits pad with zeros, and ffGeneral ignores the digit count.
    const Case cases[] = {
        {1250, F::ffFixed, 2, "0,13"},
        {-1250, F::ffFixed, 2, "-0,13"},
        {1249, F::ffFixed, 2, "0,12"},
        {12345678, F::ffNumber, 2, "1" + NBSP + "234,57"},
        {12345678, F::ffCurrency, 2, "1" + NBSP + "234,57 zł"},
        {-12345678, F::ffCurrency, 2, "-1" + NBSP + "234,57 zł"},
        {12345678, F::ffFixed, 6, "1234,567800"},
        {25000, F::ffFixed, 0, "3"},
        {-25000, F::ffFixed, 0, "-3"},
        {INT64_MAX, F::ffNumber, 4, "922" + NBSP + "337" + NBSP + "203" + NBSP + "685" + NBSP + "477,5807"},
        {12345678, F::ffGeneral, 0, "1234,5678"},
        {0, F::ffFixed, 2, "0,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(CurrToStrF(Raw(c.raw), c.format, c.digits, Pl())), c.text) << c.raw;
}

TEST(CurrencyText, TryStrToCurrRoundsTheExactDecimalHalfToEven)
{
    struct Case
    {
        const char* text;
        int64_t raw;
    };
    // Rounding works on the decimal digits as written, without a detour through floating point:
    // 1,2346499999999 is 12346.499999999 units and stays 12346. The limit is tested after
    // rounding, so 922337203685477,58069 still fits.
    const Case cases[] = {
        {"1,23455", 12346}, // tie, 12345 odd -> up
        {"1,23465", 12346}, // tie, 12346 even -> stays
        {"1,234651", 12347},
        {"1,2346499999999", 12346},
        {"-1,23455", -12346},
        {"0,00005", 0},
        {"0,00015", 2},
        {"0,00025", 2},
        {"-0,00005", 0},
        {" 12 ", 120000},
        {"1e3", 10000000},
        {"1,5e-4", 2},
        {"0e100", 0},
        {",5", 5000},
        {"123456789012345678901234567890e-30", 1235},
        {"922337203685477,5807", INT64_MAX},
        {"-922337203685477,5808", INT64_MIN},
        {"922337203685477,58069", INT64_MAX},
        {"0,000049999999", 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that no row expects, so a success that never stored its result is
        // noticed.
        Currency v = Raw(77);
        EXPECT_TRUE(TryStrToCurr(QString::fromUtf8(c.text), v, Pl())) << c.text;
        EXPECT_EQ(v.Raw(), c.raw) << c.text;
    }
}

TEST(CurrencyText, TryStrToCurrRefusesBadTextAndOverflow)
{
    // With Polish settings the point is no decimal separator, and grouped digits such as "1 000"
    // are refused even though CurrToStrF writes groups.
    const char* refused[] = {
        "",
        "  ",
        "1.5",
        "abc",
        "1e100",
        "922337203685477,5808",
        "-922337203685477,5809",
        "1 000",
        "1,5x",
        "e3",
        "99999999999999999999",
    };
    for (const char* t : refused) {
        Currency v = Raw(77);
        EXPECT_FALSE(TryStrToCurr(QString::fromUtf8(t), v, Pl())) << t;
        EXPECT_EQ(v.Raw(), 77) << t;
    }
}

TEST(CurrencyText, StrToCurrRaisesTheRuntimeMessage)
{
    EXPECT_EQ(S(MessageOf<EConvertError>([&] { StrToCurr(u"1.5", Pl()); })),
              "'1.5' is not a valid floating point value");
    EXPECT_EQ(StrToCurr(u"2,5").Raw(), 25000);
    EXPECT_EQ(StrToCurrDef(u"x", Raw(9)).Raw(), 9);
    EXPECT_EQ(StrToCurrDef(u"1.25", Raw(9), TFormatSettings::Invariant()).Raw(), 12500);
}

TEST(CurrencyText, TextRoundTrips)
{
    // Both limits are included because a parser that built the magnitude in int64_t before
    // applying the sign would lose the smallest value.
    const int64_t raws[] = {0, 1, -1, 12345678, -98765432101, INT64_MAX, INT64_MIN};
    for (int64_t raw : raws) {
        FZ_ROW(raw);
        Currency back;
        ASSERT_TRUE(TryStrToCurr(CurrToStr(Raw(raw), Pl()), back, Pl())) << raw;
        EXPECT_EQ(back.Raw(), raw);
    }
}

} // namespace
