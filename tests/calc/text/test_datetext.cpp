/*
 * Checks how dates are written and read when just some of their parts are shown. A set of part
 * flags first reduces a format, the reduced format writes the date, and reading takes the full
 * format together with the same flags. The settings variants draw format, separator and flags from
 * a fake settings object and are expected to behave like the plain functions. Reading reports
 * through an error argument, 0 or 1, and gives date 0 when it fails.
 */
#include "calc/text/datetext.h"

#include "platform/runtime/clock.h"
#include "tests/support/fake_settingsobject.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using calc::DateParts;
using interfaces::dzien;
using interfaces::mies;
using interfaces::rok;
using interfaces::rok1;
using interfaces::rok2;
using interfaces::rok3;

namespace {

// Holds none of the flags rok1, rok2 and rok3, so the year keeps the width the format gives it.
constexpr auto kAll = DateParts({rok, mies, dzien});

// A part that is left out takes its separator with it: "dd-mm-yyyy" without the day is "mm-yyyy",
// without the month "dd-yyyy". The flags rok1 and rok2 shorten the year to "y" and "yy", while
// rok3 leaves "yyyy". The result comes in lower case, except that an empty set of parts returns
// the format untouched.
TEST(DateFormatForParts, KeepsOnlyThePartsShown)
{
    const struct
    {
        QString format;
        QChar separator;
        interfaces::tSkladnikiDaty parts;
        QString expected;
    } rows[] = {
        {u"dd-mm-yyyy"_qs, u'-', DateParts({mies, rok}), u"mm-yyyy"_qs},
        {u"dd-mm-yyyy"_qs, u'-', DateParts({rok, mies, dzien, rok2}), u"dd-mm-yy"_qs},
        {u"dd-mm-yyyy"_qs, u'-', DateParts({dzien, mies}), u"dd-mm"_qs},
        {u"dd-mm-yyyy"_qs, u'-', DateParts({dzien, rok}), u"dd-yyyy"_qs},
        {u"dd-mm-yyyy"_qs, u'-', DateParts({rok}), u"yyyy"_qs},
        {u"dd-mm-yyyy"_qs, u'-', DateParts({rok, mies, dzien, rok1}), u"dd-mm-y"_qs},
        {u"dd-mm-yy"_qs, u'-', DateParts({rok, mies, dzien, rok1}), u"dd-mm-y"_qs},
        {u"dd-mm-yyyy"_qs, u'-', DateParts({rok, mies, dzien, rok3}), u"dd-mm-yyyy"_qs},
        {u"DD.MM.YYYY"_qs, u'.', kAll, u"dd.mm.yyyy"_qs},
        {u"yyyy.mm.dd"_qs, u'.', DateParts({rok, mies}), u"yyyy.mm"_qs},
        {u"yyyy.mm.dd"_qs, u'.', DateParts({dzien}), u"dd"_qs},
        {u"DD.MM.YYYY"_qs, u'.', 0, u"DD.MM.YYYY"_qs},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.format + u" "_qs + QString::number(row.parts));
        EXPECT_EQ(calc::DateFormatForParts(row.format, row.separator, row.parts), row.expected);
    }
}

// A "/" in the pattern stands for the separator argument, so "d/m/yy" with "." gives "1.5.10".
// Single letters write no leading zero.
TEST(FormatDateText, WritesTheNumericPatterns)
{
    const platform::TDateTime may1 = platform::EncodeDate(2010, 5, 1);
    EXPECT_EQ(calc::FormatDateText(u"dd-mm-yyyy"_qs, u'-', may1), u"01-05-2010"_qs);
    EXPECT_EQ(calc::FormatDateText(u"d/m/yy"_qs, u'.', may1), u"1.5.10"_qs);
    EXPECT_EQ(calc::FormatDateText(u"yyyy/mm/dd"_qs, u'~', may1), u"2010~05~01"_qs);
    EXPECT_EQ(calc::FormatDateText(u"mm-yyyy"_qs, u'-', may1), u"05-2010"_qs);
}

TEST(FormatDateForSettings, UsesTheFieldFormatReducedToItsParts)
{
    auto settings = core::NewIntf<testsupport::FakeRObjectPolaFormul>();
    settings->formatDatyFormul = u"dd.mm.yyyy"_qs;
    settings->separatorDaty = u'.';
    settings->skladnikiDaty = DateParts({mies, rok});
    EXPECT_EQ(calc::FormatDateForSettings(*settings, platform::EncodeDate(2024, 2, 29)), u"02.2024"_qs);
    // The same settings object is changed between calls, so the result must follow its present
    // fields.
    settings->skladnikiDaty = DateParts({rok, mies, dzien, rok2});
    EXPECT_EQ(calc::FormatDateForSettings(*settings, platform::EncodeDate(2024, 2, 29)), u"29.02.24"_qs);
}

