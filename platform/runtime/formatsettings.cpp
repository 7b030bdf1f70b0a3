/*
 * Builds the Polish and invariant settings and holds the process-wide one. Both builders start
 * from the member defaults, override members as needed and fill the name arrays from constant
 * tables. The results stay in function-local statics and are handed out as copies. The system
 * value is a separate, mutable copy of the Polish settings, so changing it leaves the original
 * alone.
 */
#include "platform/runtime/formatsettings.h"

namespace platform {

namespace {

// Month and day names as a Polish Windows reports them (nominative month names,
// as the runtime reads them); days start with Sunday.
constexpr const char16_t* kPolishShortMonths[] = {u"sty", u"lut", u"mar", u"kwi", u"maj", u"cze",
                                                  u"lip", u"sie", u"wrz", u"paź", u"lis", u"gru"};
constexpr const char16_t* kPolishLongMonths[] = {u"styczeń",  u"luty",        u"marzec",   u"kwiecień",
                                                 u"maj",      u"czerwiec",    u"lipiec",   u"sierpień",
                                                 u"wrzesień", u"październik", u"listopad", u"grudzień"};
// DayOfWeek counts from 1 and these tables from 0: Wednesday is 4 there and sits at index 3 here.
constexpr const char16_t* kPolishShortDays[] = {u"niedz.", u"pon.", u"wt.", u"śr.", u"czw.", u"pt.", u"sob."};
constexpr const char16_t* kPolishLongDays[] = {u"niedziela", u"poniedziałek", u"wtorek", u"środa",
                                               u"czwartek",  u"piątek",       u"sobota"};

constexpr const char16_t* kEnglishShortMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr const char16_t* kEnglishLongMonths[] = {u"January",   u"February", u"March",    u"April",
                                                  u"May",       u"June",     u"July",     u"August",
                                                  u"September", u"October",  u"November", u"December"};
constexpr const char16_t* kEnglishShortDays[] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
constexpr const char16_t* kEnglishLongDays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                u"Thursday", u"Friday", u"Saturday"};

// N is deduced from both arguments, so a table whose length differs from the array's does not
// compile.
template <size_t N>
void SetNames(std::array<QString, N>& target, const char16_t* const (&names)[N])
{
    for (size_t i = 0; i < N; ++i)
        target[i] = QString::fromUtf16(names[i]);
}

TFormatSettings MakePolish()
{
    TFormatSettings fs; // the member defaults are the Polish separators and formats
    SetNames(fs.ShortMonthNames, kPolishShortMonths);
    SetNames(fs.LongMonthNames, kPolishLongMonths);
    SetNames(fs.ShortDayNames, kPolishShortDays);
    SetNames(fs.LongDayNames, kPolishLongDays);
    return fs;
}

TFormatSettings MakeInvariant()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = QChar(); // never written
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    fs.LongDateFormat = QStringLiteral("yyyy-MM-dd");
    // Here "mm" means minutes because it follows "hh" with only a separator between; in the date
    // formats above, "MM" has no hour token before it and means the month.
    fs.ShortTimeFormat = QStringLiteral("hh:mm");
    fs.LongTimeFormat = QStringLiteral("hh:mm:ss");
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    fs.CurrencyString = QString(QChar(0x00A4));
    fs.CurrencyFormat = 0; // "¤1"
    fs.NegCurrFormat = 0; // "(¤1)"
    fs.CurrencyDecimals = 2;
    // With a window of 50 and 2026 as the current year the base is 1976, so 76 is read as 1976 and
    // 75 as 2075.
    fs.TwoDigitYearCenturyWindow = 50;
    SetNames(fs.ShortMonthNames, kEnglishShortMonths);
    SetNames(fs.LongMonthNames, kEnglishLongMonths);
    SetNames(fs.ShortDayNames, kEnglishShortDays);
    SetNames(fs.LongDayNames, kEnglishLongDays);
    return fs;
}

} // namespace

// Both are built once; copies share the texts, so handing them out is cheap.
TFormatSettings TFormatSettings::Polish()
{
    static const TFormatSettings polish = MakePolish();
    return polish;
}

TFormatSettings TFormatSettings::Invariant()
{
    static const TFormatSettings invariant = MakeInvariant();
    return invariant;
}

TFormatSettings& SystemFormatSettings()
{
    // Created on first use, so static constructors elsewhere can call this too. No lock guards
    // later changes, so they must not overlap with reads on other threads.
    static TFormatSettings system = TFormatSettings::Polish();
    return system;
}

void ResetSystemFormatSettings()
{
    // Assigns in place: references obtained earlier stay valid and show the reset values.
    SystemFormatSettings() = TFormatSettings::Polish();
}

} // namespace platform
