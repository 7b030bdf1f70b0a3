/*
 * Checks rounding to a step and the writing and reading of numbers with chosen separators. Tables
 * fix the single rules, and seeded random values then compare the fast integer paths with a slower
 * reference: the text-based rounding or the runtime's own conversions. Writing and reading are
 * also chained, so that text from one function is fed to the other. The settings variants take
 * decimals and signs from a fake settings object, and the reading one also accepts a null pointer.
 * Most comparisons are exact, on whole texts or on equal extended values.
 */
#include "calc/text/numbertext.h"

#include "platform/runtime/formatsettings.h"

#include "tests/support/fake_settingsobject.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using calc::Extended;

namespace {

// This blank and the middle dot below are the separators of internal number text, which the
// settings functions write and recognise.
constexpr QChar kNbsp(0x00A0);
constexpr QChar kMiddleDot(0x00B7);
// Passed as the thousands sign it means no grouping: none is written, and a blank inside a number
// is then a reading error.
constexpr QChar kNul(0);

// The value is divided by the step, rounded and multiplied back: 1250 by 100 is 12.5, goes to 13
// and gives 1300, while 1249 gives 12.49 and so 1200. Values too large for the fixed form, such as
// 1.5e20, come back unchanged.
TEST(RoundToStep, RoundsHalvesAwayFromZeroToTheStep)
{
    const struct
    {
        const char* name;
        // Cuts toward zero instead of rounding, so -12.9 becomes -12. It works without a step too:
        // 12.9 with step 0 is 12, though step 0 without the cut leaves a value as it is.
        bool truncate;
        Extended value;
        Extended step;
        Extended expected;
    } rows[] = {
        {"2.345 to 0.01", false, 2.345, 0.01L, 2.35L},
        {"-2.345 to 0.01", false, -2.345, 0.01L, -2.35L},
        {"2.344 to 0.01", false, 2.344, 0.01L, 2.34L},
        // The double nearest 2.675 lies below it; its ten-decimal text does not.
        {"2.675 as double to 0.01", false, 2.675, 0.01L, 2.68L},
        {"0.1 + 0.2 to 0.1", false, 0.1 + 0.2, 0.1L, 0.3L},
        {"9.995 carries into the whole part", false, 9.995L, 0.01L, 10.0L},
        {"-0.5 to 1 decimal step 1", false, -0.5L, 1, -1},
        {"0.45 to the step 0.1", false, 0.45L, 0.1L, 0.5L},
        {"1234 to 100", false, 1234, 100, 1200},
        {"1250 to 100", false, 1250, 100, 1300},
        {"-1250 to 100", false, -1250, 100, -1300},
        {"-1249 to 100", false, -1249, 100, -1200},
        {"12.5 to 1", false, 12.5L, 1, 13},
        {"12.9 cut, step 1", true, 12.9L, 1, 12},
        {"-12.9 cut, step 1", true, -12.9L, 1, -12},
        {"12.9 cut, step 0", true, 12.9L, 0, 12},
        {"step 0 leaves the value", false, 12.3456L, 0, 12.3456L},
        {"negative step leaves the value", false, 12.3456L, -1, 12.3456L},
        {"1e15 + 0.3 to 0.01", false, 1e15L + 0.3L, 0.01L, 1000000000000000.3L},
        {"beyond the fixed form", false, 1.5e20L, 0.01L, 1.5e20L},
        {"quotient beyond the fixed form", false, 3e21L, 1000, 3e21L},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.name);
        EXPECT_EQ(calc::RoundToStep(row.truncate, row.value, row.step), row.expected);
    }
}

// These steps are no powers of ten, so the quotient decides: 1.12 by 0.25 is 4.48 and gives 4
// steps or 1.0, 1.125 is exactly 4.5 and gives 5 steps or 1.25. The comparison is exact, so a
// product that misses the nearest extended value of 1.3 by its last bit would fail.
TEST(RoundToStep, OtherStepsBelowOneGiveTheNearestMultiple)
{
    const struct
    {
        Extended value;
        Extended step;
        Extended expected;
    } rows[] = {
        {1.29L, 0.05L, 1.3L},   {1.27L, 0.05L, 1.25L},  {1.275L, 0.05L, 1.3L}, {-1.29L, 0.05L, -1.3L},
        {1.12L, 0.25L, 1.0L},   {1.125L, 0.25L, 1.25L}, {1.4L, 0.5L, 1.5L},    {-0.74L, 0.5L, -0.5L},
        {0.249L, 0.25L, 0.25L}, {2.0L, 0.2L, 2.0L},
    };
    for (const auto& row : rows) {
        FZ_ROW(double(row.value));
        EXPECT_EQ(calc::RoundToStep(false, row.value, row.step), row.expected);
    }
}

