#pragma once

#include <QString>

class QDate;
class QDateTime;

namespace platform {

struct TFormatSettings;

// Days since 30 December 1899, the time of day as the fraction. Before that day the
// value is negative and its fraction is still read as a positive time: -1.25 is
// 29 December 1899, 06:00. Stored data hold this number, so every calculation
// here follows the design's runtime, not the calendar arithmetic of Qt.
using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = SecsPerDay * 1000;
// Days from 1 January of year 1 to 30 December 1899 inclusive.
inline constexpr int DateDelta = 693594;

// --- Calendar ----------------------------------------------------------------

bool IsLeapYear(int year);
// 28..31; 0 for a month outside 1..12.
int DaysInAMonth(int year, int month);
// Year 1..9999, month 1..12, a day that exists in that month.
bool IsValidDate(int year, int month, int day);

// --- Encoding and decoding ---------------------------------------------------

// False (and `date` untouched) for a date outside 1.1.0001 … 31.12.9999 or one
// that does not exist.
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
// Raises EConvertError "Invalid argument to date encode".
TDateTime EncodeDate(int year, int month, int day);
// Hour 0..23, minute and second 0..59, milliseconds 0..999; the result is the
// fraction of a day.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
// Raises EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int hour, int min, int sec, int msec);
// Date plus time; for a negative date the time is subtracted, as the runtime does.
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& value);
// Raises EConvertError "'<y>.<m>.<d> <h>:<n>:<s>,<ms>' is not a valid date and time"
// (separators of the system settings).
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

// The value is first rounded to whole milliseconds (halves to even), so 23:59:59.9996
// decodes as 0:00 of the next day. A value before 1 January of year 1, one too large
// to count in milliseconds, or one not finite decodes as year, month and day 0 (and
// time 0 for the last two); DecodeDate then returns false.
bool DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);

int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);

// 1 = Sunday … 7 = Saturday (the runtime's DayOfWeek; index + 1 into the day names).
int DayOfWeek(TDateTime dt);
// ISO: 1 = Monday … 7 = Sunday.
int DayOfTheWeek(TDateTime dt);

// The whole days (truncated toward zero) and the fraction.
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);

// Adds months; a day past the end of the target month becomes its last day
// (31 January + 1 month = 29 February in a leap year). The time is kept.
// Raises EConvertError when the year leaves 1..9999.
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime IncYear(TDateTime dt, int years = 1);
TDateTime IncDay(TDateTime dt, int days = 1);
// Whole days between two moments, order ignored (counted in whole milliseconds, so
// that negative values behave like positive ones).
int DaysBetween(TDateTime a, TDateTime b);

// --- Two-digit years ---------------------------------------------------------

// A two-digit year (0..99) placed as the runtime's date reading does: base =
// currentYear - window; the year goes into base's century and, when the window is
// above 0 and the result is below base, 100 is added. Window 0 means the current
// century. Example, current year 2026, window 95: 30 → 2030, 31 → 1931.
int ExpandTwoDigitYear(int year, int window, int currentYear);
// The same with the current year of the clock.
int ExpandTwoDigitYear(int year, int window);

// --- Qt conversions ----------------------------------------------------------

// Date and time as decoded above, in the given time specification (no conversion:
// a TDateTime has no zone). An undecodable value gives an invalid QDateTime.
QDateTime ToQDateTime(TDateTime dt, Qt::TimeSpec spec = Qt::LocalTime);
QDate ToQDate(TDateTime dt);
// The date and time as the QDateTime shows them in its own zone (call toUTC() or
// toLocalTime() first to choose); 0 for an invalid value or a year outside 1..9999.
TDateTime FromQDateTime(const QDateTime& dt);
TDateTime FromQDate(const QDate& date);

// --- Date text ---------------------------------------------------------------

// The runtime's format tokens (letters in either case):
//   d dd          day without / with leading zero
//   ddd dddd      short / long day name
//   ddddd         ShortDateFormat;  dddddd (and longer) LongDateFormat
//   m mm          month number; right after an h or hh token (other letters reset
//                 this, separators and quoted text do not) they mean minutes
//   mmm mmmm      short / long month name
//   yy (or y)     two-digit year; yyy, yyyy four digits
//   h hh  n nn  s ss   hour, minute, second (24 h unless a 12-hour token follows)
//   z zzz         milliseconds (z without padding, zz two digits, zzz three)
//   t tt          ShortTimeFormat / LongTimeFormat
//   am/pm a/p     12-hour clock, the marker copied in the case written
//   ampm          12-hour clock with TimeAMString / TimePMString
//   aaa aaaa      short / long day name
//   c             ShortDateFormat, then " " and LongTimeFormat unless midnight
//   /  :          DateSeparator / TimeSeparator
//   '…' "…"       literal text
// Any other character is copied. Formats referred to by ddddd, dddddd, t, tt and c
// are expanded one level deep only. An empty format means "c".
QString FormatDateTime(const QString& format, TDateTime dt, const TFormatSettings& fs);
QString FormatDateTime(const QString& format, TDateTime dt);

// ShortDateFormat; LongTimeFormat; "c" (the time only when it is not midnight).
QString DateToStr(TDateTime dt, const TFormatSettings& fs);
QString DateToStr(TDateTime dt);
QString TimeToStr(TDateTime dt, const TFormatSettings& fs);
QString TimeToStr(TDateTime dt);
QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs);
QString DateTimeToStr(TDateTime dt);

// --- Reading date text -------------------------------------------------------

// The runtime's date reading: blanks (U+0020) allowed around every item; two or
// three numbers separated by DateSeparator, their order day/month/year taken from
// the first of d, m or y in ShortDateFormat (y first: year, month, day; m first:
// month, day, year). With two numbers the year is the clock's current year. A year
// written with one or two digits goes through the century window
// TwoDigitYearCenturyWindow. One trailing DateSeparator is allowed; nothing else may
// follow. The date must exist.
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs);
bool TryStrToDate(const QString& text, TDateTime& value);
// Hours, then optionally ":" minutes, ":" seconds and DecimalSeparator milliseconds
// (the digits read as a count of milliseconds), with TimeSeparator; an AM/PM marker
// (TimeAMString/TimePMString or "AM"/"PM", any case) before or after makes the hour a
// 12-hour one (1..12).
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs);
bool TryStrToTime(const QString& text, TDateTime& value);
// A date followed by an optional time, or a time alone.
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs);
bool TryStrToDateTime(const QString& text, TDateTime& value);

// Raise EConvertError "'<text>' is not a valid date" / "… valid time" /
// "… valid date and time".
TDateTime StrToDate(const QString& text, const TFormatSettings& fs);
TDateTime StrToDate(const QString& text);
TDateTime StrToTime(const QString& text, const TFormatSettings& fs);
TDateTime StrToTime(const QString& text);
TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs);
TDateTime StrToDateTime(const QString& text);

TDateTime StrToDateDef(const QString& text, TDateTime def, const TFormatSettings& fs);
TDateTime StrToDateDef(const QString& text, TDateTime def);
TDateTime StrToDateTimeDef(const QString& text, TDateTime def, const TFormatSettings& fs);
TDateTime StrToDateTimeDef(const QString& text, TDateTime def);

} // namespace platform
