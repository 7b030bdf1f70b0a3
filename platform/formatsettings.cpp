#include "platform/formatsettings.h"

namespace platform {

namespace {

TFormatSettings MakePolish()
{
    TFormatSettings fs;  // the member defaults are the Polish separators and formats
    fs.TimeAMString = QString();
    fs.TimePMString = QString();
    fs.ShortMonthNames = {QStringLiteral("sty"), QStringLiteral("lut"), QStringLiteral("mar"), QStringLiteral("kwi"), QStringLiteral("maj"), QStringLiteral("cze"),
                          QStringLiteral("lip"), QStringLiteral("sie"), QStringLiteral("wrz"), QStringLiteral("paź"), QStringLiteral("lis"), QStringLiteral("gru")};
    fs.LongMonthNames = {QStringLiteral("styczeń"), QStringLiteral("luty"), QStringLiteral("marzec"), QStringLiteral("kwiecień"),
                         QStringLiteral("maj"), QStringLiteral("czerwiec"), QStringLiteral("lipiec"), QStringLiteral("sierpień"),
                         QStringLiteral("wrzesień"), QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};
    fs.ShortDayNames = {QStringLiteral("niedz."), QStringLiteral("pon."), QStringLiteral("wt."), QStringLiteral("śr."), QStringLiteral("czw."), QStringLiteral("pt."), QStringLiteral("sob.")};
    fs.LongDayNames = {QStringLiteral("niedziela"), QStringLiteral("poniedziałek"), QStringLiteral("wtorek"), QStringLiteral("środa"),
                       QStringLiteral("czwartek"), QStringLiteral("piątek"), QStringLiteral("sobota")};
    return fs;
}

TFormatSettings MakeInvariant()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = QChar();  // never written
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    fs.LongDateFormat = QStringLiteral("yyyy-MM-dd");
    fs.ShortTimeFormat = QStringLiteral("hh:mm");
    fs.LongTimeFormat = QStringLiteral("hh:mm:ss");
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    fs.CurrencyString = QString(QChar(0x00A4));
    fs.CurrencyFormat = 0;  // "¤1"
    fs.NegCurrFormat = 0;   // "(¤1)"
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 50;
    fs.ShortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                          QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    fs.LongMonthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"), QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
                         QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"),
                         QStringLiteral("December")};
    fs.ShortDayNames = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    fs.LongDayNames = {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                       QStringLiteral("Friday"), QStringLiteral("Saturday")};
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
    static TFormatSettings system = TFormatSettings::Polish();
    return system;
}

void ResetSystemFormatSettings()
{
    SystemFormatSettings() = TFormatSettings::Polish();
}

} // namespace platform