TEST(RoundToStep, NeverGivesNegativeZeroNorRaises)
{
    for (Extended value : {-0.001L, -0.0L, -0.004L}) {
        const Extended r = calc::RoundToStep(false, value, 0.01L);
        EXPECT_EQ(r, 0);
        // Needed beside the comparison with 0, because -0.0 equals 0 and would pass it.
        EXPECT_FALSE(std::signbit(r)) << double(value);
    }
    EXPECT_FALSE(std::signbit(calc::RoundToStep(false, -0.4L, 1)));
    EXPECT_FALSE(std::signbit(calc::RoundToStep(true, -0.9L, 0)));
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    // NaN is unequal to itself, so it has to be tested with isnan. Infinity passes through even
    // when cut, and a NaN step leaves the value alone, as a step of 0 does.
    EXPECT_TRUE(std::isnan(calc::RoundToStep(false, nan, 0.01L)));
    EXPECT_EQ(calc::RoundToStep(true, inf, 1), inf);
    EXPECT_EQ(calc::RoundToStep(false, 5, nan), 5);
}

// The integer paths against the text paths: amounts of every size around the
// 18-digit limits, halves at and past the step's decimals, both signs, cut or not.
TEST(RoundToStep, IntegerPathsGiveWhatTheTextsGive)
{
    // Mixes powers of ten down to 1e-18 with steps such as 0.3, 0.7 and 3, so that both kinds of
    // step meet the same values.
    const Extended steps[] = {0.01L, 0.1L,   0.001L, 1,      0.05L, 0.25L,  0.5L,   0.2L,   100,  10,   3,
                              1e-9L, 1e-10L, 1e-11L, 1e-12L, 0.3L,  0.125L, 1e-17L, 1e-18L, 0.7L, 2.5L, 1000};
    std::vector<Extended> values = {0.005L,
                                    -0.005L,
                                    2.345,
                                    -2.345,
                                    2.675,
                                    9.995L,
                                    99999999.995L,
                                    -99999999.995L,
                                    99999999.99999999999L,
                                    9999999.999999999995L,
                                    1e8L,
                                    1e7L - 0.5L,
                                    12345678.49999999999L,
                                    0.49999999999L,
                                    0.499999999949L,
                                    0.00000000005L,
                                    -0.00000000005L,
                                    1e-12L,
                                    -1e-12L,
                                    4.5e-11L,
                                    5e-11L,
                                    123.456789012345L,
                                    1e17L + 0.5L,
                                    3e18L,
                                    1e15L + 0.3L,
                                    1.5e20L,
                                    0.1 + 0.2,
                                    1.0L / 3,
                                    -2.0L / 3,
                                    1e-30L};
    // The fixed seed repeats the same sequence on each run. Adding, removing or reordering calls
    // of the generator changes the values that follow.
    std::mt19937_64 random(38);
    for (int i = 0; i < 4000; ++i) {
        // A decimal of 0 to 12 places with up to 11 whole digits, sometimes ending in a half.
        const int places = int(random() % 13);
        const int wholeDigits = int(random() % 12);
        Extended v = Extended(random() % 1000000000000ULL) / Extended(std::pow(10.0L, places));
        // The remainder keeps the lowest whole digits, and with wholeDigits 0 it leaves just the
        // fraction. In one case of four a 5 is added one place further: with places 2 that is
        // 0.005, so 12.34 becomes 12.345, a half for the step 0.01.
        v = std::fmod(v, std::pow(10.0L, wholeDigits)) + ((random() & 3) == 0 ? 5 / std::pow(10.0L, places + 1) : 0);
        values.push_back((random() & 1) ? -v : v);
    }
    for (Extended step : steps)
        for (Extended value : values)
            for (bool truncate : {false, true}) {
                const Extended byText = calc::RoundToStepByText(truncate, value, step);
                const Extended r = calc::RoundToStep(truncate, value, step);
                // The signs are compared as well, since 0 and -0 are equal. An assertion that
                // stops at the first mismatch keeps a broken path from printing up to some 177,000
                // failures.
                ASSERT_TRUE(r == byText && std::signbit(r) == std::signbit(byText))
                    << double(value) << " step " << double(step) << " cut " << truncate << ": " << double(r)
                    << " against " << double(byText);
            }
}

