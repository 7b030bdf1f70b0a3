/*
 * Converts between TDateTime, a double counting days with the time of day as its fraction, and
 * calendar parts, text and Qt's types. Decoding goes through DateTimeToTimeStamp, which rounds to
 * the millisecond; encoding checks the parts before computing. Text is written by
 * DateTimeFormatter from a format string, and read by scanners that move one shared position along
 * the input. The Try functions answer false on failure and leave the caller's value untouched; the
 * raising and Def forms are built on them. Overloads without settings pass SystemFormatSettings().
 */
#include "platform/runtime/datetime.h"

#include "platform/runtime/clock.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// The first index is IsLeapYear's result: 0 for a common year, 1 for a leap year.
constexpr int kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Beyond this the millisecond count no longer fits in 64 bits.
constexpr double kMaxAbsDays = 1e11;

// The runtime's time stamp: days since 1 January of year 1 (that day being 1) and
// milliseconds of the day. Everything that decodes a TDateTime goes through it, so
// that rounding to the millisecond and the reading of negative values agree.
struct TimeStamp
{
    // Zero or less means a day before year 1, which DecodeDate refuses.
    std::int64_t date = 0;
    // From 0 to MSecsPerDay - 1, not negative even for a negative TDateTime.
    int time = 0;
};

// In a negative value the whole part counts days backwards but the fraction still runs forwards
// from midnight. So -1.25 is day -1 at 06:00: the count is -108000000 ms, the division truncates
// to -1, and the remainder of the absolute count is 21600000 ms.
TimeStamp DateTimeToTimeStamp(TDateTime dt)
{
    TimeStamp ts;
    if (!std::isfinite(dt) || std::fabs(dt) > kMaxAbsDays)
        return ts; // decodes as year 0, like any value before year 1
    // The whole value is rounded before it is split, so a time less than half a millisecond before
    // midnight carries into the next day and the time part stays below a full day.
    const auto ms = static_cast<std::int64_t>(std::nearbyint(dt * double(MSecsPerDay)));
    ts.date = DateDelta + ms / MSecsPerDay;
    ts.time = static_cast<int>((ms < 0 ? -ms : ms) % MSecsPerDay);
    return ts;
}

// In C++ the remainder takes the sign of the dividend: -1 % 7 is -1, which becomes 6 here. Day
// numbers can be negative, and DayName uses the weekday as an array index.
int PositiveMod7(std::int64_t v)
{
    return static_cast<int>(((v % 7) + 7) % 7);
}

// Pads but does not cut: 7 with two digits gives "07", 123 with two digits stays "123".
QString Number(int value, int minDigits)
{
    return QString::number(value).rightJustified(minDigits, u'0');
}

