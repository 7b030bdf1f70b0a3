/*
 * Pins down date and time values held as a count of days from 30 December 1899, with the time of
 * day as the fraction. The tests go from encoding and decoding through calendar arithmetic and Qt
 * conversion to formatting and parsing, and end with text that is written and read back. Most
 * cases sit in tables whose rows run through one loop. Formatting and parsing get explicit
 * settings, and results that depend on the current year run under a fixed clock, so neither the
 * machine's locale nor today's date should matter.
 */
#include "platform/runtime/datetime.h"

#include "platform/runtime/clock.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "tests/support/testkit.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace platform;
using testsupport::MessageOf;

namespace {

// Settings spelled out here so that the tests hold whatever the system defaults are.
TFormatSettings PolishLike()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    fs.LongDateFormat = QStringLiteral("d MMMM yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:mm");
    fs.LongTimeFormat = QStringLiteral("hh:mm:ss");
    // With both strings empty, the tests can show that AM and PM markers are still read and
    // written without help from the settings.
    fs.TimeAMString.clear();
    fs.TimePMString.clear();
    // In 2026 a window of 50 covers 1976 to 2075, so "76" becomes 1976 and "75" becomes 2075.
    fs.TwoDigitYearCenturyWindow = 50;
    fs.ShortMonthNames = {u"sty"_qs, u"lut"_qs, u"mar"_qs, u"kwi"_qs, u"maj"_qs, u"cze"_qs,
                          u"lip"_qs, u"sie"_qs, u"wrz"_qs, u"paź"_qs, u"lis"_qs, u"gru"_qs};
    // These are the genitive forms that Polish uses after a day number, as in "5 marca 2024".
    fs.LongMonthNames = {u"stycznia"_qs, u"lutego"_qs,       u"marca"_qs,     u"kwietnia"_qs,
                         u"maja"_qs,     u"czerwca"_qs,      u"lipca"_qs,     u"sierpnia"_qs,
                         u"września"_qs, u"października"_qs, u"listopada"_qs, u"grudnia"_qs};
    // Day names start with Sunday, in step with DayOfWeek, where Sunday is 1.
    fs.ShortDayNames = {u"niedz."_qs, u"pon."_qs, u"wt."_qs, u"śr."_qs, u"czw."_qs, u"pt."_qs, u"sob."_qs};
    fs.LongDayNames = {u"niedziela"_qs, u"poniedziałek"_qs, u"wtorek"_qs, u"środa"_qs,
                       u"czwartek"_qs,  u"piątek"_qs,       u"sobota"_qs};
    return fs;
}

TFormatSettings IsoLike()
{
    // Only the separators and the short date order differ from the Polish settings; names, time
    // formats and the century window carry over.
    TFormatSettings fs = PolishLike();
    fs.DecimalSeparator = u'.';
    fs.DateSeparator = u'-';
    fs.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    return fs;
}

TDateTime D(int y, int m, int d)
{
    // EncodeDate throws for a date that does not exist, so a mistyped expectation fails loudly
    // instead of comparing against a wrong number.
    return EncodeDate(y, m, d);
}

// Minutes are n because m is already the month.
TDateTime DateTimeOf(int y, int m, int d, int h, int n, int s = 0, int ms = 0)
{
    return EncodeDateTime(y, m, d, h, n, s, ms);
}

struct Ymd
{
    int y, m, d;
};

Ymd Decoded(TDateTime dt)
{
    Ymd r{};
    // The result is not checked here; a value outside the calendar comes back as 0, 0, 0.
    DecodeDate(dt, r.y, r.m, r.d);
    return r;
}

} // namespace

// --- Calendar and encoding ---------------------------------------------------

TEST(DateTimeEncode, DayNumbersMatchTheRuntime)
{
    struct Case
    {
        int y, m, d;
        double expected;
    };
    // The rows cover both ends of the calendar, the days around zero and leap days. 1 March 1900
    // is 61 because 1 January is 2, January adds 31 and February adds 28: 1900 has no leap day.
    const Case cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1899, 12, 29, -1},      {1900, 1, 1, 2},
        {1900, 3, 1, 61},    {2000, 2, 29, 36585}, {2024, 1, 1, 45292},     {2024, 2, 29, 45351},
        {2024, 3, 1, 45352}, {1, 1, 1, -693593},   {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // No row expects this value, so a call that reports success without writing its result is
        // caught.
        TDateTime dt = -12345;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, dt)) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(dt, c.expected) << c.y << '-' << c.m << '-' << c.d;
        const Ymd back = Decoded(dt);
        EXPECT_EQ(back.y, c.y);
        EXPECT_EQ(back.m, c.m);
        EXPECT_EQ(back.d, c.d);
    }
}

