/*
 * Checks the number helpers in three groups. The first finds numbers inside free text and
 * replaces, removes or regroups their separators, also moving a caret along with the edited text.
 * The second rounds floating-point and currency values to a power of ten. The third expands page
 * lists such as "1,3,5..7" into numbers and writes numbers back as such lists. Small helpers turn
 * results into strings, so that a failed case prints readably.
 */
#include "core/text/numberutils.h"

#include "core/text/textutils.h"
#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace core;
using platform::Currency;
using testsupport::MessageOf;

namespace {

const QChar kNbsp(0x00A0);
const QChar kMiddleDot(0x00B7);

std::string NumStr(const QString& s)
{
    return s.toStdString();
}

// Writes the runs as one string, "[N:...]" for a number and "[T:...]" for plain text, so a case
// compares cuts, kinds and blanks together.
std::string Words(const TExtractFloatsWordsArray& words)
{
    std::string out;
    for (const TExtractFloatsWord& w : words) {
        out += w.IsNumber ? "[N:" : "[T:";
        out += w.Text.toStdString();
        out += ']';
    }
    return out;
}

// ---------------------------------------------------------------------------
// Numbers inside text

TEST(NumbersInTextTest, CutsTextIntoNumberAndPlainRuns)
{
    struct Case
    {
        QString text;
        QChar dec;
        QChar th;
        std::string words;
    };
    // With a blank as the thousands separator, the blanks around "1 234,50" belong to the number,
    // and the words beside it come out without them. In "a, b 12" the comma starts a new run, but
    // no digit follows before "b", so that run becomes plain text.
    const Case cases[] = {
        {u"Kwota 1 234,50 zł"_qs, u',', u' ', "[T:Kwota][N: 1 234,50 ][T:zł]"},
        {u"12"_qs, u',', u' ', "[N:12]"},
        {u"x12y"_qs, u',', u' ', "[T:x][N:12][T:y]"},
        // The decimal separator twice in a row: no number, joined to the plain run after it.
        {u"1..5 stron 7"_qs, u'.', u',', "[T:1..5 stron ][N:7]"},
        {u"x1,,2"_qs, u',', u' ', "[T:x][T:1,,2]"},
        // Separators without a digit are no number.
        {u"a, b 12"_qs, u',', u' ', "[T:a][T:, b][N: 12]"},
        {u"..."_qs, u'.', u' ', "[T:...]"},
        {QString(), u',', u' ', ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(ExtractFloatsWords(c.text, c.dec, c.th)), c.words) << NumStr(c.text);
}

TEST(NumbersInTextTest, ReplacesSeparatorsInsideNumbers)
{
    struct Case
    {
        QString text;
        QChar oldDec, oldTh, newDec, newTh;
        QString expected;
    };
    // A null new separator deletes the old one, so "12,5" becomes "125". Text that holds no number
    // keeps its separators, as "a, b" shows.
    const Case cases[] = {
        {u"1 234,50"_qs, u',', u' ', u'.', QChar(), u"1234.50"_qs},
        // A blank that is a separator belongs to the number next to it.
        {u"Kwota 1 234,50 zł"_qs, u',', u' ', u'.', QChar(), u"Kwota1234.50zł"_qs},
        {u"1\u00A0234\u00B75"_qs, kMiddleDot, kNbsp, u',', u' ', u"1 234,5"_qs},
        // Both replaced at once, so swapped separators do not collide.
        {u"1.234,5 i 2.000"_qs, u',', u'.', u'.', u',', u"1,234.5 i 2,000"_qs},
        {u"12,5"_qs, u',', u' ', QChar(), u' ', u"125"_qs},
        {u"   "_qs, u',', u' ', u'.', QChar(), u"   "_qs},
        {QString(), u',', u' ', u'.', QChar(), QString()},
        {u"a, b"_qs, u',', u' ', u'.', QChar(), u"a, b"_qs},
        {u"1..5"_qs, u'.', u' ', u',', QChar(), u"1..5"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceNumberSeparators(c.text, c.oldDec, c.oldTh, c.newDec, c.newTh), c.expected) << NumStr(c.text);
}

TEST(NumbersInTextTest, GroupsIntegerDigits)
{
    struct Case
    {
        QString text;
        QChar th;
        QString expected;
    };
    // The old thousands separators are removed and new ones counted from the right of the integer
    // part: "1 2 3 4" becomes 1234 and then "1 234". A text of separators alone comes back empty,
    // unlike in ReplaceNumberSeparators.
    const Case cases[] = {
        {u"1234567,891"_qs, u' ', u"1 234 567,891"_qs},
        {u"1234,5678"_qs, u' ', u"1 234,5678"_qs}, // decimals stay as they are
        {u"123"_qs, u' ', u"123"_qs},
        {u"1 2 3 4"_qs, u' ', u"1 234"_qs}, // old separators are dropped and placed anew
        {u"-1234"_qs, u' ', u"-1 234"_qs},
        {u"Razem: 1234,5 i 98765"_qs, kNbsp, u"Razem: 1\u00A0234,5 i 98\u00A0765"_qs},
        {u",1234"_qs, u' ', u",1234"_qs},
        {u"a b c"_qs, u' ', u"a b c"_qs},
        {u"1..5"_qs, u' ', u"1..5"_qs},
        {u"  "_qs, u' ', QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumbersInText(c.text, u',', c.th), c.expected) << NumStr(c.text);
}

TEST(NumbersInTextTest, CaretFollowsItsCharacter)
{
    struct Case
    {
        QString text;
        bool group;
        int caret;
        QString expected;
        int newCaret;
    };
    // Caret positions count from 1, and one past the last character is the end. In "1234 - 5678"
    // position 9 is the "6"; two blanks go and two are put in, so the "6" is again at 9. Positions
    // 0 and -1 are left alone. When the text becomes empty, the caret goes to 1.
    const Case cases[] = {
        {u"1234"_qs, true, 5, u"1 234"_qs, 6}, // at the end
        {u"1234"_qs, true, 3, u"1 234"_qs, 4}, // on the "3"
        {u"1234"_qs, true, 1, u"1 234"_qs, 1},
        {u"12 34"_qs, true, 3, u"1 234"_qs, 4}, // a removed separator: where it stood
        {u"ab-1234"_qs, true, 2, u"ab-1 234"_qs, 2},
        {u"1234 - 5678"_qs, true, 9, u"1 234-5 678"_qs, 9}, // blanks that are separators go
        {u"1 234"_qs, false, 6, u"1234"_qs, 5},
        {u"1 234"_qs, false, 3, u"1234"_qs, 2},
        {u"1234"_qs, true, -1, u"1 234"_qs, -1}, // no caret
        {u"1234"_qs, true, 0, u"1 234"_qs, 0},
        {u"1234"_qs, true, 9, u"1 234"_qs, 10}, // past the end: by the change in length
        {u"   "_qs, true, 3, QString(), 1},
    };
    for (const Case& c : cases) {
        // The caret is passed by reference and changed in place, so each case works on a copy.
        int caret = c.caret;
        EXPECT_EQ(FormatNumbersInTextEx(c.text, u',', u' ', c.group, caret), c.expected) << NumStr(c.text);
        EXPECT_EQ(caret, c.newCaret) << NumStr(c.text) << " caret " << c.caret;
    }
}

TEST(NumbersInTextTest, SeparatorsBetweenDigits)
{
    // Both characters are removed here, but "." does not occur in this text, so only the blank
    // goes. A null character switches that separator off.
    EXPECT_EQ(RemoveDigitSeparators(u"1 234,50"_qs, u' ', u'.'), u"1234,50"_qs);
    EXPECT_EQ(RemoveDigitSeparators(u"1 234,50"_qs, u' ', u','), u"123450"_qs);
    EXPECT_EQ(RemoveDigitSeparators(u"1  234"_qs, u' ', QChar()), u"1  234"_qs); // a run of two stays
    EXPECT_EQ(RemoveDigitSeparators(u" 1"_qs, u' ', QChar()), u"1"_qs); // alone at the start too
    EXPECT_EQ(RemoveDigitSeparators(u"a b"_qs, u' ', QChar()), u"a b"_qs);
    EXPECT_EQ(RemoveDigitSeparators(u"1,2"_qs, QChar(), QChar()), u"1,2"_qs);

    EXPECT_EQ(ReplaceDateSeparator(u"05.03.2024"_qs, u'.', u'-'), u"05-03-2024"_qs);
    // All or nothing: with a doubled separator, or a foreign character such as the "r" below, the
    // text comes back unchanged.
    EXPECT_EQ(ReplaceDateSeparator(u".05..03"_qs, u'.', u'-'), u".05..03"_qs);
    EXPECT_EQ(ReplaceDateSeparator(u"05.03.2024 r"_qs, u'.', u'-'), u"05.03.2024 r"_qs);
    EXPECT_EQ(ReplaceDateSeparator(QString(), u'.', u'-'), QString());

    // The character goes only when it stands alone with a digit on both sides, so the blanks
    // around "zł" stay. Unlike RemoveDigitSeparators, this keeps a blank at the start.
    EXPECT_EQ(RemoveCharBetweenDigits(u"1 234 zł 5 6"_qs, u' '), u"1234 zł 56"_qs);
    EXPECT_EQ(RemoveCharBetweenDigits(u" 1 "_qs, u' '), u" 1 "_qs);
    EXPECT_EQ(RemoveCharBetweenDigits(u"1  2"_qs, u' '), u"1  2"_qs);

    const TCharSet dateSeps(u"./");
    EXPECT_EQ(ReplaceSeparatorsBetweenDigits(u"05.03/2024"_qs, dateSeps, u'-'), u"05-03-2024"_qs);
    // The leading "/" has no digit before it and stays, yet the "." further on is still replaced.
    // A foreign character, as in the next case, leaves the whole text alone.
    EXPECT_EQ(ReplaceSeparatorsBetweenDigits(u"/05.03"_qs, dateSeps, u'-'), u"/05-03"_qs);
    EXPECT_EQ(ReplaceSeparatorsBetweenDigits(u"05.03.2024r"_qs, dateSeps, u'-'), u"05.03.2024r"_qs);
}

TEST(NumbersInTextTest, LastDigit)
{
    EXPECT_EQ(LastDigit(1234), 4);
    // The sign is kept, as with the % operator. The smallest int64 has no positive counterpart, so
    // its last digit cannot be found by negating it first.
    EXPECT_EQ(LastDigit(-17), -7);
    EXPECT_EQ(LastDigit(0), 0);
    EXPECT_EQ(LastDigit(INT64_MIN), -8);
}

// ---------------------------------------------------------------------------
// Rounding

TEST(RoundingTest, FloatForms)
{
    enum Kind { Round, Trunc, Up };
    struct Case
    {
        Kind kind;
        double value;
        int exponent;
        double expected;
    };
    // The exponent names the unit as a power of ten: -2 is hundredths, 2 is hundreds. Round takes
    // halves away from zero, so 150 gives 200 and -150 gives -200; 2.125 is exact in binary and
    // thus a true half. Trunc goes towards zero and Up away from it, but Up ignores a tiny
    // remainder: 2.0000000001 stays 2.
    const Case cases[] = {
        {Round, 2.125, -2, 2.13},
        {Round, -2.125, -2, -2.13},
        {Round, 150, 2, 200},
        {Round, -150, 2, -200},
        {Round, 149.99, 2, 100},
        {Round, 2.5, 0, 3},
        {Round, -2.5, 0, -3},
        {Round, 2.4999, 0, 2},
        {Round, 123.456, -1, 123.5},
        {Round, 0, -2, 0},
        // 1.005 as a double lies below the half: the float form rounds it down.
        {Round, 1.005, -2, 1.0},
        {Trunc, 2.129, -2, 2.12},
        {Trunc, -2.129, -2, -2.12},
        {Trunc, 199, 2, 100},
        {Trunc, -199, 2, -100},
        {Up, 2.0000000001, 0, 2},
        {Up, 2.01, 0, 3},
        {Up, -2.01, 0, -3},
        {Up, 2.001, -2, 2.01},
        {Up, 100, 2, 100},
        {Up, 101, 2, 200},
    };
    for (const Case& c : cases) {
        const auto e = int8_t(c.exponent);
        const platform::Extended r = c.kind == Round ? RoundFloat(c.value, e)
            : c.kind == Trunc                        ? TruncFloat(c.value, e)
                                                     : RoundUpFloat(c.value, e);
        EXPECT_DOUBLE_EQ(double(r), c.expected) << c.kind << " " << c.value << " e" << c.exponent;
    }
    // NaN is not equal to itself, so it needs a check of its own.
    EXPECT_TRUE(std::isnan(double(RoundFloat(NAN, -2))));
}

TEST(RoundingTest, CurrencyFormsAreExact)
{
    enum Kind { Round, Trunc, Up };
    struct Case
    {
        Kind kind;
        int64_t raw;
        int exponent;
        int64_t expected;
    };
    // Raw values count ten-thousandths, so exponent -2 means a unit of 100. 10050 is 100.5 units,
    // a half, and becomes 101 units = 10100. With exponent 6 the unit is 10000000000: a remainder
    // of 1 is 1e-10 of it and is dropped, while 10 is exactly 1e-9 and counts. At exponent 127 the
    // unit exceeds any currency value, and the result is 0, even for Up.
    const Case cases[] = {
        {Round, 10050, -2, 10100}, // 1.0050 -> 1.01
        {Round, 2850, -2, 2900}, // 0.2850 -> 0.29
        {Round, -10050, -2, -10100}, // -1.0050 -> -1.01
        {Round, 10049, -2, 10000},
        {Round, 21250, -2, 21300},
        {Round, 1500000, 2, 2000000}, // 150 -> 200
        {Round, 1499999, 2, 1000000},
        {Round, 12345, -4, 12345}, // the unit of the currency itself
        {Round, 12345, -6, 12345}, // finer units change nothing
        {Round, 12345, 127, 0},
        {Trunc, 10099, -2, 10000},
        {Trunc, -10099, -2, -10000},
        {Trunc, -19999999, 3, -10000000},
        {Up, 10001, -2, 10100},
        {Up, -10001, -2, -10100},
        {Up, 10000, -2, 10000},
        // A remainder below 1e-9 of the unit counts as none.
        {Up, 10000000001, 6, 10000000000},
        {Up, 10000000010, 6, 20000000000},
        {Up, 1, 127, 0},
    };
    for (const Case& c : cases) {
        const Currency v = Currency::FromRaw(c.raw);
        const auto e = int8_t(c.exponent);
        const Currency r = c.kind == Round ? RoundCurrency(v, e)
            : c.kind == Trunc              ? TruncCurrency(v, e)
                                           : RoundUpCurrency(v, e);
        EXPECT_EQ(r.Raw(), c.expected) << c.kind << " " << c.raw << " e" << c.exponent;
    }
    // Results beyond the currency range.
    EXPECT_EQ(RoundCurrency(platform::MaxCurrency, 14).Raw(), 9000000000000000000LL);
    // The raw int64 ends near 9.22e18 and the unit is 1e18 here, so rounding gives 9 units, which
    // fit, while rounding up needs 10. With exponent 15 the unit itself no longer fits: rounding
    // to one unit raises, but truncating gives 0.
    EXPECT_THROW(RoundUpCurrency(platform::MaxCurrency, 14), platform::EMathError);
    EXPECT_THROW(RoundCurrency(platform::MaxCurrency, 15), platform::EMathError);
    EXPECT_THROW(RoundCurrency(platform::MinCurrency, 15), platform::EMathError);
    EXPECT_EQ(TruncCurrency(platform::MinCurrency, 15).Raw(), 0);
}

TEST(RoundingTest, RoundingExponent)
{
    struct Case
    {
        int maxDecimals;
        double unit;
        int expected;
    };
    // The result is the power of ten for the rounding unit, never finer than maxDecimals allows:
    // 0.001 with 2 decimals gives -2. Units between powers move away from 1, so 50 gives 2 and 0.5
    // gives -1. A unit of 0, or a negative one as below, gives the finest step.
    const Case cases[] = {
        {2, 0, -2},    {2, 1, 0},      {2, 100, 2},    {2, 1000, 3},  {2, 50, 2},    {2, 0.5, -1},
        {2, 0.01, -2}, {4, 0.001, -3}, {2, 0.001, -2}, {6, 1e-6, -6}, {8, 1e-6, -6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundingExponent(c.maxDecimals, c.unit), c.expected) << c.maxDecimals << " " << c.unit;
    // 127 is the largest int8_t, the type of the rounding functions' exponent; RoundCurrency gives
    // 0 for it above.
    EXPECT_EQ(RoundingExponent(2, INFINITY), 127);
    EXPECT_EQ(RoundingExponent(3, -5), -3);
}

// ---------------------------------------------------------------------------
// Page ranges

std::string Numbers(const std::vector<int32_t>& v)
{
    std::string out;
    for (int32_t n : v) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(n);
    }
    return out;
}

TEST(NumberRangesTest, ParsesLists)
{
    struct Case
    {
        QString text;
        std::string numbers;
    };
    // A range runs from the number before it, which is already in the list, to the next one, up or
    // down. The starting point before any number is -1, so "..3" adds 0 to 3. In "1..3..5" the
    // second range goes on from 3. An "x" works like "..", and an open end as in "5.." adds
    // nothing.
    const Case cases[] = {
        {u"1,3,5..7"_qs, "1 3 5 6 7"},
        {u"7..5"_qs, "7 6 5"},
        {u" 1 , 2 .. 4 "_qs, "1 2 3 4"},
        {u"..3"_qs, "0 1 2 3"}, // from -1, exclusive
        {u"5.."_qs, "5"},
        {u"1..3..5"_qs, "1 2 3 4 5"},
        {u"1x3"_qs, "1 2 3"},
        {u"3..3"_qs, "3"},
        {u"-3..-1"_qs, "-3 -2 -1"},
        {u"+5,-2"_qs, "5 -2"},
        {u"1-3"_qs, "13"}, // other characters are skipped inside a number
        {u"S1,(2)"_qs, "1 2"},
        {u"1,,2,"_qs, "1 2"},
        {u"1...3"_qs, "1 2 3"},
        {QString(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Numbers(ParseNumberRanges(c.text)), c.numbers) << NumStr(c.text);
}

TEST(NumberRangesTest, RaisesConversionErrors)
{
    // A sign without digits and a number beyond 32 bits both raise.
    for (const QString& text : {u"-"_qs, u"1,+"_qs, u"99999999999"_qs})
        EXPECT_THROW(ParseNumberRanges(text), platform::EConvertError) << NumStr(text);
    // The message names only the piece that failed, not the whole list.
    EXPECT_EQ(MessageOf<platform::EConvertError>([&] { ParseNumberRanges(u"1,-"_qs); }),
              u"'-' is not a valid integer value"_qs);
}

TEST(NumberRangesTest, LimitsTheExpansion)
{
    // Without a limit this would allocate two billion numbers.
    EXPECT_THROW(ParseNumberRanges(u"1..2000000000"_qs), platform::EConvertError);
    // This range holds 2^32 numbers, a count that would wrap to 0 in 32 bits and slip past the
    // limit.
    EXPECT_THROW(ParseNumberRanges(u"-2147483648..2147483647"_qs), platform::EConvertError);
    // The limit itself is allowed; one number more, as in "0..100000", raises.
    EXPECT_EQ(ParseNumberRanges(u"1..100000"_qs).size(), size_t(DefaultMaxRangeNumbers));
    EXPECT_THROW(ParseNumberRanges(u"0..100000"_qs), platform::EConvertError);
    EXPECT_EQ(Numbers(ParseNumberRanges(u"1..5"_qs, 5)), "1 2 3 4 5");
    EXPECT_THROW(ParseNumberRanges(u"1..6"_qs, 5), platform::EConvertError);
    EXPECT_THROW(ParseNumberRanges(u"1,2,3,4,5,6"_qs, 5), platform::EConvertError);
    // The limit applies to the whole list: each range adds three numbers, and six exceed five.
    EXPECT_THROW(ParseNumberRanges(u"1..3,5..7"_qs, 5), platform::EConvertError);
}

TEST(NumberRangesTest, WritesRuns)
{
    struct Case
    {
        std::vector<int32_t> numbers;
        QString text;
    };
    // Three or more neighbours in one direction become a range, while two stay as a list. A number
    // belongs to one run only, so in 5, 4, 3, 4, 5, 6 the 3 ends the first range and the next
    // starts at 4. INT_MAX and INT_MIN are not neighbours, although adding 1 with wraparound would
    // make them look so.
    const Case cases[] = {
        {{1, 2, 3, 5, 6}, u"1..3,5,6"_qs},
        {{7, 6, 5}, u"7..5"_qs},
        {{1, 2}, u"1,2"_qs},
        {{1, 2, 3, 2, 1}, u"1..3,2,1"_qs},
        {{5, 4, 3, 4, 5, 6}, u"5..3,4..6"_qs},
        {{-1, 0, 1}, u"-1..1"_qs},
        {{4}, u"4"_qs},
        {{}, QString()},
        {{INT_MAX - 1, INT_MAX, INT_MIN}, u"2147483646,2147483647,-2147483648"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumbersToRanges(c.numbers), c.text) << Numbers(c.numbers);
        // The text reads back as the same numbers.
        EXPECT_EQ(ParseNumberRanges(NumbersToRanges(c.numbers)), c.numbers) << Numbers(c.numbers);
    }
}

} // namespace