bool StartsWithCI(const QString& s, int pos, QLatin1StringView what)
{
    return s.size() - pos >= what.size()
        && QStringView(s).mid(pos, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

QString MonthName(const std::array<QString, 12>& names, int month)
{
    // A date that does not decode has month 0 and gets an empty name instead of an index of -1.
    return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

QString DayName(const std::array<QString, 7>& names, TDateTime dt)
{
    // DayOfWeek is 1 for Sunday, so the names must start with Sunday.
    return names[DayOfWeek(dt) - 1];
}

// The runtime's format interpreter: one pass over the format; tokens that stand for
// other formats (ddddd, dddddd, t, tt, c) recurse, at most one level deep.
class DateTimeFormatter
{
public:
    DateTimeFormatter(TDateTime dt, const TFormatSettings& fs) : dt_(dt), fs_(fs) { }

    // out_ is not cleared here, so one formatter serves a single Run.
    QString Run(const QString& format)
    {
        Append(format.isEmpty() ? QStringLiteral("C") : format);
        return out_;
    }

private:
    // Appends the expansion of f to out_. The decoded parts, lastToken and the 12-hour flag belong
    // to one call, so a nested format starts afresh: an AM/PM marker in the outer format does not
    // change the hours of a nested time format.
    void Append(const QString& f)
    {
        // Stops a format that refers to itself, such as a ShortDateFormat containing ddddd, from
        // recursing without end.
        if (f.isEmpty() || level_ >= 2)
            return;
        ++level_;
        char16_t lastToken = u' ';
        bool dateDecoded = false;
        bool timeDecoded = false;
        bool use12HourClock = false;
        int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
        // The parts are decoded when a token first needs them, then reused for the rest of this
        // call.
        const auto getDate = [&] {
            if (!dateDecoded) {
                DecodeDate(dt_, year, month, day);
                dateDecoded = true;
            }
        };
        const auto getTime = [&] {
            if (!timeDecoded) {
                DecodeTime(dt_, hour, min, sec, msec);
                timeDecoded = true;
            }
        };

        const int n = f.size();
        int i = 0;
        while (i < n) {
            const QChar starter = f[i];
            // A surrogate pair is copied whole, so its halves are not examined as tokens. It also
            // ends the effect of an earlier h on a following m.
            if (starter.isHighSurrogate()) {
                out_ += starter;
                ++i;
                if (i < n && f[i].isLowSurrogate())
                    out_ += f[i++];
                lastToken = u' ';
                continue;
            }
            ++i;
            // The run of the same character (exact case) that starts here.
            const auto getCount = [&] {
                const int start = i;
                while (i < n && f[i] == starter)
                    ++i;
                // i already stands past the starter, hence the + 1. As the case must match, "Mm"
                // is two tokens of one letter each.
                return i - start + 1;
            };

            char16_t token = starter.unicode();
            if (token >= u'a' && token <= u'z')
                token -= 32;
            if (token >= u'A' && token <= u'Z') {
                // An m whose preceding letter token is h means minutes. Separators and quoted text
                // leave lastToken alone, so in "h:m m" the first m is the minute; it is stored as
                // N, which makes the second m the month.
                if (token == u'M' && lastToken == u'H')
                    token = u'N';
                lastToken = token;
            }

            switch (token) {
            case u'Y': {
                const int count = getCount();
                getDate();
                // For 2024, y and yy both give "24"; three or more give "2024".
                if (count <= 2)
                    out_ += Number(year % 100, 2);
                else
                    out_ += Number(year, 4);
                break;
            }
            case u'M': {
                const int count = getCount();
                getDate();
                if (count <= 2)
                    out_ += Number(month, count);
                else if (count == 3)
                    out_ += MonthName(fs_.ShortMonthNames, month);
                else
                    out_ += MonthName(fs_.LongMonthNames, month);
                break;
            }
            case u'D': {
                const int count = getCount();
                if (count <= 2) {
                    getDate();
                    out_ += Number(day, count);
                } else if (count == 3) {
                    out_ += DayName(fs_.ShortDayNames, dt_);
                } else if (count == 4) {
                    out_ += DayName(fs_.LongDayNames, dt_);
                } else if (count == 5) {
                    Append(fs_.ShortDateFormat);
                } else {
                    Append(fs_.LongDateFormat);
                }
                break;
            }
            case u'H': {
                int count = getCount();
                getTime();
                // A 12-hour marker before the next hour token switches the clock.
                bool betweenQuotes = false;
                // The hour is written before its marker is reached, so the rest of the format is
                // searched first. Quoted text cannot supply a marker, and the first unquoted a
                // ends the search whether or not it begins one.
                for (int p = i; p < n; ++p) {
                    const QChar c = f[p];
                    if (c == u'A' || c == u'a') {
                        if (betweenQuotes)
                            continue;
                        if (StartsWithCI(f, p, QLatin1StringView("AM/PM"))
                            || StartsWithCI(f, p, QLatin1StringView("A/P"))
                            || StartsWithCI(f, p, QLatin1StringView("AMPM")))
                            use12HourClock = true;
                        break;
                    }
                    if (c == u'H' || c == u'h')
                        break;
                    if (c == u'\'' || c == u'"')
                        betweenQuotes = !betweenQuotes;
                }
                int h = hour;
                // Hour 0 is shown as 12, 12 stays 12, and 13 becomes 1.
                if (use12HourClock) {
                    if (h == 0)
                        h = 12;
                    else if (h > 12)
                        h -= 12;
                }
                out_ += Number(h, std::min(count, 2));
                break;
            }
            case u'N': {
                const int count = getCount();
                getTime();
                out_ += Number(min, std::min(count, 2));
                break;
            }
            case u'S': {
                const int count = getCount();
                getTime();
                out_ += Number(sec, std::min(count, 2));
                break;
            }
            case u'Z': {
                const int count = getCount();
                getTime();
                out_ += Number(msec, std::min(count, 3));
                break;
            }
            case u'T': {
                const int count = getCount();
                Append(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat);
                break;
            }
            case u'A': {
                getTime();
                // The position of the a itself, since i has already moved past it. Each branch
                // below then advances i by the marker's length less one.
                const int p = i - 1;
                if (StartsWithCI(f, p, QLatin1StringView("AM/PM"))) {
                    // The text is copied from the format, which keeps its case: at 15:00 "am/pm"
                    // writes "pm", the two characters from p + 3.
                    out_ += f.mid(hour >= 12 ? p + 3 : p, 2);
                    i += 4;
                    // Serves hour tokens that come after the marker, as in "am/pm h", where the
                    // search ahead from h does not find it.
                    use12HourClock = true;
                } else if (StartsWithCI(f, p, QLatin1StringView("A/P"))) {
                    out_ += f[hour >= 12 ? p + 2 : p];
                    i += 2;
                    use12HourClock = true;
                } else if (StartsWithCI(f, p, QLatin1StringView("AMPM"))) {
                    out_ += hour < 12 ? fs_.TimeAMString : fs_.TimePMString;
                    i += 3;
                    use12HourClock = true;
                } else if (StartsWithCI(f, p, QLatin1StringView("AAAA"))) {
                    // Must be tested before AAA, which would also match the first three letters of
                    // AAAA.
                    out_ += DayName(fs_.LongDayNames, dt_);
                    i += 3;
                } else if (StartsWithCI(f, p, QLatin1StringView("AAA"))) {
                    out_ += DayName(fs_.ShortDayNames, dt_);
                    i += 2;
                } else {
                    out_ += starter;
                }
                break;
            }
            case u'C': {
                getCount();
                Append(fs_.ShortDateFormat);
                getTime();
                // At exactly midnight, after rounding to the millisecond, the date stands alone.
                if (hour != 0 || min != 0 || sec != 0 || msec != 0) {
                    out_ += u' ';
                    Append(fs_.LongTimeFormat);
                }
                break;
            }
            case u'/':
                // A null separator writes nothing, so the parts run together.
                if (fs_.DateSeparator != QChar(0))
                    out_ += fs_.DateSeparator;
                break;
            case u':':
                if (fs_.TimeSeparator != QChar(0))
                    out_ += fs_.TimeSeparator;
                break;
            case u'\'':
            case u'"': {
                const int start = i;
                // A quote that is not closed takes in the rest of the format. The other kind of
                // quote is plain text inside.
                while (i < n && f[i] != starter)
                    ++i;
                out_ += QStringView(f).mid(start, i - start);
                if (i < n)
                    ++i;
                break;
            }
            default:
                out_ += starter;
                break;
            }
        }
        --level_;
    }

    TDateTime dt_;
    const TFormatSettings& fs_;
    QString out_;
    // 1 within the format given to Run, 2 within a format that one of its tokens stands for.
    int level_ = 0;
};

// --- The runtime's scanner of date and time text (positions 0-based) ----------

bool ScanBlanks(const QString& s, int& pos)
{
    const int start = pos;
    while (pos < s.size() && s[pos] == u' ')
        ++pos;
    return pos > start;
}

// Up to the first digit that makes the value reach 1000 (so at most four digits of a
// number that does not begin with zeros); count is the number of digits read.
bool ScanNumber(const QString& s, int& pos, int& number, int& count)
{
    ScanBlanks(s, pos);
    int i = pos;
    int n = 0;
    // "20240115" gives 2024 and leaves "0115" for the next scan. The limit also keeps the value at
    // 9999 or less, so it cannot overflow.
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && n < 1000) {
        n = n * 10 + (s[i].unicode() - u'0');
        ++i;
    }
    if (i == pos)
        return false;
    count = i - pos;
    pos = i;
    number = n;
    return true;
}

bool ScanString(const QString& s, int& pos, const QString& symbol)
{
    // An empty symbol would match at any position, so an unset AM or PM string must count as
    // absent.
    if (symbol.isEmpty())
        return false;
    ScanBlanks(s, pos);
    if (QStringView(s).mid(pos, symbol.size()).compare(symbol, Qt::CaseInsensitive) != 0)
        return false;
    pos += symbol.size();
    return true;
}

// Blanks before ch are skipped even when ch is not found, so pos may have moved after false.
// Callers that treat the character as optional simply continue from there.
bool ScanChar(const QString& s, int& pos, QChar ch)
{
    // When the separator is itself a blank, a run of blanks counts as one separator.
    if (ch == u' ' && ScanBlanks(s, pos))
        return true;
    ScanBlanks(s, pos);
    if (pos < s.size() && s[pos] == ch) {
        ++pos;
        return true;
    }
    return false;
}

enum class DateOrder { MDY, DMY, YMD };

// The first d, m or y (or e) of the short date format decides.
DateOrder GetDateOrder(const QString& format)
{
    for (const QChar c : format) {
        // Clearing bit 0x20 turns a lower-case letter into its capital, so both cases are matched.
        // A format with none of these letters falls through to month, day, year.
        switch (c.toLatin1() & 0xDF) {
        case 'E':
        case 'Y':
            return DateOrder::YMD;
        case 'M':
            return DateOrder::MDY;
        case 'D':
            return DateOrder::DMY;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

// Reads two or three numbers and leaves pos after them and any blanks, so that TryStrToDateTime
// can go on with the time. The numbers are assigned to year, month and day by the short date
// format, and TryEncodeDate checks their ranges.
bool ScanDate(const QString& s, int& pos, TDateTime& date, const TFormatSettings& fs)
{
    const DateOrder order = GetDateOrder(fs.ShortDateFormat);
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(ScanNumber(s, pos, n1, l1) && ScanChar(s, pos, fs.DateSeparator) && ScanNumber(s, pos, n2, l2)))
        return false;
    int y = 0, m = 0, d = 0;
    if (ScanChar(s, pos, fs.DateSeparator)) {
        if (!ScanNumber(s, pos, n3, l3))
            return false;
        int yearLen = 0;
        switch (order) {
        case DateOrder::MDY:
            y = n3, yearLen = l3, m = n1, d = n2;
            break;
        case DateOrder::DMY:
            y = n3, yearLen = l3, m = n2, d = n1;
            break;
        case DateOrder::YMD:
            y = n1, yearLen = l1, m = n2, d = n3;
            break;
        }
        // The digits typed decide, not the value: "24" is placed in a century, while "0024" has
        // length 4 and stays year 24.
        if (yearLen <= 2)
            y = ExpandTwoDigitYear(y, fs.TwoDigitYearCenturyWindow);
    } else {
        // With two numbers the current year is assumed. A year-first order then reads them as
        // month and day, like the month-first one.
        y = CurrentYear();
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // Accepts a closing separator, as in "31.12.2024." when the separator is a point.
    ScanChar(s, pos, fs.DateSeparator);
    ScanBlanks(s, pos);
    return TryEncodeDate(y, m, d, date);
}

// Takes an AM or PM marker before or after the digits, in the settings' wording or as plain AM and
// PM. Minutes, seconds and milliseconds are optional, so "7" alone is 07:00.
bool ScanTime(const QString& s, int& pos, TDateTime& time, const TFormatSettings& fs)
{
    const auto scanAm = [&] { return ScanString(s, pos, fs.TimeAMString) || ScanString(s, pos, QStringLiteral("AM")); };
    const auto scanPm = [&] { return ScanString(s, pos, fs.TimePMString) || ScanString(s, pos, QStringLiteral("PM")); };
    int baseHour = -1;
    // baseHour stays -1 without a marker, which means a 24-hour clock; a marker found here stops
    // the second search after the digits.
    if (scanAm())
        baseHour = 0;
    else if (scanPm())
        baseHour = 12;
    if (baseHour >= 0)
        ScanBlanks(s, pos);
    int hour = 0, min = 0, sec = 0, msec = 0, junk = 0;
    if (!ScanNumber(s, pos, hour, junk))
        return false;
    if (ScanChar(s, pos, fs.TimeSeparator)) {
        if (!ScanNumber(s, pos, min, junk))
            return false;
        if (ScanChar(s, pos, fs.TimeSeparator)) {
            if (!ScanNumber(s, pos, sec, junk))
                return false;
            // The digits are a count of milliseconds, not a decimal fraction: 5 here is 5 ms. A
            // separator without digits after it is refused.
            if (ScanChar(s, pos, fs.DecimalSeparator) && !ScanNumber(s, pos, msec, junk))
                return false;
        }
    }
    if (baseHour < 0) {
        if (scanAm())
            baseHour = 0;
        else if (scanPm())
            baseHour = 12;
    }
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12. Since 12 becomes 0 before the base is added, 12
        // AM is 0, 12 PM is 12 and 1 PM is 13.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    ScanBlanks(s, pos);
    return TryEncodeTime(hour, min, sec, msec, time);
}

TDateTime CombineDateTime(TDateTime date, TDateTime time)
{
    // Before day zero the time is subtracted, to match what DateTimeToTimeStamp reads: day -1 with
    // 0.25 gives -1.25, which decodes as day -1 at 06:00.
    return date >= 0 ? date + time : date - time;
}

[[noreturn]] void RaiseConvertError(const char* pattern, const QString& text)
{
    throw EConvertError(QString::fromLatin1(pattern).arg(text));
}

} // namespace

// --- Calendar ----------------------------------------------------------------

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    // The range check above protects this index; callers get 0 days for an impossible month.
    return kMonthDays[IsLeapYear(year)][month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInAMonth(year, month);
}

// --- Encoding and decoding ---------------------------------------------------

bool TryEncodeDate(int year, int month, int day, TDateTime& date)
{
    if (!IsValidDate(year, month, day))
        return false;
    const int* table = kMonthDays[IsLeapYear(year)];
    for (int i = 0; i < month - 1; ++i)
        day += table[i];
    // Counts the days of the completed years, with a leap day for each fourth year except
    // centuries not divisible by 400. For 1 March 2000, day is 31 + 29 + 1 = 61 and y is 1999, so
    // the number is 729635 + 499 - 19 + 4 + 61 = 730180 before DateDelta is taken off.
    const int y = year - 1;
    date = double(y * 365 + y / 4 - y / 100 + y / 400 + day - DateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time)
{
    // Hour 24 and second 60 are refused, so the result is always below one whole day.
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    time = double(((hour * 60 + min) * 60 + sec) * 1000 + msec) / double(MSecsPerDay);
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value)
{
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time))
        return false;
    value = CombineDateTime(date, time);
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, result)) {
        // The message is put together from the raw numbers, because parts that failed to encode
        // have no TDateTime to format.
        const TFormatSettings& fs = SystemFormatSettings();
        const QString text = QString::number(year) + fs.DateSeparator + QString::number(month) + fs.DateSeparator
            + QString::number(day) + u' ' + QString::number(hour) + fs.TimeSeparator + QString::number(min)
            + fs.TimeSeparator + QString::number(sec) + fs.DecimalSeparator + QString::number(msec);
        RaiseConvertError("'%1' is not a valid date and time", text);
    }
    return result;
}

// Peels off cycles of 400, 100, 4 and 1 years, then months. Day number 730180 becomes 730179
// counted from 0: four 400-year cycles leave 145791, three centuries 36219, 24 four-year cycles
// 1155 and three years 60, which is 1 March 2000. Before year 1 the parts are 0 and the result is
// false.
bool DecodeDate(TDateTime dt, int& year, int& month, int& day)
{
    constexpr int D1 = 365;
    constexpr int D4 = D1 * 4 + 1;
    constexpr int D100 = D4 * 25 - 1;
    constexpr int D400 = D100 * 4 + 1;

    std::int64_t t = DateTimeToTimeStamp(dt).date;
    if (t <= 0) {
        year = month = day = 0;
        return false;
    }
    --t;
    std::int64_t y = 1 + (t / D400) * 400;
    t %= D400;
    std::int64_t i = t / D100;
    std::int64_t d = t % D100;
    // The last day of a 400-year cycle divides out as a fifth century, because the fourth is one
    // day longer. It is put back into the fourth; 31 December 2000 takes this path.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d %= D4;
    y += i * 4;
    i = d / D1;
    d %= D1;
    // Likewise the 366th day of a leap year would count as a fifth year of its four-year cycle.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    const int* table = kMonthDays[IsLeapYear(static_cast<int>(y))];
    int m = 0;
    // d is by now less than the length of year y, so the loop ends within the twelve months.
    while (d >= table[m]) {
        d -= table[m];
        ++m;
    }
    year = static_cast<int>(y);
    month = m + 1;
    day = static_cast<int>(d) + 1;
    return true;
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec)
{
    const int t = DateTimeToTimeStamp(dt).time;
    const int minutes = t / 60000;
    const int rest = t % 60000;
    hour = minutes / 60;
    min = minutes % 60;
    sec = rest / 1000;
    msec = rest % 1000;
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec)
{
    // The result is not passed on: a date before year 1 shows as zeros in year, month and day,
    // while the time is still decoded.
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

int YearOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // 0 when the date does not decode; MonthOf and DayOf do the same.
    return y;
}

int MonthOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return m;
}