TEST(DateTimeEncode, RefusesDatesThatDoNotExist)
{
    struct Case
    {
        int y, m, d;
    };
    // 1900 and 2100 divide by 100 but not by 400, so they have no 29 February. Years 0 and 10000
    // lie just outside the accepted range of 1 to 9999.
    const Case cases[] = {{2023, 2, 29}, {1900, 2, 29}, {2100, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
                          {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-1, 1, 1},    {2024, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        TDateTime dt = 7;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, dt)) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(dt, 7) << "left untouched";
        EXPECT_FALSE(IsValidDate(c.y, c.m, c.d));
    }
    EXPECT_EQ(MessageOf<EConvertError>([&] { EncodeDate(2023, 2, 29); }), u"Invalid argument to date encode"_qs);
}

TEST(DateTimeEncode, LeapYearsAndMonthLengths)
{
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInAMonth(2023, 4), 30);
    EXPECT_EQ(DaysInAMonth(2023, 12), 31);
    // A month that does not exist has length 0 rather than raising an error.
    EXPECT_EQ(DaysInAMonth(2023, 13), 0);
}

TEST(DateTimeEncode, TimeIsTheFractionOfADay)
{
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    // The same marker passes through all five refusals, so a write by any one of them shows in the
    // check after them. Each of the first four passes the first value past its limit: 24 hours, 60
    // minutes, 60 seconds, 1000 milliseconds.
    TDateTime t = 5;
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, t));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, t));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, t));
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, t));
    EXPECT_FALSE(TryEncodeTime(-1, 0, 0, 0, t));
    EXPECT_EQ(t, 5);
    EXPECT_EQ(MessageOf<EConvertError>([&] { EncodeTime(24, 0, 0, 0); }), u"Invalid argument to time encode"_qs);
}

TEST(DateTimeEncode, NegativeValuesCountTheTimeForward)
{
    // 29 December 1899, 06:00 is -1 - 0.25.
    EXPECT_EQ(DateTimeOf(1899, 12, 29, 6, 0), -1.25);
    int h, n, s, ms;
    // The whole part is cut toward zero and the size of the fraction is the time: -1 is 29
    // December and 0.25 is 06:00. Rounding down instead would give -2 and 0.75, which is 28
    // December at 18:00.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(n, 0);
    const Ymd d = Decoded(-1.25);
    EXPECT_EQ(d.y, 1899);
    EXPECT_EQ(d.m, 12);
    EXPECT_EQ(d.d, 29);
    // -0.5 is still 30 December, at noon.
    const Ymd noon = Decoded(-0.5);
    EXPECT_EQ(noon.d, 30);
    DecodeTime(-0.5, h, n, s, ms);
    EXPECT_EQ(h, 12);
}

TEST(DateTimeEncode, DecodeRoundsToTheMillisecond)
{
    int y, m, d, h, n, s, ms;
    // 23:59:59.9996 rounds up into the next day.
    DecodeDateTime(45292 + 86399999.6 / MSecsPerDay, y, m, d, h, n, s, ms);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(ms, 0);
    DecodeDateTime(DateTimeOf(2024, 3, 5, 14, 7, 9, 45), y, m, d, h, n, s, ms);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(ms, 45);
    EXPECT_EQ(YearOf(D(2024, 3, 5)), 2024);
    EXPECT_EQ(MonthOf(D(2024, 3, 5)), 3);
    EXPECT_EQ(DayOf(D(2024, 3, 5)), 5);
}

TEST(DateTimeEncode, ValuesOutsideTheCalendarDecodeAsZero)
{
    // -693594 is one day before 1 January of year 1. The huge values would not fit an integer day
    // count, and NaN fails every ordered comparison, so a range check must turn both away before
    // converting.
    for (const double v : {-693594.0, -1e12, 1e300, std::nan("")}) {
        // Starting from 1 shows that a failed decode writes zeros, unlike a failed encode, which
        // leaves its output alone.
        int y = 1, m = 1, d = 1;
        EXPECT_FALSE(DecodeDate(v, y, m, d)) << v;
        EXPECT_EQ(y, 0);
        EXPECT_EQ(m, 0);
        EXPECT_EQ(d, 0);
    }
}