// Unlike RoundToStep, this works from the value as stored: the double 2.675 lies just below the
// half and is written "2,67", where RoundToStep gives 2.68. A small negative value also keeps its
// sign here, as "-0,00", though -0.0 itself is written without one.
TEST(FormatNumberText, WritesFixedTextWithGroupingDashEndingAndPadding)
{
    const struct
    {
        const char* name;
        // A minimum width, filled with blanks on the left. At most 39 blanks are added, so a width
        // of 60 for "5" gives 40 characters.
        uint8_t width;
        // Below ten the count is fixed and zeros are kept. From ten on it is an upper limit and
        // trailing zeros go, so 2.5 is "2,5" and 2 loses its separator too.
        uint8_t decimals;
        QChar decimal;
        Extended value;
        QChar thousand;
        // Replaces the decimals of a whole value by "-", even when no decimals are asked for. The
        // value before rounding decides: 2.001 with two decimals is "2,00", not "2,-".
        bool dash;
        QString expected;
    } rows[] = {
        {"two decimals", 0, 2, u',', 1234.5L, u' ', false, u"1 234,50"_qs},
        {"dash form of a whole value", 0, 2, u',', 1234, u' ', true, u"1 234,-"_qs},
        {"ten decimals drop trailing zeros", 0, 10, u',', 2.5L, u' ', false, u"2,5"_qs},
        {"ten decimals, whole value, dash", 0, 10, u',', 2, u' ', true, u"2,-"_qs},
        {"ten decimals, whole value", 0, 10, u',', 2, u' ', false, u"2"_qs},
        {"width pads on the left", 12, 2, u',', 1234.5L, u' ', false, u"    1 234,50"_qs},
        {"a fraction keeps its decimals", 0, 2, u',', 2.001L, u' ', true, u"2,00"_qs},
        {"no decimals, dash", 0, 0, u',', 1234, u' ', true, u"1 234,-"_qs},
        {"no decimals rounds", 0, 0, u',', 1234.5L, u' ', false, u"1 235"_qs},
        {"NUL thousands: no grouping", 0, 2, u',', 1234567.891L, kNul, false, u"1234567,89"_qs},
        {"negative", 0, 2, u',', -1234.5L, kNbsp, false, u"-1\u00A0234,50"_qs},
        {"negative whole, dash", 0, 2, u'.', -7, u',', true, u"-7.-"_qs},
        {"negative zero is no negative value", 0, 2, u',', -0.0L, u' ', false, u"0,00"_qs},
        {"a small negative value keeps its sign", 0, 2, u',', -0.001L, u' ', false, u"-0,00"_qs},
        {"0.1 + 0.2 with ten decimals", 0, 10, u',', 0.1 + 0.2, u' ', false, u"0,3"_qs},
        {"0.1 + 0.2 with eighteen decimals", 0, 18, u',', 0.1 + 0.2, u' ', false, u"0,300000000000000044"_qs},
        {"more than eighteen decimals asked", 0, 25, u',', 0.5L, u' ', false, u"0,5"_qs},
        {"1e15 + 0.3 with two decimals", 0, 2, u',', 1e15 + 0.3, u' ', false, u"1 000 000 000 000 000,25"_qs},
        {"2.675 as double", 0, 2, u',', 2.675, u' ', false, u"2,67"_qs},
        {"1.0005 as double, three decimals", 0, 3, u',', 1.0005, u' ', false, u"1,000"_qs},
        {"1.0005 as extended, three decimals", 0, 3, u',', 1.0005L, u' ', false, u"1,001"_qs},
        {"eighteen significant digits", 0, 2, u',', 123456789012345678.9L, kNul, false, u"123456789012345679,00"_qs},
        {"padding stops at 39 blanks", 60, 0, u',', 5, kNul, false, QString(39, u' ') + u"5"_qs},
        {"internal separators", 0, 10, kMiddleDot, 1234.25L, kNbsp, false, u"1\u00A0234\u00B725"_qs},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.name);
        EXPECT_EQ(calc::FormatNumberText(row.width, row.decimals, row.decimal, row.value, row.thousand, row.dash),
                  row.expected);
        // IsNumberText must agree with the writer: it accepts exactly the text expected above for
        // the same arguments.
        EXPECT_TRUE(
            calc::IsNumberText(row.expected, row.width, row.decimals, row.decimal, row.value, row.thousand, row.dash));
        // One character less must be refused, which shows that a matching beginning is not enough.
        EXPECT_FALSE(calc::IsNumberText(row.expected.chopped(1), row.width, row.decimals, row.decimal, row.value,
                                        row.thousand, row.dash));
    }
}