int DayOf(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return d;
}

int DayOfWeek(TDateTime dt)
{
    // Day 1 of year 1 is a Monday: 1 % 7 + 1 gives 2, with Sunday as 1.
    return PositiveMod7(DateTimeToTimeStamp(dt).date) + 1;
}

int DayOfTheWeek(TDateTime dt)
{
    // Shifted by one day so that Monday is 1 and Sunday is 7.
    return PositiveMod7(DateTimeToTimeStamp(dt).date - 1) + 1;
}

TDateTime DateOf(TDateTime dt)
{
    // Truncates towards zero, so -1.25 gives -1, the day it decodes to.
    return std::trunc(dt);
}

TDateTime TimeOf(TDateTime dt)
{
    // Negative for a negative dt: -1.25 gives -0.25, which DecodeTime still reads as 06:00.
    return dt - std::trunc(dt);
}

TDateTime IncMonth(TDateTime dt, int months)
{
    int year, month, day;
    DecodeDate(dt, year, month, day);
    const int sign = months >= 0 ? 1 : -1;
    year += months / 12;
    month += months % 12;
    // The remainder keeps the sign of months, so month can miss the range by less than a year on
    // either side. January less two months gives -1, which becomes November of the year before.
    if (month < 1 || month > 12) {
        year += sign;
        month -= 12 * sign;
    }
    // The day is held to the end of a shorter month: 31 January plus one month is 28 or 29
    // February. A dt that does not decode has day 0, so EncodeDate raises.
    day = std::min(day, DaysInAMonth(year, month));
    TDateTime result = EncodeDate(year, month, day);
    // The time of the original, with the sign rule of negative values.
    const double time = std::fabs(dt - std::trunc(dt));
    // The sign follows the new date, not the old one, since the move may cross day zero.
    return result >= 0 ? result + time : result - time;
}

