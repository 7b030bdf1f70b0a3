/*
 * Checks the date helpers: cutting a format down to some of its parts, reading a date by a format,
 * rearranging a date text without reading it as a date, converting local time to UTC, and copying
 * the format settings. Most tests run tables of cases through one function. Time zone, clock and
 * format settings are global, so the tests that depend on them set them first.
 */
#include "core/text/dateutils.h"

#include "core/text/textutils.h"
#include "platform/runtime/formatsettings.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace core;
using platform::EncodeDate;
using platform::EncodeDateTime;
using platform::TDateTime;

namespace {

std::string Str(const QString& s)
{
    return s.toStdString();
}

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // The text is copied at once, because the later setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library read the changed TZ; the destructor needs the same call after
        // putting the old value back.
        tzset();
    }
    ~ScopedTimeZone()
    {
        // A TZ that was not set must be removed again, since an empty TZ is a different setting
        // from none.
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

TEST(DateUtilsTest, DateFormatParts)
{
    struct Case
    {
        QString format;
        bool year, month, day;
        QString expected;
    };
    // A part whose flag is false is cut out, and "-" and "/" left over at the ends or doubled are
    // tidied. Without the month, "dd-mm-yyyy" becomes "dd--yyyy" and then "dd-yyyy". In "yyy-mm"
    // without the year, "yy" goes first and then "y-", which leaves "mm". The result is in lower
    // case.
    const Case cases[] = {
        {u"dd-mm-yyyy"_qs, true, true, true, u"dd-mm-yyyy"_qs},
        {u"DD-MM-YYYY"_qs, true, true, true, u"dd-mm-yyyy"_qs},
        {u"dd-mm-yyyy"_qs, false, true, true, u"dd-mm"_qs},
        {u"yyyy-mm-dd"_qs, false, true, true, u"mm-dd"_qs},
        {u"dd-mm-yyyy"_qs, true, false, true, u"dd-yyyy"_qs},
        {u"dd-mm-yyyy"_qs, true, true, false, u"mm-yyyy"_qs},
        {u"dd/mm/yy"_qs, false, true, false, u"mm"_qs},
        {u"yyyy/mm/dd"_qs, true, false, false, u"yyyy"_qs},
        {u"yyy-mm"_qs, false, true, true, u"mm"_qs}, // each "y" takes the character after it
        {u"dd.mm.yyyy"_qs, false, true, true, u"dd.mm."_qs}, // only "-" and "/" are tidied
        {u"--dd--mm--"_qs, true, true, true, u"dd-mm"_qs},
        {u"dd---mm"_qs, true, true, true, u"dd--mm"_qs}, // the first doubled "-" loses one
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatParts(c.format, c.year, c.month, c.day), c.expected)
            << Str(c.format) << c.year << c.month << c.day;
}

TEST(DateUtilsTest, TryStrToDateFmt)
{
    // The two-digit year window counts back from the current year, so the clock is held in 2026.
    const platform::ScopedClock clock(EncodeDate(2026, 6, 15));
    const TCharSet dateSeps(u"./-");
    struct Case
    {
        QString text;
        QString format;
        bool digitsOnly;
        int century;
        TDateTime expected;
    };
    // With a window of 95 the hundred years begin at 2026 - 95 = 1931: "31" is read as 1931, but
    // "30" as 2030 and "24" as 2024. A part starting with "#" is hexadecimal, so "#1F" is day 31.
    // In digits-only mode the format's letters give the widths, and "05032024" splits into 05, 03
    // and 2024. Parts the format lacks default to year 1900, month 1 and day 1. An expected 0
    // marks a text that must be refused.
    const Case cases[] = {
        {u"05.03.24"_qs, u"dd.mm.yyyy"_qs, false, 95, EncodeDate(2024, 3, 5)},
        {u"05.03.31"_qs, u"dd.mm.yyyy"_qs, false, 95, EncodeDate(1931, 3, 5)},
        {u"05.03.30"_qs, u"dd.mm.yyyy"_qs, false, 95, EncodeDate(2030, 3, 5)},
        {u"05.03.24"_qs, u"dd.mm.yyyy"_qs, false, 0, EncodeDate(24, 3, 5)}, // no window
        {u"05.03.24"_qs, u"dd.mm.yy"_qs, false, 95, EncodeDate(24, 3, 5)}, // only for "yyyy"
        {u"05.03.2024"_qs, u"DD.MM.YYYY"_qs, false, 95, EncodeDate(2024, 3, 5)},
        {u" 5 . 3 . 2024 "_qs, u"dd.mm.yyyy"_qs, false, 0, EncodeDate(2024, 3, 5)},
        {u"2024-03-05"_qs, u"yyyy-mm-dd"_qs, false, 0, EncodeDate(2024, 3, 5)},
        {u"03/05/2024"_qs, u"mm/dd/yyyy"_qs, false, 0, 0}, // "/" is no separator here
        {u"#1F.03.2024"_qs, u"dd.mm.yyyy"_qs, false, 0, EncodeDate(2024, 3, 31)},
        {u"05032024"_qs, u"ddmmyyyy"_qs, true, 0, EncodeDate(2024, 3, 5)},
        {u"05032024"_qs, u"dd.mm.yyyy"_qs, true, 0, EncodeDate(2024, 3, 5)},
        {u"0503"_qs, u"dd.mm"_qs, true, 0, EncodeDate(1900, 3, 5)},
        {u"2024"_qs, u"yyyy"_qs, true, 0, EncodeDate(2024, 1, 1)},
        {u"05032024"_qs, u"dd.mm.yyyy"_qs, false, 0, 0},
        {u"31.02.2024"_qs, u"dd.mm.yyyy"_qs, false, 0, 0},
        {u"05.03"_qs, u"dd.mm.yyyy"_qs, false, 0, 0},
        {u"05.3a.2024"_qs, u"dd.mm.yyyy"_qs, false, 0, 0},
        {QString(), u"dd.mm.yyyy"_qs, true, 0, 0},
        {u"   "_qs, u"dd.mm.yyyy"_qs, true, 0, 0},
    };
    for (const Case& c : cases) {
        FZ_ROW(c.text);
        // A value no case expects, so the check below proves that a refused text sets the date to
        // 0 instead of leaving it alone.
        TDateTime date = 12345;
        // Formats with "/" get a set without it, which makes the "03/05/2024" row fail; the same
        // text succeeds below once "/" is in the set.
        const TCharSet seps = c.format.contains(u'/') ? TCharSet(u".-") : dateSeps;
        EXPECT_EQ(TryStrToDateFmt(c.text, c.format, seps, date, c.digitsOnly, c.century), c.expected != 0)
            << Str(c.text) << " " << Str(c.format);
        EXPECT_EQ(date, c.expected) << Str(c.text) << " " << Str(c.format);
    }
    TDateTime date = 1;
    EXPECT_FALSE(TryStrToDateFmt(u"-5.03.2024"_qs, u"dd.mm.yyyy"_qs, TCharSet(u"."), date, false, 0));
    EXPECT_TRUE(TryStrToDateFmt(u"03/05/2024"_qs, u"mm/dd/yyyy"_qs, TCharSet(u"/"), date, false, 0));
    EXPECT_EQ(date, EncodeDate(2024, 3, 5));
}

TEST(DateUtilsTest, ConvertDateText)
{
    struct Case
    {
        QString text;
        QString from, to;
        bool digitsOnly;
        // The flags run day, month, year here and in ConvertDateText, but year, month, day in
        // DateFormatParts; mixing them up would still compile.
        bool day, month, year;
        QChar separator;
        QString expected;
    };
    // The parts of the text are moved into the order of the target format, without checking that
    // they form a date. With the year flag off, both formats lose the year: "05-03" is read as day
    // and month and comes out as "03-05". In digits-only mode "05032024" splits into 05, 03 and
    // 2024 and is joined with the given separator, or with nothing when that is null.
    const Case cases[] = {
        {u"05-03-2024"_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, false, true, true, true, u'-', u"2024-03-05"_qs},
        {u" 05-03-2024  "_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, false, true, true, true, u'-', u" 2024-03-05  "_qs},
        // Separators stay in place and digits are not widened.
        {u"05.03.24"_qs, u"dd.mm.yy"_qs, u"yyyy-mm-dd"_qs, false, true, true, true, u'-', u"24.03.05"_qs},
        {u"03/05/2024"_qs, u"mm/dd/yyyy"_qs, u"dd.mm.yyyy"_qs, false, true, true, true, u'-', u"05/03/2024"_qs},
        // The Keep flags name the parts the text holds.
        {u"05-03"_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, false, true, true, false, u'-', u"03-05"_qs},
        {u"2024-03"_qs, u"yyyy-mm-dd"_qs, u"dd.mm.yyyy"_qs, false, false, true, true, u'-', u"03-2024"_qs},
        // Digits only: dealt out by position, every other character the separator.
        {u"05032024"_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, true, true, true, true, u'/', u"2024/03/05"_qs},
        {u"05032024"_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, true, true, true, true, QChar(), u"20240305"_qs},
        {u"05032024"_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, false, true, true, true, u'/', u"05032024"_qs},
        {u"05032024"_qs, u"ddmmyyyy"_qs, u"yyyy-mm-dd"_qs, true, true, true, true, u'-', u"05032024"_qs},
        // Equal formats.
        {u"05032024"_qs, u"dd-mm-yyyy"_qs, u"DD-MM-YYYY"_qs, true, true, true, true, u'/', u"05032024"_qs},
        // Texts that do not match come back unchanged.
        {u"x05-03-2024"_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, false, true, true, true, u'-', u"x05-03-2024"_qs},
        {u"05-03-2024r"_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, false, true, true, true, u'-', u"05-03-2024r"_qs},
        {u"05-03"_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, false, true, true, true, u'-', u"05-03"_qs},
        {u"5.3.2024"_qs, u"d.m.yyyy"_qs, u"yyyy-mm-dd"_qs, false, true, true, true, u'-', u"5.3.2024"_qs},
        {u"   "_qs, u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, false, true, true, true, u'-', u"   "_qs},
        {QString(), u"dd-mm-yyyy"_qs, u"yyyy-mm-dd"_qs, true, true, true, true, u'-', QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertDateText(c.text, c.from, c.to, c.digitsOnly, c.day, c.month, c.year, c.separator), c.expected)
            << Str(c.text) << " " << Str(c.from) << " -> " << Str(c.to);
}

TEST(DateUtilsTest, LocalToUTCMovesSpringGapTimesForward)
{
    // Needs the zone in the system's time zone database. The offset is one hour in January and two
    // in July.
    const ScopedTimeZone zone("Europe/Warsaw");
    // TDateTime counts days in floating point, so times are compared to within a millisecond.
    const double ms = 1.0 / platform::MSecsPerDay;
    EXPECT_NEAR(LocalToUTC(EncodeDateTime(2024, 1, 15, 12, 0, 0, 0)), EncodeDateTime(2024, 1, 15, 11, 0, 0, 0), ms);
    EXPECT_NEAR(LocalToUTC(EncodeDateTime(2024, 7, 15, 12, 0, 0, 0)), EncodeDateTime(2024, 7, 15, 10, 0, 0, 0), ms);
    // 02:30 on 31 March 2024 does not exist: it is read as 03:30 summer time.
    EXPECT_NEAR(LocalToUTC(EncodeDateTime(2024, 3, 31, 2, 30, 0, 0)), EncodeDateTime(2024, 3, 31, 1, 30, 0, 0), ms);
    // This is the first moment after the gap. It gives 01:00 UTC, earlier than the 01:30 obtained
    // from the skipped 02:30, so the order of local times is not kept across the gap.
    EXPECT_NEAR(LocalToUTC(EncodeDateTime(2024, 3, 31, 3, 0, 0, 0)), EncodeDateTime(2024, 3, 31, 1, 0, 0, 0), ms);
}

TEST(DateUtilsTest, CopiesTheCurrentFormatSettings)
{
    platform::SystemFormatSettings().DecimalSeparator = u'.';
    platform::SystemFormatSettings().ShortDateFormat = u"yyyy-MM-dd"_qs;
    platform::TFormatSettings copy;
    CopyCurrentFormatSettings(copy);
    // Resetting the global settings before the checks shows that the copy holds its own values,
    // and also undoes the changes for later tests.
    platform::ResetSystemFormatSettings();
    EXPECT_EQ(copy.DecimalSeparator, u'.');
    EXPECT_EQ(copy.ShortDateFormat, u"yyyy-MM-dd"_qs);
    EXPECT_EQ(copy.LongMonthNames, platform::SystemFormatSettings().LongMonthNames);
}

} // namespace