TEST(DateTimeEncode, EncodeDateTimeNamesTheBadValue)
{
    TDateTime v = 0;
    EXPECT_FALSE(TryEncodeDateTime(2024, 2, 30, 0, 0, 0, 0, v));
    EXPECT_FALSE(TryEncodeDateTime(2024, 2, 3, 25, 0, 0, 0, v));
    try {
        EncodeDateTime(2024, 2, 30, 1, 2, 3, 4);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        // EncodeDateTime takes no settings, so its message uses the system separators and the
        // expected text is built from the same ones. The numbers appear without padding: 2, not
        // 02.
        const TFormatSettings& fs = SystemFormatSettings();
        const QString expected = u"'2024"_qs + fs.DateSeparator + u"2"_qs + fs.DateSeparator + u"30 1"_qs
            + fs.TimeSeparator + u"2"_qs + fs.TimeSeparator + u"3"_qs + fs.DecimalSeparator
            + u"4' is not a valid date and time"_qs;
        EXPECT_EQ(e.Message(), expected);
    }
}

// --- Days, weeks and months --------------------------------------------------

TEST(DateTimeCalendar, DayOfWeekCountsFromSunday)
{
    struct Case
    {
        TDateTime dt;
        int runtime;
        int iso;
    };
    // The runtime numbering runs from Sunday 1 to Saturday 7, the ISO one from Monday 1 to Sunday
    // 7. At -1.75 the day is still -1, a Friday; rounding down to -2 would make it Thursday.
    const Case cases[] = {
        {0, 7, 6}, // 30.12.1899 was a Saturday
        {-1, 6, 5}, // Friday
        {-1.75, 6, 5}, // Friday evening
        {D(2024, 3, 3), 1, 7}, // Sunday
        {D(2024, 3, 4), 2, 1}, // Monday
        {D(2024, 3, 5) + 0.99, 3, 2}, // Tuesday night
        {D(2024, 3, 9), 7, 6}, // Saturday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayOfWeek(c.dt), c.runtime) << c.dt;
        EXPECT_EQ(DayOfTheWeek(c.dt), c.iso) << c.dt;
    }
}

TEST(DateTimeCalendar, IncMonthClampsTheDayAndKeepsTheTime)
{
    struct Case
    {
        Ymd from;
        int months;
        Ymd to;
    };
    // The day is cut to the length of the target month, and months carry into the year both ways.
    // January 2024 less 13 months is December 2022, which needs care because the C++ remainder of
    // a negative number is negative.
    const Case cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},    {{2023, 1, 31}, 1, {2023, 2, 28}},   {{2024, 3, 31}, -1, {2024, 2, 29}},
        {{2024, 12, 15}, 1, {2025, 1, 15}},   {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 1, 15}, 12, {2025, 1, 15}},
        {{2024, 1, 15}, -13, {2022, 12, 15}}, {{2024, 1, 15}, 25, {2026, 2, 15}},  {{2024, 5, 31}, 0, {2024, 5, 31}},
        {{2024, 8, 31}, -6, {2024, 2, 29}},
    };
    for (const Case& c : cases) {
        const TDateTime r = IncMonth(D(c.from.y, c.from.m, c.from.d), c.months);
        EXPECT_EQ(r, D(c.to.y, c.to.m, c.to.d)) << c.from.y << '-' << c.from.m << '-' << c.from.d << " + " << c.months;
    }
    // The month count defaults to 1.
    EXPECT_EQ(IncMonth(DateTimeOf(2024, 1, 31, 12, 30)), DateTimeOf(2024, 2, 29, 12, 30));
    // Before 1900 the time keeps counting forward.
    EXPECT_EQ(IncMonth(DateTimeOf(1899, 12, 29, 6, 0), -1), DateTimeOf(1899, 11, 29, 6, 0));
    EXPECT_EQ(IncYear(D(2024, 2, 29)), D(2025, 2, 28));
    // Passing the end of year 9999 is an error, not a clamp.
    EXPECT_THROW(IncMonth(D(9999, 12, 1), 1), EConvertError);
}

TEST(DateTimeCalendar, DateOfTimeOfAndDaysBetween)
{
    EXPECT_EQ(DateOf(45292.75), 45292);
    EXPECT_EQ(TimeOf(45292.75), 0.75);
    EXPECT_EQ(IncDay(D(2024, 2, 28), 2), D(2024, 3, 1));
    // Whole elapsed days are counted, whatever the order of the arguments: 1 March 18:00 to 5
    // March 12:00 is 3.75 days, hence 3.
    EXPECT_EQ(DaysBetween(DateTimeOf(2024, 3, 5, 12, 0), DateTimeOf(2024, 3, 1, 18, 0)), 3);
    EXPECT_EQ(DaysBetween(DateTimeOf(2024, 3, 1, 18, 0), DateTimeOf(2024, 3, 5, 12, 0)), 3);
    EXPECT_EQ(DaysBetween(DateTimeOf(2024, 3, 1, 18, 0), DateTimeOf(2024, 3, 5, 18, 0)), 4);
    // 29.12.1899 18:00 to 30.12.1899 18:00 is one day, though the numbers differ by 2.5.
    EXPECT_EQ(DaysBetween(-1.75, 0.75), 1);
}