TDateTime IncYear(TDateTime dt, int years)
{
    return IncMonth(dt, years * 12);
}

TDateTime IncDay(TDateTime dt, int days)
{
    return dt + days;
}

int DaysBetween(TDateTime a, TDateTime b)
{
    const auto ms = [](TDateTime v) {
        const TimeStamp ts = DateTimeToTimeStamp(v);
        // A true count of milliseconds, unlike the double for negative values. From -1.25 to 1.0
        // is 1 day and 18 hours, giving 1, where the difference of the doubles is 2.25.
        return ts.date * MSecsPerDay + ts.time;
    };
    const std::int64_t diff = ms(a) - ms(b);
    return static_cast<int>((diff < 0 ? -diff : diff) / MSecsPerDay);
}

// --- Two-digit years ---------------------------------------------------------

int ExpandTwoDigitYear(int year, int window, int currentYear)
{
    // The hundred years starting at base are the possible results when window is positive. With
    // current year 2024 and window 50, base is 1974: 80 gives 1980, while 30 gives 1930, which is
    // below base and becomes 2030. A window of 0 keeps the century of the current year.
    const int base = currentYear - window;
    int result = year + base / 100 * 100;
    if (window > 0 && result < base)
        result += 100;
    return result;
}

int ExpandTwoDigitYear(int year, int window)
{
    return ExpandTwoDigitYear(year, window, CurrentYear());
}