// The format gives the order of the parts, not the separators: dots, slashes, blanks, a bar and
// brackets are accepted although "-" is passed. A day or month that is not shown becomes 1 and a
// year that is not shown 1990. A text that is empty or holds just separators is date 0 without an
// error, whereas an impossible day such as 30.02 is an error.
TEST(ParseDateText, FillsInThePartsNotShown)
{
    // Fixes the current date for this scope; without it the row that takes its year from the clock
    // would change its result with the calendar.
    const platform::ScopedClock clock(platform::EncodeDate(2026, 12, 16));
    const struct
    {
        QString text;
        QString format;
        interfaces::tSkladnikiDaty parts;
        platform::TDateTime expected;
        int error;
    } rows[] = {
        {u"05.2010"_qs, u"dd-mm-yyyy"_qs, DateParts({rok, mies}), platform::EncodeDate(2010, 5, 1), 0},
        {u"2010"_qs, u"dd-mm-yyyy"_qs, DateParts({rok}), platform::EncodeDate(2010, 1, 1), 0},
        {u"15.03"_qs, u"dd-mm-yyyy"_qs, DateParts({dzien, mies}), platform::EncodeDate(1990, 3, 15), 0},
        {u"15.03"_qs, u"dd-mm-yyyy"_qs, DateParts({dzien, mies, rok2}), platform::EncodeDate(1990, 3, 15), 0},
        {u"31/12/2009"_qs, u"dd-mm-yyyy"_qs, kAll, platform::EncodeDate(2009, 12, 31), 0},
        {u"31 12|2009"_qs, u"dd-mm-yyyy"_qs, kAll, platform::EncodeDate(2009, 12, 31), 0},
        {u"(31.12.2009)"_qs, u"dd-mm-yyyy"_qs, kAll, platform::EncodeDate(2009, 12, 31), 0},
        {u"2009.12.31"_qs, u"yyyy-mm-dd"_qs, kAll, platform::EncodeDate(2009, 12, 31), 0},
        {u"31.12.09"_qs, u"dd-mm-yyyy"_qs, kAll, platform::EncodeDate(2009, 12, 31), 0},
        {u"31.12.90"_qs, u"dd-mm-yyyy"_qs, kAll, platform::EncodeDate(1990, 12, 31), 0},
        // Two numbers with every part shown: the clock's year.
        {u"15.03"_qs, u"dd-mm-yyyy"_qs, kAll, platform::EncodeDate(2026, 3, 15), 0},
        {u""_qs, u"dd-mm-yyyy"_qs, kAll, 0, 0},
        {u" - "_qs, u"dd-mm-yyyy"_qs, kAll, 0, 0},
        {u"30.02.2010"_qs, u"dd-mm-yyyy"_qs, kAll, 0, 1},
        {u"1.2.3.4"_qs, u"dd-mm-yyyy"_qs, kAll, 0, 1},
        {u"12a5"_qs, u"dd-mm-yyyy"_qs, kAll, 0, 1},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text + u" "_qs + row.format);
        // Starts at a value that no row expects, so the check below also proves that success
        // writes the 0.
        int error = -1;
        EXPECT_EQ(calc::ParseDateText(row.text, row.format, u'-', error, row.parts), row.expected);
        EXPECT_EQ(error, row.error);
    }
}

// The last digit counts and is added to 1990: "7" and "2017" both give 1997. Blanks are not
// trimmed here, so "7 " is an error.
TEST(ParseDateText, AOneDigitYearIsTheYearOfTheNineties)
{
    const auto parts = DateParts({rok, rok1});
    const struct
    {
        QString text;
        platform::TDateTime expected;
        int error;
    } rows[] = {
        {u"7"_qs, platform::EncodeDate(1997, 1, 1), 0},
        {u"0"_qs, platform::EncodeDate(1990, 1, 1), 0},
        {u"2017"_qs, platform::EncodeDate(1997, 1, 1), 0},
        {u""_qs, 0, 0},
        {u"x"_qs, 0, 1},
        {u"7 "_qs, 0, 1},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.text);
        int error = -1;
        EXPECT_EQ(calc::ParseDateText(row.text, u"yyyy"_qs, u'-', error, parts), row.expected);
        EXPECT_EQ(error, row.error);
    }
}

TEST(ParseDateForSettings, ReadsWithTheSettingsFormatAndParts)
{
    auto settings = core::NewIntf<testsupport::FakeRObjectPolaFormul>();
    settings->formatDatyFormul = u"dd.mm.yyyy"_qs;
    settings->separatorDaty = u'.';
    settings->skladnikiDaty = DateParts({mies, rok});
    int error = -1;
    EXPECT_EQ(calc::ParseDateForSettings(*settings, u"11/2024"_qs, error), platform::EncodeDate(2024, 11, 1));
    EXPECT_EQ(error, 0);
    // There is no month 13, so the date falls back to 0 and the error left at 0 by the call before
    // must turn to 1.
    EXPECT_EQ(calc::ParseDateForSettings(*settings, u"13/2024"_qs, error), 0);
    EXPECT_EQ(error, 1);
}

// Writing uses the reduced format "dd-mm-yy", reading the full one plus the flags. The dates run
// from 1990 to 2030, so the two-digit years 90, 24 and 30 must each find their own century again.
TEST(DateText, ReadsBackWhatItWrote)
{
    const auto parts = DateParts({rok, mies, dzien, rok2});
    const QString format = calc::DateFormatForParts(u"dd-mm-yyyy"_qs, u'-', parts);
    for (platform::TDateTime date :
         {platform::EncodeDate(1990, 1, 1), platform::EncodeDate(2024, 2, 29), platform::EncodeDate(2030, 12, 31)}) {
        const QString text = calc::FormatDateText(format, u'-', date);
        FZ_ROW(text);
        int error = -1;
        EXPECT_EQ(calc::ParseDateText(text, u"dd-mm-yyyy"_qs, u'-', error, parts), date);
        EXPECT_EQ(error, 0);
    }
}

} // namespace