TEST(DateTimeCalendar, TwoDigitYearsFollowTheWindow)
{
    struct Case
    {
        int year, window, current, expected;
    };
    // A non-zero window starts at the current year less the window and spans 100 years. In 2026 a
    // window of 95 gives 1931 to 2030, so 30 becomes 2030 and 31 becomes 1931. A window of 0 keeps
    // the current century, so 99 is 2099. The last two rows move the current year by one, which
    // shifts the start from 1999 to 2000 and takes 99 from 1999 to 2099.
    const Case cases[] = {
        {30, 95, 2026, 2030}, {31, 95, 2026, 1931}, {37, 95, 2026, 1937}, {24, 95, 2026, 2024},
        {0, 95, 2026, 2000},  {24, 50, 2026, 2024}, {76, 50, 2026, 1976}, {75, 50, 2026, 2075},
        {99, 0, 2026, 2099},  {5, 0, 2026, 2005},   {99, 50, 2049, 1999}, {99, 50, 2050, 2099},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandTwoDigitYear(c.year, c.window, c.current), c.expected)
            << c.year << " window " << c.window << " in " << c.current;
    // Without a third argument the current year comes from the clock, so it is fixed here.
    ScopedClock clock(D(2026, 6, 15));
    EXPECT_EQ(ExpandTwoDigitYear(30, 95), 2030);
}

// --- Qt conversions ----------------------------------------------------------

TEST(DateTimeQt, ConvertsBothWays)
{
    const TDateTime dt = DateTimeOf(2024, 3, 5, 14, 7, 9, 45);
    const QDateTime q = ToQDateTime(dt);
    EXPECT_EQ(q.date(), QDate(2024, 3, 5));
    EXPECT_EQ(q.time(), QTime(14, 7, 9, 45));
    EXPECT_EQ(q.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(ToQDateTime(dt, Qt::UTC).timeSpec(), Qt::UTC);
    EXPECT_EQ(FromQDateTime(q), dt);
    EXPECT_EQ(ToQDate(dt), QDate(2024, 3, 5));
    EXPECT_EQ(FromQDate(QDate(2024, 3, 5)), D(2024, 3, 5));

    EXPECT_EQ(ToQDateTime(-1.25, Qt::UTC), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
    // The clock fields are taken as they stand: 06:00 UTC must give 06:00 in any local zone.
    EXPECT_EQ(FromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)), -1.25);

    // -700000 lies before year 1, so both conversions return an invalid Qt value.
    EXPECT_FALSE(ToQDateTime(-700000).isValid());
    EXPECT_FALSE(ToQDate(-700000).isValid());
    // Invalid input gives 0, which is also the genuine value of 30 December 1899, so a caller who
    // needs to tell them apart must test validity first. Year 10000 is valid in Qt but outside
    // this calendar, and gives 0 too.
    EXPECT_EQ(FromQDateTime(QDateTime()), 0);
    EXPECT_EQ(FromQDate(QDate()), 0);
    EXPECT_EQ(FromQDate(QDate(10000, 1, 1)), 0);
}

// --- FormatDateTime ----------------------------------------------------------