// --- Qt conversions ----------------------------------------------------------

QDateTime ToQDateTime(TDateTime dt, Qt::TimeSpec spec)
{
    int y, m, d, h, n, s, ms;
    if (!DecodeDate(dt, y, m, d))
        return QDateTime();
    DecodeTime(dt, h, n, s, ms);
    // spec only labels the parts; the clock time is not shifted.
    return QDateTime(QDate(y, m, d), QTime(h, n, s, ms), spec);
}

QDate ToQDate(TDateTime dt)
{
    int y, m, d;
    if (!DecodeDate(dt, y, m, d))
        return QDate();
    return QDate(y, m, d);
}

TDateTime FromQDateTime(const QDateTime& dt)
{
    // An invalid value, or a year outside 1 to 9999, gives 0, which callers cannot tell from a
    // real day zero at midnight.
    if (!dt.isValid())
        return 0;
    const QDate date = dt.date();
    const QTime time = dt.time();
    TDateTime result = 0;
    if (!TryEncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                           time.msec(), result))
        return 0;
    return result;
}

TDateTime FromQDate(const QDate& date)
{
    TDateTime result = 0;
    if (!date.isValid() || !TryEncodeDate(date.year(), date.month(), date.day(), result))
        return 0;
    return result;
}

// --- Date text ---------------------------------------------------------------