// 1e25 is a whole number and the dash is asked for, but a text with an exponent has no decimals
// that the dash could replace.
TEST(FormatNumberText, ValuesBeyondTheFixedFormGetNoDashEnding)
{
    const QString text = calc::FormatNumberText(0, 2, u',', 1e25L, u' ', true);
    EXPECT_TRUE(text.contains(u'E')) << text.toStdString();
    EXPECT_FALSE(text.endsWith(u'-'));
}

TEST(FormatAmountForSettings, UsesTheSettingsDecimalsAndTheInternalSeparators)
{
    auto settings = core::NewIntf<testsupport::FakeRObjectPolaFormul>();
    // A new settings object has ten decimals: as many as the value needs.
    EXPECT_EQ(calc::FormatAmountForSettings(*settings, 1234.5L), u"1\u00A0234\u00B75"_qs);
    EXPECT_EQ(calc::FormatAmountForSettings(*settings, 1000), u"1\u00A0000"_qs);
    settings->dokladnoscKwot = 2;
    settings->zakanczanieKwotBezDec = true;
    // The dash follows the internal decimal sign and replaces both zeros; the 0.5 below has a
    // fraction and keeps its two decimals.
    EXPECT_EQ(calc::FormatAmountForSettings(*settings, 1000), u"1\u00A0000\u00B7-"_qs);
    EXPECT_EQ(calc::FormatAmountForSettings(*settings, 0.5L), u"0\u00B750"_qs);
}

// A comma is accepted whatever the decimal sign is, but a "." just when it is the decimal sign.
// The ending must be the very last characters, so a blank after it makes the answer false.
TEST(EndsWithDashDecimals, AcceptsTheSeparatorOrAComma)
{
    const struct
    {
        QString text;
        QChar decimal;
        bool expected;
    } rows[] = {
        {u"12,-"_qs, u',', true},  {u"12.-"_qs, u'.', true},   {u"12,-"_qs, u'.', true},
        {u"12.-"_qs, u',', false}, {u"12-"_qs, u',', false},   {u"-"_qs, u',', false},
        {u",-"_qs, u',', true},    {u"12,- "_qs, u',', false}, {u"12,5"_qs, u',', false},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        EXPECT_EQ(calc::EndsWithDashDecimals(row.text, row.decimal), row.expected);
    }
}

// Blanks, tabs and line ends around the number are ignored, and an empty text is 0 without an
// error. A fault gives the value 0 and also clears the dash flag, as "abc,-" shows, while ",-"
// alone counts as 0 with a dash.
TEST(ParseNumberText, ReadsNumbersWithTheGivenSeparators)
{
    const struct
    {
        QString text;
        QChar decimal;
        QChar thousand;
        Extended value;
        int error;
        bool dash;
    } rows[] = {
        {u"1 234,-"_qs, u',', u' ', 1234, 0, true},
        {u"1 234,50"_qs, u',', u' ', 1234.5L, 0, false},
        {u"12,5"_qs, u'.', u' ', 0, 1, false},
        {u""_qs, u',', u' ', 0, 0, false},
        {u"   "_qs, u',', u' ', 0, 0, false},
        {u" 7 "_qs, u',', u' ', 7, 0, false},
        {u"\t-7,25\r\n"_qs, u',', u' ', -7.25L, 0, false},
        {u"1.234,-"_qs, u'.', u' ', 0, 1, false},
        {u"1234,-"_qs, u'.', u' ', 1234, 0, true},
        {u"1e3"_qs, u',', u' ', 1000, 0, false},
        {u"1\u00A0234\u00B75"_qs, kMiddleDot, kNbsp, 1234.5L, 0, false},
        {u"1 234,5"_qs, u',', kNul, 0, 1, false},
        {u"abc"_qs, u',', u' ', 0, 1, false},
        {u"abc,-"_qs, u',', u' ', 0, 1, false},
        {u",-"_qs, u',', u' ', 0, 0, true},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        int error = -1;
        // Starts as the opposite of what is expected, so a call that forgets to set the flag
        // fails.
        bool dash = !row.dash;
        EXPECT_EQ(calc::ParseNumberText(row.text, error, row.decimal, row.thousand, dash), row.value);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(dash, row.dash);
    }
}

