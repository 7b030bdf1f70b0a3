/*
 * Pins down how calc parses and checks two Polish identifiers, PESEL and NIP, mostly through
 * tables of literal inputs and expected results. The text helpers come first, because their idea
 * of a blank and of a digit shows up again in the later rows. PESEL is then covered as a check, as
 * a source of a birth date and as a comparison with a given date. The last two tests set strict
 * NIP validation against a looser classification by shape, which accepts numbers the validator
 * rejects.
 */
#include "calc/checks/peselnip.h"

#include "tests/support/testkit.h"

#include <gtest/gtest.h>

namespace {

using platform::EncodeDate;

TEST(TrimSpaces, TrimsBlanksOnly)
{
    EXPECT_EQ(calc::TrimSpaces(u"  a b  "_qs), u"a b"_qs);
    // Only the plain space counts as a blank: tab and no-break space survive, which is why a PESEL
    // with a leading tab is rejected further down.
    EXPECT_EQ(calc::TrimSpaces(u"\ta\u00A0"_qs), u"\ta\u00A0"_qs);
    EXPECT_EQ(calc::TrimSpaces(u"   "_qs), u""_qs);
    EXPECT_FALSE(calc::ContainsNonDigit(u"0123456789"_qs));
    // Empty text has no offending character, so a false result does not prove that there are
    // digits; length needs its own check.
    EXPECT_FALSE(calc::ContainsNonDigit(u""_qs));
    EXPECT_TRUE(calc::ContainsNonDigit(u"12 3"_qs));
    EXPECT_TRUE(calc::ContainsNonDigit(u"١٢"_qs)); // digits of another script are no digits
}

TEST(Pesel, ChecksTheCheckDigitAfterTrimmingBlanks)
{
    // The check digit uses the weights 1, 3, 7, 9 repeating over the first ten digits. For
    // 4405140135 the sum is 101, so the last digit must be 10 - 1 = 9; ending in 8 fails.
    const struct
    {
        QString text;
        bool valid;
    } rows[] = {
        {u"44051401359"_qs, true},
        {u"44051401358"_qs, false},
        {u" 44051401358 "_qs, false},
        {u" 44051401359 "_qs, true},
        {u"\t44051401359"_qs, false},
        {u"4405140135"_qs, false},
        {u"440514013590"_qs, false},
        {u"4405140135a"_qs, false},
        {u""_qs, false},
        // A right check digit is not enough: the encoded day must exist.
        {u"01001503622"_qs, false}, // month 00
        {u"01131503628"_qs, false}, // month 13
        {u"01931503622"_qs, false}, // month 93 (13 of the 1800s)
        {u"01023103624"_qs, false}, // 31 February
        {u"01022903621"_qs, false}, // 29 February 1901
        {u"00022903624"_qs, false}, // 29 February 1900
        {u"00222903620"_qs, true}, // 29 February 2000
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        EXPECT_EQ(calc::IsValidPesel(row.text), row.valid);
    }
}

TEST(Pesel, TakesTheCenturyFromTheMonthDigits)
{
    // The century is added to the month: 80 for the 1800s, 0 for the 1900s, 20, 40 and 60 for the
    // next three. So 05 82 15 gives month 82 - 80 = 2 and the year 1805. Six digits are enough for
    // a date, with no check digit present.
    const struct
    {
        QString text;
        // 0 stands for "no date", the result for text that is too short, too long, not numeric or
        // names an impossible day.
        platform::TDateTime date;
    } rows[] = {
        {u"02020803623"_qs, EncodeDate(1902, 2, 8)},
        {u"02220803629"_qs, EncodeDate(2002, 2, 8)},
        {u"82020803625"_qs, EncodeDate(1982, 2, 8)},
        {u"05821503626"_qs, EncodeDate(1805, 2, 15)},
        {u"00920103627"_qs, EncodeDate(1800, 12, 1)},
        {u"05411503623"_qs, EncodeDate(2105, 1, 15)},
        {u"05611503629"_qs, EncodeDate(2205, 1, 15)},
        {u"04222903628"_qs, EncodeDate(2004, 2, 29)},
        {u"440514"_qs, EncodeDate(1944, 5, 14)},
        {u" 4405140 "_qs, EncodeDate(1944, 5, 14)},
        {u"01022903621"_qs, 0}, // 29 February 1901
        {u"03133103622"_qs, 0}, // month 13
        {u"44051"_qs, 0},
        {u"440514013590"_qs, 0},
        {u"44a514"_qs, 0},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        EXPECT_EQ(calc::PeselBirthDate(row.text), row.date);
    }
}

TEST(Pesel, MatchesTheDateOnlyWhenValid)
{
    // The added 0.75 is a time of 18:00; only the calendar day takes part in the comparison.
    EXPECT_TRUE(calc::PeselMatchesDate(u"44051401359"_qs, EncodeDate(1944, 5, 14) + 0.75));
    EXPECT_FALSE(calc::PeselMatchesDate(u"44051401359"_qs, EncodeDate(1944, 5, 15)));
    // Nothing to contradict.
    EXPECT_TRUE(calc::PeselMatchesDate(u"44051401358"_qs, EncodeDate(2000, 1, 1)));
    EXPECT_TRUE(calc::PeselMatchesDate(u""_qs, 0));
    // A number with a right check digit but an impossible date is no PESEL: nothing
    // to contradict.
    EXPECT_TRUE(calc::PeselMatchesDate(u"01022903621"_qs, EncodeDate(1901, 3, 1)));
}

TEST(Nip, AcceptsTheDashFormsAndThePrefix)
{
    // The check digit is the weighted sum (6, 5, 7, 2, 3, 4, 5, 6, 7) modulo 11. For 123456321
    // that is 118, remainder 8, so 1234563218 passes. For 100000016 it is 54, remainder 10, which
    // no single digit can match.
    const struct
    {
        QString text;
        bool valid;
    } rows[] = {
        {u"1234563218"_qs, true},
        {u"123-456-32-18"_qs, true},
        {u"123-45-63-218"_qs, true},
        {u"PL1234563218"_qs, true},
        {u"PL123-456-32-18"_qs, true},
        {u"PL123-45-63-218"_qs, true},
        {u"  123-456-32-18 "_qs, true},
        {u"1234563219"_qs, false},
        {u"123-456-32-19"_qs, false},
        {u"12-3456-32-18"_qs, false}, // dashes elsewhere
        {u"1234-563-218-"_qs, false},
        {u"1234563218123"_qs, false}, // thirteen digits
        {u"12345632180"_qs, false},
        {u"123456321"_qs, false},
        {u"123456321x"_qs, false},
        {u"PL12345632180"_qs, false},
        {u"123 456 32 18"_qs, false},
        {u""_qs, false},
        // The remainder 10 is never issued, whatever the last digit.
        {u"1000000160"_qs, false},
        {u"1000000161"_qs, false},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        EXPECT_EQ(calc::IsValidNip(row.text), row.valid);
    }
}

TEST(IdentifierKind, TellsPeselNipAndOtherText)
{
    // Neither shape nor kind looks at check digits or trims blanks. With " 44051401359" the
    // leading blank and the first 4 are taken as the prefix, leaving ten digits, hence kind 2 and
    // not 3.
    const struct
    {
        QString text;
        bool eleven;
        bool nipShape;
        // 0 is empty text, 3 eleven digits, 2 the NIP shape and 1 anything else.
        int kind;
    } rows[] = {
        {u""_qs, false, false, 0},
        {u"12345678901"_qs, true, false, 3}, // not a valid PESEL, still eleven digits
        {u"44051401359"_qs, true, false, 3},
        // Twelve characters: any two in front count as the prefix.
        {u" 44051401359"_qs, false, true, 2},
        {u"123-456-32-18"_qs, false, true, 2},
        {u"1234563218"_qs, false, true, 2},
        {u"1234563219"_qs, false, true, 2}, // the shape only
        {u"PL1234563218"_qs, false, true, 2},
        {u"PL123-456-32-18"_qs, false, true, 2},
        {u"--123-456-32-18"_qs, false, true, 2},
        {u"123-456-3218"_qs, false, false, 1},
        {u"12345-6-32-18"_qs, false, true, 2},
        {u"1234-56-32-1-8"_qs, false, false, 1},
        {u"Jan Kowalski"_qs, false, false, 1},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        EXPECT_EQ(calc::IsElevenDigits(row.text), row.eleven);
        EXPECT_EQ(calc::HasNipShape(row.text), row.nipShape);
        EXPECT_EQ(calc::IdentifierKind(row.text), row.kind);
    }
}

} // namespace