QString FormatDateTime(const QString& format, TDateTime dt, const TFormatSettings& fs)
{
    return DateTimeFormatter(dt, fs).Run(format);
}

QString FormatDateTime(const QString& format, TDateTime dt)
{
    return FormatDateTime(format, dt, SystemFormatSettings());
}

QString DateToStr(TDateTime dt, const TFormatSettings& fs)
{
    return FormatDateTime(fs.ShortDateFormat, dt, fs);
}

QString DateToStr(TDateTime dt)
{
    return DateToStr(dt, SystemFormatSettings());
}

QString TimeToStr(TDateTime dt, const TFormatSettings& fs)
{
    return FormatDateTime(fs.LongTimeFormat, dt, fs);
}

QString TimeToStr(TDateTime dt)
{
    return TimeToStr(dt, SystemFormatSettings());
}

QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs)
{
    // The empty format makes Run use C: the short date, then the long time unless it is midnight.
    return FormatDateTime(QString(), dt, fs);
}

QString DateTimeToStr(TDateTime dt)
{
    return DateTimeToStr(dt, SystemFormatSettings());
}

// --- Reading date text -------------------------------------------------------

bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs)
{
    int pos = 0;
    TDateTime date = 0;
    // Text left over after the date makes the whole input invalid, so a date followed by a time is
    // refused here.
    if (!ScanDate(text, pos, date, fs) || pos < text.size())
        return false;
    value = date;
    return true;
}