// Whole values such as 1e15 go through the dash ending and the others through two decimals; both
// must read back as the value rounded to 0.01.
TEST(ParseNumberText, ReadsBackWhatFormatNumberTextWrote)
{
    for (Extended value : {0.0L, 0.01L, -0.99L, 1234567.89L, -98765432.1L, 1e15L}) {
        FZ_ROW(double(value));
        const QString text = calc::FormatNumberText(0, 2, u',', value, kNbsp, true);
        int error = -1;
        bool dash = false;
        EXPECT_EQ(calc::ParseNumberText(text, error, u',', kNbsp, dash), calc::RoundToStep(false, value, 0.01L));
        EXPECT_EQ(error, 0);
    }
}

TEST(ParseNumberForSettings, ChoosesTheSeparators)
{
    int error = -1;
    bool dash = false;
    // Internal text is read as such whatever the settings say.
    auto settings = core::NewIntf<testsupport::FakeRObjectPolaFormul>();
    settings->znakDziesietny = u"."_qs;
    EXPECT_EQ(calc::ParseNumberForSettings(settings.Get(), u"1\u00B75"_qs, error, dash), 1.5L);
    EXPECT_EQ(error, 0);
    // Internal signs are recognised without a settings object as well, before the defaults come
    // into play.
    EXPECT_EQ(calc::ParseNumberForSettings(nullptr, u"1\u00A0000"_qs, error, dash), 1000);
    EXPECT_EQ(error, 0);

    // The settings' signs, their first characters only.
    settings->znakTysiecy = u"'x"_qs;
    EXPECT_EQ(calc::ParseNumberForSettings(settings.Get(), u"1'234.5"_qs, error, dash), 1234.5L);
    EXPECT_EQ(error, 0);
    // With "." as the decimal sign a comma is no substitute, so the whole text is an error and the
    // value 0.
    EXPECT_EQ(calc::ParseNumberForSettings(settings.Get(), u"1,5"_qs, error, dash), 0);
    EXPECT_EQ(error, 1);
    // An empty thousands sign means none.
    settings->znakTysiecy = u""_qs;
    EXPECT_EQ(calc::ParseNumberForSettings(settings.Get(), u"1 234"_qs, error, dash), 0);
    EXPECT_EQ(error, 1);

    // Without settings: "," and a blank.
    EXPECT_EQ(calc::ParseNumberForSettings(nullptr, u"1 234,-"_qs, error, dash), 1234);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(dash);
}

// Unlike ParseNumberText, a fault keeps the digits read so far: "12a3" gives 12 with error 1. On
// overflow the digit that does not fit is dropped, so 9223372036854775808 gives
// 922337203685477580. The same digits with a minus are the smallest int64 and must be read without
// an error.
TEST(ParseInt64Text, ReadsSignedIntegersAndKeepsThePartBeforeAFault)
{
    const struct
    {
        QString text;
        QChar thousand;
        int64_t value;
        int error;
    } rows[] = {
        {u"1 234"_qs, u' ', 1234, 0},
        {u" -42 "_qs, u' ', -42, 0},
        {u"+7"_qs, kNul, 7, 0},
        {u""_qs, u' ', 0, 0},
        {u"12a3"_qs, u' ', 12, 1},
        {u"-12,5"_qs, u' ', -12, 1},
        {u"abc"_qs, u' ', 0, 1},
        {u"-"_qs, u' ', 0, 1},
        {u"1 234"_qs, kNul, 1, 1},
        {u"9223372036854775807"_qs, kNul, INT64_MAX, 0},
        {u"-9223372036854775808"_qs, kNul, INT64_MIN, 0},
        {u"9223372036854775808"_qs, kNul, 922337203685477580, 1},
        {u"$FF"_qs, kNul, 0, 1},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        int error = -1;
        EXPECT_EQ(calc::ParseInt64Text(row.text, error, row.thousand), row.value);
        EXPECT_EQ(error, row.error);
    }
}

} // namespace

