/*
 * Pins down rounding and the conversion between numbers and text, mostly through tables of inputs
 * with exact expected results. Most calls pass the Polish or invariant settings explicitly. Those
 * without settings read the shared system settings and expect them to be Polish, so the test that
 * changes them resets them. The parsing tests also hold that a refused text leaves the output
 * untouched. The expected limits of Extended, such as 3,64519953188247E-4951, are those of the
 * 80-bit long double.
 */
#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace platform;
using testsupport::MessageOf;

namespace {

// Polish grouping uses the no-break space U+00A0. Joining it in by name keeps it distinguishable
// from an ordinary space in the expected texts.
const std::string kNumNbsp = "\u00A0";

std::string NumStr(const QString& s)
{
    return s.toStdString();
}

QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Built on first use and shared by reference, so a test that needs other values edits a copy.
const TFormatSettings& PlNumbers()
{
    static const TFormatSettings fs = TFormatSettings::Polish();
    return fs;
}

const TFormatSettings& Inv()
{
    static const TFormatSettings fs = TFormatSettings::Invariant();
    return fs;
}

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();

// ---------------------------------------------------------------------------
// Rounding

TEST(NumbersRound, HalvesGoToTheEvenNeighbour)
{
    struct Case
    {
        Extended value;
        int64_t expected;
    };
    // A tie goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. The rows 2.4999999999
    // and 2.5000000001 show that this applies to exact ties and not to values near them. The L
    // suffix matters for 9223372036854775807: as a double it would become 2^63, which no longer
    // fits int64_t.
    const Case cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {-3.5L, -4},
        {2.4999999999L, 2},
        {2.5000000001L, 3},
        {-2.5000000001L, -3},
        {1e18L, 1000000000000000000LL},
        {-9223372036854775808.0L, INT64_MIN},
        {9223372036854775807.0L, INT64_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Round(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(NumbersRound, OutOfRangeAndNaNRaiseMathError)
{
    // The first value is 2^63, one above INT64_MAX, and the second lies 2048 below INT64_MIN. Both
    // must raise and not wrap around or saturate.
    EXPECT_THROW(Round(9223372036854775808.0L), EMathError);
    EXPECT_THROW(Round(-9223372036854777856.0L), EMathError);
    EXPECT_THROW(Round(kNaN), EMathError);
    EXPECT_THROW(Round(kInf), EMathError);
    EXPECT_THROW(Trunc(1e19L), EMathError);
    EXPECT_THROW(Trunc(-kInf), EMathError);
}

TEST(NumbersRound, TruncFracAndIntGoTowardZero)
{
    EXPECT_EQ(Trunc(2.7L), 2);
    EXPECT_EQ(Trunc(-2.7L), -2);
    // The fraction keeps the sign of the value, so Int and Frac add up to it again: -1 and -0.25
    // make -1.25. The fractions here are exact in binary, which allows plain equality.
    EXPECT_EQ(Frac(-1.25L), -0.25L);
    EXPECT_EQ(Frac(3.75L), 0.75L);
    EXPECT_EQ(Int(-1.75L), -1.0L);
    EXPECT_EQ(Int(1.75L), 1.0L);
}

TEST(NumbersMulDiv, RoundsHalvesAwayFromZero)
{
    struct Case
    {
        int32_t a, b, c, expected;
    };
    // Ties move away from zero, unlike in Round: 5 * 1 / 2 is 2.5 and gives 3, and -2.5 gives -3.
    // The product needs more than 32 bits before the division: 100000 * 100000 is 10^10, and
    // dividing by 10 brings it back into range.
    const Case cases[] = {
        {10, 3, 4, 8},
        {-10, 3, 4, -8},
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {-10, -3, 4, 8},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {7, 1, 2, 4},
        {100000, 100000, 10, 1000000000},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, 1, 1, INT32_MIN},
        {1000, 2540, 7200, 353}, // 352.78
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(NumbersMulDiv, ZeroDivisorAndOverflowGiveMinusOne)
{
    // -1 is also an ordinary quotient, so a caller who must tell failure apart has to check the
    // divisor and range beforehand. INT32_MIN * -1 is 2^31, one above INT32_MAX, so it overflows
    // even with a divisor of 1.
    EXPECT_EQ(MulDiv(5, 5, 0), -1);
    EXPECT_EQ(MulDiv(0, 0, 0), -1);
    EXPECT_EQ(MulDiv(INT32_MAX, 2, 1), -1);
    EXPECT_EQ(MulDiv(INT32_MIN, -1, 1), -1);
    EXPECT_EQ(MulDiv(INT32_MIN, 2, 1), -1);
}

// ---------------------------------------------------------------------------
// Integer text

TEST(NumbersIntText, AcceptsTheRuntimeSyntax)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    // Leading spaces, a sign and the hex prefixes $, 0x and x are accepted. Hex digits fill the 32
    // bits as a pattern, so $FFFFFFFF is -1, while decimal text has to fit the signed range. The
    // value counts and not the length, so $000000001 is 1.
    const Case cases[] = {
        {"0", 0},
        {"123", 123},
        {"  123", 123},
        {"-123", -123},
        {"+7", 7},
        {"007", 7},
        {"$FF", 255},
        {"$ff", 255},
        {"0x1A", 26},
        {"0X1a", 26},
        {"x10", 16},
        {"X10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", INT32_MAX},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"$000000001", 1},
    };
    for (const Case& c : cases) {
        // No row expects this value, so an output that was never written cannot pass for a parsed
        // one.
        int32_t v = 12345;
        EXPECT_TRUE(TryStrToInt(Q(c.text), v)) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST(NumbersIntText, RefusesWhatTheRuntimeRefuses)
{
    // Spaces may lead but not follow, and a tab or a no-break space does not count as one. The
    // sign goes before the prefix, so -$10 is good and 0x-1 is not. $100000000 needs 33 bits, and
    // the row with U+0661 and U+0662 shows that digits outside ASCII are refused.
    const char* refused[] = {
        "",  " ",   "2147483648", "-2147483649", "$100000000", "12a", "123 ", "1 2",          "$",   "0x",      "+",
        "-", "1.0", "1,0",        "\t1",         "0x-1",       "--1", "+-1",  "\u0661\u0662", "1e3", "\u00A01",
    };
    for (const char* t : refused) {
        int32_t v = 12345;
        EXPECT_FALSE(TryStrToInt(Q(t), v)) << t;
        EXPECT_EQ(v, 12345) << t;
    }
}

TEST(NumbersIntText, Int64UsesTheFullRange)
{
    int64_t v = 0;
    EXPECT_TRUE(TryStrToInt64(u"9223372036854775807", v));
    EXPECT_EQ(v, INT64_MAX);
    EXPECT_TRUE(TryStrToInt64(u"-9223372036854775808", v));
    EXPECT_EQ(v, INT64_MIN);
    EXPECT_TRUE(TryStrToInt64(u"$FFFFFFFFFFFFFFFF", v));
    EXPECT_EQ(v, -1);
    // 2^32 would turn into 0 if the value passed through 32 bits on the way.
    EXPECT_TRUE(TryStrToInt64(u"4294967296", v));
    EXPECT_EQ(v, 4294967296LL);
    // The decimal limits are exact: one step past either end is refused, as is hex text that needs
    // more than 64 bits.
    EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", v));
    EXPECT_FALSE(TryStrToInt64(u"-9223372036854775809", v));
    EXPECT_FALSE(TryStrToInt64(u"$10000000000000000", v));
    EXPECT_FALSE(TryStrToInt64(u"99999999999999999999999", v));
}

TEST(NumbersIntText, StrToIntRaisesTheRuntimeMessage)
{
    EXPECT_EQ(NumStr(MessageOf<EConvertError>([&] { StrToInt(u"12x"); })), "'12x' is not a valid integer value");
    EXPECT_THROW(StrToInt64(u""), EConvertError);
    EXPECT_EQ(StrToInt(u" -42"), -42);
    EXPECT_EQ(StrToInt64(u"$7FFFFFFFFFFFFFFF"), INT64_MAX);
    // A lone x is a prefix without digits, so the default is returned. In the next call x1 is
    // valid hex for 1, and the default 7 is not used.
    EXPECT_EQ(StrToIntDef(u"x", 7), 7);
    EXPECT_EQ(StrToIntDef(u"x1", 7), 1);
    // The value is one above INT32_MAX, which the 64-bit form accepts without falling back to 7.
    EXPECT_EQ(StrToInt64Def(u"2147483648", 7), 2147483648LL);
}

TEST(NumbersIntText, WritesDecimalAndUpperCaseHex)
{
    EXPECT_EQ(NumStr(IntToStr(0)), "0");
    EXPECT_EQ(NumStr(IntToStr(-1)), "-1");
    EXPECT_EQ(NumStr(IntToStr(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(NumStr(UIntToStr(UINT64_MAX)), "18446744073709551615");

    // The second argument is a minimum width and not a limit: 255 is padded to 00FF, while 0xABC
    // at width 2 keeps its three digits.
    EXPECT_EQ(NumStr(IntToHex(255, 4)), "00FF");
    EXPECT_EQ(NumStr(IntToHex(0xABC, 2)), "ABC");
    EXPECT_EQ(NumStr(IntToHex(0, 0)), "0");
    // The argument type decides how many digits a negative number has: eight for 32 bits and
    // sixteen for 64.
    EXPECT_EQ(NumStr(IntToHex(int32_t(-1), 1)), "FFFFFFFF");
    EXPECT_EQ(NumStr(IntToHex(int64_t(-1), 1)), "FFFFFFFFFFFFFFFF");
    // qint64 is long long, while int64_t is long on some platforms, so both spellings have to
    // reach a 64-bit overload.
    EXPECT_EQ(NumStr(IntToHex(qint64(-2), 1)), "FFFFFFFFFFFFFFFE");
    EXPECT_EQ(NumStr(IntToHex(uint32_t(0xDEADBEEF), 10)), "00DEADBEEF");
}

// ---------------------------------------------------------------------------
// FloatToStr

struct FloatCase
{
    Extended value;
    const char* expected;
};

TEST(NumbersFloatToStr, GeneralFormatWith15Digits)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 gives 0,3. Scientific form begins
    // when the rounded value reaches 1E15, which is why 999999999999999.5 already uses it, and on
    // the small side 0.0001 stays plain while 1e-5 does not. The exponent has neither a plus sign
    // nor padding. The LDBL rows lie outside the normal range of double.
    const FloatCase cases[] = {
        {0.0L, "0"},
        {1.0L, "1"},
        {-1.0L, "-1"},
        {100.0L, "100"},
        {0.1, "0,1"},
        {0.1L, "0,1"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {1.0L / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {123.456, "123,456"},
        {-123.456, "-123,456"},
        {1234567.891, "1234567,891"},
        {0.5, "0,5"},
        {2.5, "2,5"},
        {1e14, "100000000000000"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {999999999999999.5L, "1E15"},
        {123456789012345678.0L, "1,23456789012346E17"},
        {1e100, "1E100"},
        {0.0001, "0,0001"},
        {0.00012345, "0,00012345"},
        {1e-5, "1E-5"},
        {1.5e-5, "1,5E-5"},
        {-1.5e-5, "-1,5E-5"},
        {1.7976931348623157e308, "1,79769313486232E308"},
        {4.9406564584124654e-324, "4,94065645841247E-324"},
        {LDBL_MAX, "1,18973149535723E4932"},
        {LDBL_TRUE_MIN, "3,64519953188247E-4951"},
        {LDBL_MIN, "3,36210314311209E-4932"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(NumStr(FloatToStr(c.value, PlNumbers())), c.expected) << static_cast<double>(c.value);
}

TEST(NumbersFloatToStr, SpecialValuesAndNegativeZero)
{
    EXPECT_EQ(NumStr(FloatToStr(kNaN, PlNumbers())), "NAN");
    // The sign of a NaN is dropped, while infinity and zero keep theirs.
    EXPECT_EQ(NumStr(FloatToStr(-kNaN, PlNumbers())), "NAN");
    EXPECT_EQ(NumStr(FloatToStr(kInf, PlNumbers())), "INF");
    EXPECT_EQ(NumStr(FloatToStr(-kInf, PlNumbers())), "-INF");
    EXPECT_EQ(NumStr(FloatToStr(-0.0L, PlNumbers())), "-0");
}

TEST(NumbersFloatToStr, ExactHalvesAtTheLastDigitGoAwayFromZero)
{
    // 1000000000000005 is exact in binary: the 16th digit is a true half.
    EXPECT_EQ(NumStr(FloatToStr(1000000000000005.0, PlNumbers())), "1,00000000000001E15");
    EXPECT_EQ(NumStr(FloatToStr(-1000000000000005.0, PlNumbers())), "-1,00000000000001E15");
    // The digit before this half is odd, so rounding to even would give the same text. The earlier
    // cases have a zero there and tell the two rules apart: to even they would give 1E15.
    EXPECT_EQ(NumStr(FloatToStr(1000000000000015.0, PlNumbers())), "1,00000000000002E15");
}

TEST(NumbersFloatToStr, RoundsTheExactValueNotAnEarlierRounding)
{
    // Exactly 2.421072493769444999855977...: rounding first to 18 digits would
    // give ...4500 and then ...45; the correctly rounded 15 digits end in 4.
    EXPECT_EQ(NumStr(FloatToStr(2.421072493769445, PlNumbers())), "2,42107249376944");
    EXPECT_EQ(NumStr(FloatToStr(7.123857119660995, PlNumbers())), "7,12385711966099");
    // 1.005 is stored below the half.
    EXPECT_EQ(NumStr(FloatToStrF(1.005, TFloatFormat::ffFixed, 15, 2, PlNumbers())), "1,00");
}

TEST(NumbersFloatToStr, UsesTheSettingsDecimalSeparator)
{
    EXPECT_EQ(NumStr(FloatToStr(1.5, Inv())), "1.5");
    EXPECT_EQ(NumStr(FloatToStr(-1.5e-7, Inv())), "-1.5E-7");
    // The overload without settings reads the shared ones when it is called, so it gives 1#5 now
    // and 1,5 after the reset. Later tests depend on that reset.
    SystemFormatSettings().DecimalSeparator = u'#';
    EXPECT_EQ(NumStr(FloatToStr(1.5)), "1#5");
    ResetSystemFormatSettings();
    EXPECT_EQ(NumStr(FloatToStr(1.5)), "1,5");
}

// ---------------------------------------------------------------------------
// FloatToStrF

struct FormatCase
{
    Extended value;
    TFloatFormat format;
    // Significant digits to keep. In ffFixed and ffNumber a value with more integer digits than
    // this turns scientific, as 1e20 does at precision 15.
    int precision;
    // Decimals for ffFixed, ffNumber and ffCurrency, but the minimum number of exponent digits for
    // ffExponent and ffGeneral: 4 turns an exponent of -300 into E-0300.
    int digits;
    std::string expected;
};

TEST(NumbersFloatToStrF, FormatsAsTheRuntime)
{
    using F = TFloatFormat;
    // Halves go away from zero, so -1234.5 without decimals ends in 235. At most 18 digits are
    // produced: precision 30 still gives 18 digits for a third, and 30 requested decimals give 18.
    // At that depth the source type shows, because 1.0 / 3 is a double and ends in 315, while 1.0L
    // / 3 gives threes to the end. Negative values that round to zero keep their minus, as in
    // -0,00.
    const std::vector<FormatCase> cases = {
        {1234.5, F::ffFixed, 15, 2, "1234,50"},
        {1234.5, F::ffNumber, 15, 2, "1" + kNumNbsp + "234,50"},
        {1234567.891, F::ffNumber, 15, 2, "1" + kNumNbsp + "234" + kNumNbsp + "567,89"},
        {-1234.5, F::ffNumber, 15, 0, "-1" + kNumNbsp + "235"},
        {123.0, F::ffNumber, 15, 1, "123,0"},
        {0.125, F::ffFixed, 15, 2, "0,13"},
        {-0.125, F::ffFixed, 15, 2, "-0,13"},
        {0.375, F::ffFixed, 15, 2, "0,38"},
        {2.5, F::ffFixed, 15, 0, "3"},
        {-2.5, F::ffFixed, 15, 0, "-3"},
        {3.5, F::ffFixed, 15, 0, "4"},
        {0.004, F::ffFixed, 15, 2, "0,00"},
        {0.005, F::ffFixed, 15, 2, "0,01"}, // 0.005000000000000000104...
        {-0.001, F::ffFixed, 15, 2, "-0,00"},
        {0.0, F::ffFixed, 15, 3, "0,000"},
        {123456789012345.0, F::ffFixed, 15, 2, "123456789012345,00"},
        {1e20, F::ffFixed, 15, 2, "1E20"},
        {1e16, F::ffNumber, 15, 0, "1E16"},
        {1234.5, F::ffExponent, 5, 2, "1,2345E+03"},
        {1234.5, F::ffExponent, 4, 2, "1,235E+03"},
        {0.00012, F::ffExponent, 3, 0, "1,20E-4"},
        {0.0, F::ffExponent, 3, 2, "0,00E+00"},
        {-5e-300, F::ffExponent, 2, 4, "-5,0E-0300"},
        {1.0 / 3, F::ffGeneral, 30, 0, "0,333333333333333315"},
        {1.0L / 3, F::ffGeneral, 18, 0, "0,333333333333333333"},
        {1.25, F::ffGeneral, 1, 0, "1,3"},
        {1.5e-5, F::ffGeneral, 15, 2, "1,5E-05"},
        {1234.5, F::ffCurrency, 15, 2, "1" + kNumNbsp + "234,50 zł"},
        {-1234.5, F::ffCurrency, 15, 2, "-1" + kNumNbsp + "234,50 zł"},
        {1234.5, F::ffFixed, 15, 30, "1234,500000000000000000"},
        {0.1, F::ffFixed, 18, 18, "0,100000000000000006"},
        {kInf, F::ffFixed, 15, 2, "INF"},
        {-kInf, F::ffNumber, 15, 2, "-INF"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(NumStr(FloatToStrF(c.value, c.format, c.precision, c.digits, PlNumbers())), c.expected)
            << static_cast<double>(c.value) << " format " << static_cast<int>(c.format);
        // The buffer form writes the same text over what the buffer held.
        TFloatText buffer;
        buffer.append(u"stale", 5);
        FloatToStrF(c.value, c.format, c.precision, c.digits, PlNumbers(), buffer);
        EXPECT_EQ(NumStr(QStringView(buffer.constData(), buffer.size()).toString()), c.expected)
            << static_cast<double>(c.value) << " format " << static_cast<int>(c.format) << " (buffer)";
    }
}

TEST(NumbersFloatToStrF, InvariantSettingsWriteNoGroupingAndTheGenericCurrency)
{
    using F = TFloatFormat;
    // The invariant thousand separator is null, so ffNumber has nothing to put between the groups.
    EXPECT_EQ(NumStr(FloatToStrF(1234.5, F::ffNumber, 15, 2, Inv())), "1234.50");
    EXPECT_EQ(NumStr(FloatToStrF(1234.5, F::ffCurrency, 15, 2, Inv())), "\u00A41234.50");
    // This preset marks a negative amount with parentheses and writes no minus.
    EXPECT_EQ(NumStr(FloatToStrF(-1234.5, F::ffCurrency, 15, 2, Inv())), "(\u00A41234.50)");
}

TEST(NumbersFloatToStrF, CurrencyLayoutsFollowTheSettings)
{
    // A copy is edited because PlNumbers returns one object shared by the tests.
    TFormatSettings fs = PlNumbers();
    fs.CurrencyString = QStringLiteral("PLN");
    fs.CurrencyFormat = 2; // "$ *"
    fs.NegCurrFormat = 15; // "(* $)"
    EXPECT_EQ(NumStr(FloatToStrF(5, TFloatFormat::ffCurrency, 15, 2, fs)), "PLN 5,00");
    EXPECT_EQ(NumStr(FloatToStrF(-5, TFloatFormat::ffCurrency, 15, 2, fs)), "(5,00 PLN)");
}

// ---------------------------------------------------------------------------
// FormatFloat

struct PatternCase
{
    const char* pattern;
    Extended value;
    std::string expected;
};

// The point and comma in a pattern are symbols for the decimal place and for grouping, and the
// characters written come from the settings. So "#,##0.00" turns 1234567.891 into 1 234 567,89
// with Polish ones.
TEST(NumbersFormatFloat, PlaceholdersSeparatorsAndRounding)
{
    // A 0 forces a digit and a # shows one only if it is significant: 42 through "00000" gives
    // 00042, and zero through "#" gives an empty text. In "0.0#0" the last 0 also forces the #
    // before it, so 1.5 becomes 1,500. Integer digits beyond the pattern are kept. After 18 digits
    // zeros fill the remaining places. An empty pattern, 1e20, NaN and infinity come out in the
    // general format.
    const std::vector<PatternCase> cases = {
        {"0.00", 1234.5, "1234,50"},
        {"#,##0.00", 1234567.891, "1" + kNumNbsp + "234" + kNumNbsp + "567,89"},
        {"#,##0.00", -1234.5, "-1" + kNumNbsp + "234,50"},
        {"#,##0", 1000, "1" + kNumNbsp + "000"},
        {"#,##0", 999, "999"},
        {"#,##0", 0, "0"},
        {"0.00", 0.125, "0,13"},
        {"0.00", 0.375, "0,38"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.5, "1"},
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1,5"},
        {"0.##", 1.005, "1"},
        {"#.##", 0.5, ",5"},
        {"#", 0, ""},
        {"0", 0, "0"},
        {"00000", 42, "00042"},
        {"0", 123456, "123456"},
        {".00", 12.5, "12,50"},
        {"0.00", 1e-10, "0,00"},
        {"0.00", -0.001, "-0,00"},
        {"0.0#0", 1.5, "1,500"},
        {"0.000000000000000000000", 0.1, "0,100000000000000006000"},
        {"0", 1e20, "1E20"},
        {"", 1.5, "1,5"},
        {"0.00", kNaN, "NAN"},
        {"0.00", -kInf, "-INF"},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(NumStr(FormatFloat(Q(c.pattern), c.value, PlNumbers())), c.expected)
            << c.pattern << " / " << static_cast<double>(c.value);
}

TEST(NumbersFormatFloat, SectionsForNegativeAndZero)
{
    // Semicolons separate the sections for positive, negative and zero values. A negative section
    // brings its own sign, so -5 gives (5,00); if it is empty, the first section is used with a
    // minus added. With a zero section present, a value that rounds to zero goes there, so -0.001
    // gives "zero". Without one it stays in the negative section and gives (0,00).
    const std::vector<PatternCase> cases = {
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00)", 5, "5,00"},
        {"0.00;(0.00);\"zero\"", 0, "zero"},
        {"0.00;(0.00);\"zero\"", -0.001, "zero"}, // rounds to zero
        {"0.00;(0.00);\"zero\"", 0.001, "zero"},
        {"0.00;(0.00)", -0.001, "(0,00)"},
        {"0.00;;\"zero\"", -5, "-5,00"}, // empty negative section
        {"0.00;-0.00 'minus'", -2, "-2,00 minus"},
        {"0.00;\"a;b\"0", -2, "a;b2"}, // ";" inside quotes is text
        {";0", 5, "5"}, // empty first section: general
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(NumStr(FormatFloat(Q(c.pattern), c.value, PlNumbers())), c.expected)
            << c.pattern << " / " << static_cast<double>(c.value);
}

TEST(NumbersFormatFloat, ScientificAndLiteralText)
{
    // The places before the point set the integer digits of the mantissa, so "00.0E+0" turns 12345
    // into 12,3E+3. E+ writes the sign of the exponent in both directions and E- just a minus, and
    // the zeros after it give the minimum number of exponent digits. An E without a sign after it
    // is plain text, as are quoted parts.
    const std::vector<PatternCase> cases = {
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.00E-00", 12345, "1,23E04"},
        {"0.00E+00", 0.00012345, "1,23E-04"},
        {"0.00E-00", 0.00012345, "1,23E-04"},
        {"0.00e+00", 12345, "1,23e+04"},
        {"0.###E+0", 1500, "1,5E+3"},
        {"0.00E+0000", -12345, "-1,23E+0004"},
        {"00.0E+0", 12345, "12,3E+3"},
        {"0.00E+00", 0, "0,00E+00"},
        {"\"Kwota: \"0.00\" zł\"", 5, "Kwota: 5,00 zł"},
        {"0.00 zł", 5, "5,00 zł"},
        {"'#'0", 5, "#5"},
        {"0.00 E", 5, "5,00 E"},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(NumStr(FormatFloat(Q(c.pattern), c.value, PlNumbers())), c.expected)
            << c.pattern << " / " << static_cast<double>(c.value);
}

TEST(NumbersFormatFloat, InvariantSettings)
{
    // The comma in the pattern asks for grouping, but a null separator leaves nothing to insert.
    EXPECT_EQ(NumStr(FormatFloat(u"#,##0.00", 1234.5, Inv())), "1234.50");
    EXPECT_EQ(NumStr(FormatFloat(u"0.###", 2.0 / 3, Inv())), "0.667");
    EXPECT_EQ(NumStr(FormatFloat(u"0.00", 1234.5)), "1234,50"); // system settings are Polish
}

// ---------------------------------------------------------------------------
// TryStrToFloat

TEST(NumbersStrToFloat, AcceptsTheRuntimeSyntax)
{
    struct Case
    {
        const char* text;
        Extended expected;
    };
    // Unlike integer text, spaces may stand on both sides, and the digits may be missing on one
    // side of the separator. A value too small for Extended is no error: 1e-5000 reads as 0. A
    // zero stays zero whatever its exponent. The row of threes must round to the very value that
    // 1.0L / 3 has.
    const Case cases[] = {
        {"1,5", 1.5L},
        {" 1,5 ", 1.5L},
        {"-1,5", -1.5L},
        {"+2", 2.0L},
        {"1E3", 1000.0L},
        {"1,5e-3", 0.0015L},
        {",5", 0.5L},
        {"5,", 5.0L},
        {"1e+2", 100.0L},
        {"0", 0.0L},
        {"00012", 12.0L},
        {"0,1", 0.1L},
        {"123456789012345678", 123456789012345678.0L},
        {"1e-5000", 0.0L},
        {"0e99999999999", 0.0L},
        {"0,33333333333333333333333333", 1.0L / 3},
    };
    for (const Case& c : cases) {
        Extended v = 99;
        EXPECT_TRUE(TryStrToFloat(Q(c.text), v, PlNumbers())) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
    Extended v = 99;
    ASSERT_TRUE(TryStrToFloat(u"-0", v, PlNumbers()));
    // Equality cannot show the sign here, because -0.0 compares equal to 0.0.
    EXPECT_TRUE(std::signbit(v));
}

TEST(NumbersStrToFloat, RefusesWhatTheRuntimeRefuses)
{
    // The separator comes from the settings, so 1.5 is refused under Polish ones, and grouped
    // digits are refused even with the correct U+00A0. 1e5000 is beyond the range of Extended and
    // fails, although a value that is too small reads as zero. INF and NAN fail as well, so the
    // texts that FloatToStr writes for those values cannot be read back.
    const char* refused[] = {
        "",    "   ",  "1.5", "1 000", "1\u00A0000", "abc", "1,5x",   "1e",      "e5",  ",",   "-",    "+",
        "--1", "1,5,", "\t1", "1,2,3", "INF",        "NAN", "1e5000", "-1e5000", "1e+", "1 5", "0x10", "$10",
    };
    for (const char* t : refused) {
        // No refused text may change this value, so a default stored in the output before the call
        // survives.
        Extended v = 99;
        EXPECT_FALSE(TryStrToFloat(Q(t), v, PlNumbers())) << t;
        EXPECT_EQ(v, 99) << t;
    }
}

TEST(NumbersStrToFloat, InvariantSettingsUseThePoint)
{
    double d = 0;
    EXPECT_TRUE(TryStrToFloat(u"1.25", d, Inv()));
    EXPECT_EQ(d, 1.25);
    EXPECT_FALSE(TryStrToFloat(u"1,25", d, Inv()));
    EXPECT_TRUE(TryStrToFloat(u"1,25", d)); // system settings are Polish
    EXPECT_EQ(d, 1.25);
}

TEST(NumbersStrToFloat, DoubleFormChecksTheDoubleRange)
{
    double d = 7;
    EXPECT_TRUE(TryStrToFloat(u"1e308", d, PlNumbers()));
    EXPECT_EQ(d, 1e308);
    // The largest double is about 1.8E308, so this text fails by its range and not by its syntax.
    // On the small side 1e-400 succeeds and gives zero.
    EXPECT_FALSE(TryStrToFloat(u"1e309", d, PlNumbers()));
    EXPECT_TRUE(TryStrToFloat(u"1e-400", d, PlNumbers()));
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(TryStrToFloat(u"0,1", d, PlNumbers()));
    EXPECT_EQ(d, 0.1);
    Extended e = 0;
    EXPECT_TRUE(TryStrToFloat(u"1e309", e, PlNumbers())); // fits extended
    // 2^53 + 1 is a tie for double (to even) but exact in extended.
    EXPECT_TRUE(TryStrToFloat(u"9007199254740993", d, PlNumbers()));
    EXPECT_EQ(d, 9007199254740992.0);
    EXPECT_TRUE(TryStrToFloat(u"9007199254740993", e, PlNumbers()));
    EXPECT_EQ(e, 9007199254740993.0L);
    // The digits are all zeros, so the large exponent cannot overflow, and the minus survives as a
    // negative zero.
    EXPECT_TRUE(TryStrToFloat(u"-0,000e999999", d, PlNumbers()));
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(std::signbit(d));
}

TEST(NumbersStrToFloat, DoubleFormRoundsOnceNotThroughExtended)
{
    // 1 + 2^-53 + 2^-70: just above the midpoint between 1 and the next double.
    // Rounding to extended first lands exactly on the midpoint, which then goes
    // to the even neighbour 1; read directly it is the next double.
    const QString text = QStringLiteral("1,0000000000000001110231494954629083427022351315827108919620513916015625");
    double d = 0;
    ASSERT_TRUE(TryStrToFloat(text, d, PlNumbers()));
    // The double next to 1 is 1 + 2^-52, twice as far from 1 as the midpoint at 2^-53.
    EXPECT_EQ(d, std::nextafter(1.0, 2.0));
    Extended e = 0;
    ASSERT_TRUE(TryStrToFloat(text, e, PlNumbers()));
    EXPECT_EQ(static_cast<double>(e), 1.0); // the doubly rounded value differs
}

TEST(NumbersStrToFloat, StrToFloatRaisesTheRuntimeMessage)
{
    EXPECT_EQ(NumStr(MessageOf<EConvertError>([&] { StrToFloat(u"1.5", PlNumbers()); })),
              "'1.5' is not a valid floating point value");
    // Without explicit settings the comma is accepted only while the system settings are Polish.
    EXPECT_EQ(StrToFloat(u"2,5"), 2.5L);
    EXPECT_EQ(StrToFloatDef(u"x", 3.25L), 3.25L);
    // With the invariant point the text is valid, so the default of 3.25 is not used.
    EXPECT_EQ(StrToFloatDef(u"1.5", 3.25L, Inv()), 1.5L);
}

TEST(NumbersStrToFloat, TextRoundTripsThroughFloatToStr)
{
    // These values have at most 15 significant digits, which is what FloatToStr writes. A double
    // such as 1.0 / 3 needs more and would not come back equal.
    const double values[] = {0.1, 1234.56, -987654.321, 1e-5, 1.5e300, 123456789.125, 0.3};
    for (double v : values) {
        FZ_ROW(v);
        Extended back = 0;
        ASSERT_TRUE(TryStrToFloat(FloatToStr(v, PlNumbers()), back, PlNumbers())) << v;
        // The Extended read from "0,1" lies closer to the decimal value than the double 0.1 does,
        // so the two match only after narrowing.
        EXPECT_EQ(static_cast<double>(back), v);
    }
}

} // namespace