bool TryStrToDate(const QString& text, TDateTime& value)
{
    return TryStrToDate(text, value, SystemFormatSettings());
}

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs)
{
    int pos = 0;
    TDateTime time = 0;
    if (!ScanTime(text, pos, time, fs) || pos < text.size())
        return false;
    value = time;
    return true;
}

bool TryStrToTime(const QString& text, TDateTime& value)
{
    return TryStrToTime(text, value, SystemFormatSettings());
}

bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs)
{
    int pos = 0;
    TDateTime date = 0;
    if (ScanDate(text, pos, date, fs)) {
        TDateTime time = 0;
        // A date alone is complete and means midnight.
        if (pos >= text.size()) {
            value = date;
            return true;
        }
        if (ScanTime(text, pos, time, fs) && pos >= text.size()) {
            value = CombineDateTime(date, time);
            return true;
        }
    }
    // Reached when no date could be read or the rest was not a time. The whole text is scanned
    // again from its start as a time, so "10:30" gives a value with no date part.
    return TryStrToTime(text, value, fs);
}

bool TryStrToDateTime(const QString& text, TDateTime& value)
{
    return TryStrToDateTime(text, value, SystemFormatSettings());
}

TDateTime StrToDate(const QString& text, const TFormatSettings& fs)
{
    TDateTime result = 0;
    if (!TryStrToDate(text, result, fs))
        RaiseConvertError("'%1' is not a valid date", text);
    return result;
}