namespace {

// The engine writes and reads short amounts through its own exact integer path; it
// must give what the runtime's general conversions give, digit for digit.
TEST(FormatNumberText, AgreesWithTheRuntimesNumberFormat)
{
    std::mt19937_64 random(39);
    std::uniform_int_distribution<int64_t> whole(-99'999'999'999LL, 99'999'999'999LL);
    // Divides the whole number by a power of ten, so 12345 with scale 3 becomes 12.345 and the
    // decimals end at varying places.
    std::uniform_int_distribution<int> scale(0, 12);
    std::uniform_int_distribution<int> decimalsOf(0, 18);
    std::vector<Extended> values = {0.5L,
                                    1.5L,
                                    2.5L,
                                    0.125L,
                                    0.375L,
                                    1.0005L,
                                    1.0005,
                                    2.675,
                                    0.1 + 0.2,
                                    1e15 + 0.3,
                                    -0.001L,
                                    -0.005L,
                                    0.005L,
                                    1e17L,
                                    999999999999999999.0L,
                                    1e18L,
                                    -1e18L,
                                    1e-20L,
                                    5e-19L,
                                    123456789.123456789L,
                                    9.9999999999999999L};
    for (int i = 0; i < 20000; ++i) {
        const Extended v = Extended(whole(random)) / Extended(std::pow(10.0L, scale(random)));
        values.push_back(v);
        // Adds the nearest double of the same decimal, which may lie on the other side of a
        // rounding half than the extended value.
        values.push_back(Extended(double(v)));
    }
    platform::TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = kNbsp;
    for (Extended v : values) {
        const int decimals = decimalsOf(random);
        const QString ours = calc::FormatNumberText(0, uint8_t(decimals), u',', v, kNbsp, false);
        QString theirs = platform::FloatToStrF(v, platform::TFloatFormat::ffNumber, 18, decimals, fs);
        // The runtime writes the full count of decimals, whereas FormatNumberText drops trailing
        // zeros from ten on, so its text is trimmed alike before comparing. "2,5000000000" becomes
        // "2,5", and for a whole value the bare comma goes as well.
        if (decimals >= 10) {
            // The test for a comma protects the zeros of a whole number when the text has no
            // decimals.
            while (theirs.endsWith(u'0') && theirs.contains(u','))
                theirs.chop(1);
            if (theirs.endsWith(u','))
                theirs.chop(1);
        }
        ASSERT_EQ(ours, theirs) << double(v) << " with " << decimals << " decimals";
    }
}

TEST(ParseNumberText, AgreesWithTheRuntimesReading)
{
    std::mt19937_64 random(3939);
    std::uniform_int_distribution<int> digitOf(0, 9);
    // Up to 22 digits, more than a 64-bit integer can hold, so the long texts go beyond any path
    // that collects the digits in one.
    std::uniform_int_distribution<int> lengthOf(1, 22);
    platform::TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = QChar(0);
    for (int i = 0; i < 20000; ++i) {
        QString text = i % 3 == 0 ? u"-"_qs : QString();
        const int length = lengthOf(random);
        // A point of 0 gives a text that starts with the comma, and a point equal to the length
        // gives none, because the loop ends before reaching it.
        const int point = std::uniform_int_distribution<int>(0, length)(random);
        for (int k = 0; k < length; ++k) {
            if (k == point)
                text += u',';
            text += QChar(u'0' + digitOf(random));
        }
        Extended expected = 0;
        ASSERT_TRUE(platform::TryStrToFloat(text, expected, fs)) << text.toStdString();
        int error = -1;
        bool dash = false;
        const Extended ours = calc::ParseNumberText(text, error, u',', kNbsp, dash);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(ours, expected) << text.toStdString();
        // Catches a lost minus on zero, such as "-0", which the comparison of the values cannot
        // see.
        ASSERT_EQ(std::signbit(ours), std::signbit(expected)) << text.toStdString();
    }
}

} // namespace
