#pragma once

#include <QChar>
#include <QString>
#include <array>

namespace platform {

// The separators, formats and names that number and date text use. Always passed
// explicitly where text is stored or compared; the process-wide "system" value
// (Polish defaults) serves only where the design uses the system settings.
struct TFormatSettings
{
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = QChar(0x00A0);
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString LongDateFormat = QStringLiteral("d MMMM yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:mm");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QString TimeAMString;
    QString TimePMString;
    QString CurrencyString = QStringLiteral("zł");
    int CurrencyFormat = 3; // "1 zł"
    int NegCurrFormat = 8; // "-1 zł"
    int CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // [0] is Sunday
    std::array<QString, 7> LongDayNames;

    // Polish settings as a Polish Windows reports them.
    static TFormatSettings Polish();
    // Decimal ".", no thousand separator, date "yyyy-MM-dd" with "-": for machine text.
    static TFormatSettings Invariant();
};

// The process-wide settings, Polish by default; tests reset them.
TFormatSettings& SystemFormatSettings();
void ResetSystemFormatSettings();

} // namespace platform