TEST(FormatDateTime, TokenTable)
{
    const TFormatSettings fs = PolishLike();
    const TDateTime dt = DateTimeOf(2024, 3, 5, 14, 7, 9, 45); // a Tuesday
    struct Case
    {
        const char16_t* format;
        const char16_t* expected;
    };
    // An m run means minutes when the last token before it was an hour, otherwise the month;
    // separators and quoted text in between do not matter. An am/pm marker changes an h that
    // stands before it, so the format has to be examined ahead of the hour. In "Data: d", D gives
    // the day 5, t gives the short time 14:07, and each a that starts no marker or day name is
    // copied, which makes "5a14:07a: 5".
    const Case cases[] = {
        {u"yyyy-mm-dd", u"2024-03-05"},
        {u"dd.mm.yyyy", u"05.03.2024"},
        {u"d.m.yy", u"5.3.24"},
        {u"y yyy yyyyy", u"24 2024 2024"},
        {u"YYYY-MM-DD HH:NN", u"2024-03-05 14:07"},
        {u"hh:mm", u"14:07"}, // minutes after an hour
        {u"HH:MM", u"14:07"},
        {u"hhmm", u"1407"},
        {u"hh 'x' mm", u"14 x 07"}, // quoted text does not break the rule
        {u"hh dd mm", u"14 05 03"}, // another letter does
        {u"dd.mm hh:mm", u"05.03 14:07"},
        {u"mm hh", u"03 14"}, // only after, never before
        {u"hh:nn:ss", u"14:07:09"},
        {u"h:n:s", u"14:7:9"},
        {u"hhh:nnn:sss", u"14:07:09"},
        {u"z|zz|zzz|zzzz", u"45|45|045|045"},
        {u"Mm", u"33"}, // runs are of one exact character
        {u"mmm mmmm", u"mar marca"},
        {u"hh:mmm", u"14:07"},
        {u"ddd dddd", u"wt. wtorek"},
        {u"aaa aaaa", u"wt. wtorek"},
        {u"ddddd", u"05.03.2024"},
        {u"dddddd", u"5 marca 2024"},
        {u"dddddddd", u"5 marca 2024"},
        {u"t", u"14:07"},
        {u"tt", u"14:07:09"},
        {u"c", u"05.03.2024 14:07:09"},
        {u"", u"05.03.2024 14:07:09"},
        {u"h:nn am/pm", u"2:07 pm"},
        {u"h:nn AM/PM", u"2:07 PM"},
        {u"h:nn a/p", u"2:07 p"},
        {u"h:nn A/P", u"2:07 P"},
        {u"hh 'am/pm'", u"14 am/pm"}, // a quoted marker is text
        {u"'yyyy' yyyy", u"yyyy 2024"},
        {u"\"dd\"dd", u"dd05"},
        {u"'it''s' d", u"its 5"},
        {u"'unterminated", u"unterminated"},
        {u"dd/mm/yyyy", u"05.03.2024"},
        {u"Data: d", u"5a14:07a: 5"}, // unquoted letters are tokens
        {u"x#-_ d", u"x#-_ 5"},
    };
    for (const Case& c : cases) {
        const QString format = QString::fromUtf16(c.format);
        EXPECT_EQ(FormatDateTime(format, dt, fs), QString::fromUtf16(c.expected)) << format.toStdString();
    }
}

TEST(FormatDateTime, SeparatorsComeFromTheSettings)
{
    TFormatSettings fs = PolishLike();
    // The slash and the colon in a format are placeholders, so these characters replace them in
    // the output.
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u'.';
    const TDateTime dt = DateTimeOf(2024, 3, 5, 14, 7);
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy hh:nn"_qs, dt, fs), u"05-03-2024 14.07"_qs);
    // The substitution also applies inside a format reached through ddddd.
    fs.ShortDateFormat = u"dd/mm/yyyy"_qs;
    EXPECT_EQ(FormatDateTime(u"ddddd"_qs, dt, fs), u"05-03-2024"_qs);
    // A null separator prints nothing, and no null character ends up in the text.
    fs.DateSeparator = QChar(0);
    EXPECT_EQ(FormatDateTime(u"dd/mm"_qs, dt, fs), u"0503"_qs);
}