TDateTime StrToDate(const QString& text)
{
    return StrToDate(text, SystemFormatSettings());
}

TDateTime StrToTime(const QString& text, const TFormatSettings& fs)
{
    TDateTime result = 0;
    if (!TryStrToTime(text, result, fs))
        RaiseConvertError("'%1' is not a valid time", text);
    return result;
}

TDateTime StrToTime(const QString& text)
{
    return StrToTime(text, SystemFormatSettings());
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs)
{
    TDateTime result = 0;
    if (!TryStrToDateTime(text, result, fs))
        RaiseConvertError("'%1' is not a valid date and time", text);
    return result;
}

TDateTime StrToDateTime(const QString& text)
{
    return StrToDateTime(text, SystemFormatSettings());
}

TDateTime StrToDateDef(const QString& text, TDateTime def, const TFormatSettings& fs)
{
    TDateTime result = 0;
    // The scan has its own result variable, so def is returned unchanged when the text does not
    // convert.
    return TryStrToDate(text, result, fs) ? result : def;
}

TDateTime StrToDateDef(const QString& text, TDateTime def)
{
    return StrToDateDef(text, def, SystemFormatSettings());
}

TDateTime StrToDateTimeDef(const QString& text, TDateTime def, const TFormatSettings& fs)
{
    TDateTime result = 0;
    return TryStrToDateTime(text, result, fs) ? result : def;
}

TDateTime StrToDateTimeDef(const QString& text, TDateTime def)
{
    return StrToDateTimeDef(text, def, SystemFormatSettings());
}

} // namespace platform