TEST(FormatDateTime, TwelveHourClock)
{
    TFormatSettings fs = PolishLike();
    fs.TimeAMString = u"rano"_qs;
    fs.TimePMString = u"po południu"_qs;
    struct Case
    {
        int hour;
        const char16_t* expected;
    };
    // Hours 0 and 12 both print as 12. The am/pm token prints its own letters, while ampm takes
    // the strings from the settings, so each row shows the two side by side.
    const Case cases[] = {
        {0, u"12:30 am rano"},
        {11, u"11:30 am rano"},
        {12, u"12:30 pm po południu"},
        {23, u"11:30 pm po południu"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(u"h:nn am/pm ampm"_qs, DateTimeOf(2024, 3, 5, c.hour, 30), fs), QString::fromUtf16(c.expected))
            << c.hour;
    // The ampm token alone is enough to switch h to the twelve-hour clock.
    EXPECT_EQ(FormatDateTime(u"h:nn ampm"_qs, DateTimeOf(2024, 3, 5, 0, 30), fs), u"12:30 rano"_qs);
}

TEST(FormatDateTime, MidnightAndNestedFormats)
{
    TFormatSettings fs = PolishLike();
    // The c format drops the time at exact midnight.
    EXPECT_EQ(FormatDateTime(u"c"_qs, D(2024, 3, 5), fs), u"05.03.2024"_qs);
    EXPECT_EQ(DateTimeToStr(D(2024, 3, 5), fs), u"05.03.2024"_qs);
    // One millisecond is enough to bring the time back, even though the long time format has no
    // place to show it.
    EXPECT_EQ(DateTimeToStr(DateTimeOf(2024, 3, 5, 0, 0, 0, 1), fs), u"05.03.2024 00:00:00"_qs);
    EXPECT_EQ(DateToStr(DateTimeOf(2024, 3, 5, 14, 7), fs), u"05.03.2024"_qs);
    EXPECT_EQ(TimeToStr(DateTimeOf(2024, 3, 5, 14, 7, 9), fs), u"14:07:09"_qs);
    // A format that names itself is expanded once, not forever.
    fs.ShortDateFormat = u"dd ddddd"_qs;
    // The outer ddddd expands to "dd ddddd"; dd gives 05, the space is kept, and the inner ddddd
    // yields nothing.
    EXPECT_EQ(FormatDateTime(u"ddddd"_qs, D(2024, 3, 5), fs), u"05 "_qs);
}

TEST(FormatDateTime, BeforeNineteenHundred)
{
    const TFormatSettings fs = PolishLike();
    EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn dddd"_qs, -1.25, fs), u"1899-12-29 06:00 piątek"_qs);
    // Zero is formatted as a real date, not as an empty value.
    EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn"_qs, 0, fs), u"1899-12-30 00:00"_qs);
}

// --- Reading dates -----------------------------------------------------------

class StrToDateTest : public ::testing::Test
{
protected:
    // A date without a year takes the current one, and two-digit years depend on it too, so each
    // test of this fixture starts in June 2026.
    ScopedClock clock_{EncodeDateTime(2026, 6, 15, 10, 0, 0, 0)};
};

TEST_F(StrToDateTest, PolishDates)
{
    const TFormatSettings fs = PolishLike();
    struct Case
    {
        const char16_t* text;
        Ymd expected;
    };
    // A missing year becomes 2026, the clock's year. One closing separator is accepted after a
    // full date. Three year digits are taken literally, so "024" is year 24, while "24" goes
    // through the century window and becomes 2024.
    const Case cases[] = {
        {u"05.03.2024", {2024, 3, 5}},  {u"5.3.2024", {2024, 3, 5}},    {u" 5 . 3 . 2024 ", {2024, 3, 5}},
        {u"05.03.2024.", {2024, 3, 5}}, {u"29.02.2024", {2024, 2, 29}}, {u"05.03", {2026, 3, 5}},
        {u"05.03.24", {2024, 3, 5}},    {u"05.03.76", {1976, 3, 5}},    {u"05.03.75", {2075, 3, 5}},
        {u"05.03.024", {24, 3, 5}},     {u"01.01.0001", {1, 1, 1}},     {u"31.12.9999", {9999, 12, 31}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        TDateTime v = -1;
        ASSERT_TRUE(TryStrToDate(text, v, fs)) << text.toStdString();
        EXPECT_EQ(v, D(c.expected.y, c.expected.m, c.expected.d)) << text.toStdString();
    }
}

TEST_F(StrToDateTest, RefusesWhatIsNotADate)
{
    const TFormatSettings fs = PolishLike();
    // The closing separator is accepted after a year but not after day and month, so "05.03."
    // fails although "05.03" is read. A time, a sign, a foreign separator or more than four year
    // digits also refuses the whole text.
    const char16_t* bad[] = {u"",
                             u"5",
                             u"05.",
                             u"05.03.",
                             u"31.02.2024",
                             u"29.02.2023",
                             u"00.01.2024",
                             u"05-03-2024",
                             u"05.03.2024 12:00",
                             u"05.03.2024x",
                             u"05.03.20245",
                             u"x05.03.2024",
                             u"05..03.2024",
                             u"05.03.2024..",
                             u"-5.03.2024",
                             u"05.13.2024",
                             u"05.03.10000"};
    for (const char16_t* t : bad) {
        FZ_ROW(t);
        const QString text = QString::fromUtf16(t);
        // Neither the marker nor the default of 7 below is a value the parser could plausibly
        // produce from these rows, so a partial write is visible.
        TDateTime v = 42;
        EXPECT_FALSE(TryStrToDate(text, v, fs)) << text.toStdString();
        EXPECT_EQ(v, 42) << text.toStdString();
        EXPECT_EQ(StrToDateDef(text, 7, fs), 7);
    }
    EXPECT_EQ(MessageOf<EConvertError>([&] { StrToDate(u"31.02.2024"_qs, fs); }),
              u"'31.02.2024' is not a valid date"_qs);
}

TEST_F(StrToDateTest, OrderComesFromTheShortDateFormat)
{
    const TFormatSettings iso = IsoLike();
    TDateTime v = 0;
    ASSERT_TRUE(TryStrToDate(u"2024-03-05"_qs, v, iso));
    EXPECT_EQ(v, D(2024, 3, 5));
    ASSERT_TRUE(TryStrToDate(u"24-03-05"_qs, v, iso));
    EXPECT_EQ(v, D(2024, 3, 5));
    // With two parts the order of month and day still follows the format, and the year comes from
    // the clock.
    ASSERT_TRUE(TryStrToDate(u"03-05"_qs, v, iso)); // month and day of this year
    EXPECT_EQ(v, D(2026, 3, 5));
    // The first part is read as year 05 because the format begins with the year; the parser does
    // not try another order.
    EXPECT_FALSE(TryStrToDate(u"05-03-2024"_qs, v, iso)); // 2024 is no day
    EXPECT_FALSE(TryStrToDate(u"2024.03.05"_qs, v, iso));

    TFormatSettings us = PolishLike();
    us.ShortDateFormat = u"M/d/yyyy"_qs;
    us.DateSeparator = u'/';
    ASSERT_TRUE(TryStrToDate(u"03/05/2024"_qs, v, us));
    EXPECT_EQ(v, D(2024, 3, 5));
    ASSERT_TRUE(TryStrToDate(u"3/5"_qs, v, us));
    EXPECT_EQ(v, D(2026, 3, 5));

    // Lower-case format letters count the same.
    TFormatSettings lower = PolishLike();
    lower.ShortDateFormat = u"dd-mm-yyyy"_qs;
    lower.DateSeparator = u'-';
    ASSERT_TRUE(TryStrToDate(u"05-03-2024"_qs, v, lower));
    EXPECT_EQ(v, D(2024, 3, 5));
}

TEST_F(StrToDateTest, TwoDigitYearsUseTheWindowAndTheClock)
{
    TFormatSettings fs = PolishLike();
    struct Case
    {
        int window;
        const char16_t* text;
        int year;
    };
    // Under the 2026 clock, 95 covers 1931 to 2030 and 50 covers 1976 to 2075. A single digit is
    // expanded as well: "5" becomes 2005.
    const Case cases[] = {
        {95, u"01.01.30", 2030}, {95, u"01.01.31", 1931}, {95, u"01.01.37", 1937}, {95, u"05.03.24", 2024},
        {50, u"01.01.76", 1976}, {50, u"01.01.75", 2075}, {0, u"01.01.99", 2099},  {0, u"01.01.5", 2005},
    };
    for (const Case& c : cases) {
        fs.TwoDigitYearCenturyWindow = c.window;
        TDateTime v = 0;
        const QString text = QString::fromUtf16(c.text);
        ASSERT_TRUE(TryStrToDate(text, v, fs)) << text.toStdString();
        EXPECT_EQ(YearOf(v), c.year) << text.toStdString() << " window " << c.window;
    }
    // The same text in another year.
    fs.TwoDigitYearCenturyWindow = 95;
    // In 2040 a window of 95 covers 1945 to 2044, so 44 and 45 fall on opposite sides of the
    // split. This clock is a local object and is destroyed before the one in the fixture.
    ScopedClock later(D(2040, 1, 1));
    TDateTime v = 0;
    ASSERT_TRUE(TryStrToDate(u"01.01.40"_qs, v, fs));
    EXPECT_EQ(YearOf(v), 2040);
    ASSERT_TRUE(TryStrToDate(u"01.01.44"_qs, v, fs));
    EXPECT_EQ(YearOf(v), 2044);
    ASSERT_TRUE(TryStrToDate(u"01.01.45"_qs, v, fs));
    EXPECT_EQ(YearOf(v), 1945);
}

TEST_F(StrToDateTest, Times)
{
    TFormatSettings fs = PolishLike();
    struct Case
    {
        const char16_t* text;
        int h, n, s, ms;
    };
    // Digits after the decimal separator are a count of milliseconds, not a decimal fraction: ",5"
    // is 5 ms, not 500. A marker may stand before or after the time; 12 AM is hour 0 and 12 PM
    // stays 12.
    const Case cases[] = {
        {u"14:07", 14, 7, 0, 0},      {u"14:07:09", 14, 7, 9, 0}, {u"14:07:09,045", 14, 7, 9, 45},
        {u"14:07:09,5", 14, 7, 9, 5}, {u"14", 14, 0, 0, 0},       {u" 9 : 05 ", 9, 5, 0, 0},
        {u"2:07 PM", 14, 7, 0, 0},    {u"2:07 pm", 14, 7, 0, 0},  {u"PM 2:07", 14, 7, 0, 0},
        {u"12:00 AM", 0, 0, 0, 0},    {u"12:00 PM", 12, 0, 0, 0}, {u"0:00", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        TDateTime v = -1;
        ASSERT_TRUE(TryStrToTime(text, v, fs)) << text.toStdString();
        EXPECT_EQ(v, EncodeTime(c.h, c.n, c.s, c.ms)) << text.toStdString();
    }
    // With a marker the hour must lie from 1 to 12, so "13:00 PM" and "0:30 AM" fail. A trailing
    // separator needs digits after it.
    const char16_t* bad[] = {u"",         u"24:00",   u"14:60", u"14:",      u"14:07 x",
                             u"13:00 PM", u"0:30 AM", u"14.07", u"14:07:09,"};
    for (const char16_t* t : bad) {
        FZ_ROW(t);
        TDateTime v = 3;
        EXPECT_FALSE(TryStrToTime(QString::fromUtf16(t), v, fs)) << QString::fromUtf16(t).toStdString();
        EXPECT_EQ(v, 3);
    }
    fs.TimePMString = u"po południu"_qs;
    TDateTime v = 0;
    // The marker from the settings is matched without regard to case, including the Polish letters
    // and the space inside it.
    ASSERT_TRUE(TryStrToTime(u"2:07 Po Południu"_qs, v, fs));
    EXPECT_EQ(v, EncodeTime(14, 7, 0, 0));
    EXPECT_EQ(MessageOf<EConvertError>([&] { StrToTime(u"25:00"_qs, fs); }), u"'25:00' is not a valid time"_qs);
}

TEST_F(StrToDateTest, DatesWithTimes)
{
    const TFormatSettings fs = PolishLike();
    TDateTime v = 0;
    ASSERT_TRUE(TryStrToDateTime(u"05.03.2024 14:07:09"_qs, v, fs));
    EXPECT_EQ(v, DateTimeOf(2024, 3, 5, 14, 7, 9));
    ASSERT_TRUE(TryStrToDateTime(u"05.03.2024"_qs, v, fs));
    EXPECT_EQ(v, D(2024, 3, 5));
    // A time alone is stored as the bare fraction, which places it on day 0.
    ASSERT_TRUE(TryStrToDateTime(u"14:07"_qs, v, fs));
    EXPECT_EQ(v, EncodeTime(14, 7, 0, 0));
    // The parts cannot simply be added for a day before zero: -1 + 0.25 is -0.75, which reads as
    // 30 December at 18:00. The time has to be subtracted, giving -1.25.
    ASSERT_TRUE(TryStrToDateTime(u"29.12.1899 06:00"_qs, v, fs));
    EXPECT_EQ(v, -1.25);

    // Machine text written as "yyyy-MM-dd hh:mm:ss".
    const TFormatSettings iso = IsoLike();
    ASSERT_TRUE(TryStrToDateTime(u"2024-03-05 14:07:09"_qs, v, iso));
    EXPECT_EQ(v, DateTimeOf(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(StrToDateTimeDef(u"2024-03-05 25:00"_qs, 9, iso), 9);

    for (const char16_t* t : {u"05.03.2024 25:00", u"05.03.2024 14:07 x", u"x", u"31.02.2024 10:00"}) {
        // The marker is set again for each row, because the earlier successful reads left their
        // own values in v.
        v = 11;
        EXPECT_FALSE(TryStrToDateTime(QString::fromUtf16(t), v, fs)) << QString::fromUtf16(t).toStdString();
        EXPECT_EQ(v, 11);
    }
    EXPECT_EQ(MessageOf<EConvertError>([&] { StrToDateTime(u"x"_qs, fs); }), u"'x' is not a valid date and time"_qs);
}

TEST_F(StrToDateTest, FormatAndReadAgree)
{
    const TFormatSettings fs = PolishLike();
    // The samples have whole seconds because the long time format drops milliseconds, which could
    // then not be read back. Year 1 is written as 0001, and its four digits keep it out of the
    // century window. The other rows cover a leap day, a negative value and the last day of the
    // calendar.
    for (const TDateTime dt :
         {DateTimeOf(2024, 2, 29, 23, 59, 59), DateTimeOf(1899, 12, 29, 6, 0, 1), DateTimeOf(1, 1, 1, 0, 0, 1), DateTimeOf(9999, 12, 31, 12, 0, 0)}) {
        TDateTime back = 0;
        ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(dt, fs), back, fs)) << DateTimeToStr(dt, fs).toStdString();
        EXPECT_EQ(back, dt);
    }
}
