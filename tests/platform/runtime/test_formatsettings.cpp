/*
 * Pins the values of the Polish and invariant presets and the behaviour of the process-wide
 * settings, which equal the Polish ones after a reset. SystemFormatSettings gives write access to
 * shared state, so the test that edits it resets it both before and after. Texts are compared as
 * UTF-8 through FmtStr.
 */
#include "platform/runtime/formatsettings.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

std::string FmtStr(const QString& s)
{
    return s.toStdString();
}

TEST(FormatSettings, PolishAsAPolishWindowsReportsThem)
{
    const TFormatSettings fs = TFormatSettings::Polish();
    EXPECT_EQ(fs.DecimalSeparator, QChar(u','));
    EXPECT_EQ(fs.ThousandSeparator, QChar(0x00A0));
    EXPECT_EQ(fs.DateSeparator, QChar(u'.'));
    EXPECT_EQ(fs.TimeSeparator, QChar(u':'));
    EXPECT_EQ(FmtStr(fs.ShortDateFormat), "dd.MM.yyyy");
    EXPECT_EQ(FmtStr(fs.CurrencyString), "zł");
    // Code 3 puts the symbol after the amount with a space, and 8 does the same behind a leading
    // minus, as in "-1 234,50 zł".
    EXPECT_EQ(fs.CurrencyFormat, 3);
    EXPECT_EQ(fs.NegCurrFormat, 8);
    EXPECT_EQ(fs.CurrencyDecimals, 2);
    EXPECT_EQ(FmtStr(fs.LongMonthNames[0]), "styczeń");
    EXPECT_EQ(FmtStr(fs.LongMonthNames[9]), "październik");
    EXPECT_EQ(FmtStr(fs.ShortMonthNames[9]), "paź");
    // Day arrays start at Sunday, so index 1 is Monday and index 3 is Wednesday. Month arrays
    // start at January with index 0.
    EXPECT_EQ(FmtStr(fs.LongDayNames[0]), "niedziela");
    EXPECT_EQ(FmtStr(fs.LongDayNames[3]), "środa");
    EXPECT_EQ(FmtStr(fs.ShortDayNames[1]), "pon.");
    for (const QString& name : fs.ShortMonthNames)
        EXPECT_FALSE(name.isEmpty());
    for (const QString& name : fs.ShortDayNames)
        EXPECT_FALSE(name.isEmpty());
}

TEST(FormatSettings, InvariantIsForMachineText)
{
    const TFormatSettings fs = TFormatSettings::Invariant();
    EXPECT_EQ(fs.DecimalSeparator, QChar(u'.'));
    // A null character means no grouping, so 1234.5 is written as 1234.50 and not split into
    // thousands.
    EXPECT_TRUE(fs.ThousandSeparator.isNull());
    EXPECT_EQ(fs.DateSeparator, QChar(u'-'));
    EXPECT_EQ(FmtStr(fs.ShortDateFormat), "yyyy-MM-dd");
    EXPECT_EQ(FmtStr(fs.LongMonthNames[11]), "December");
}

TEST(FormatSettings, SystemSettingsArePolishUntilChangedAndReset)
{
    // An earlier test in the same process may have changed the settings, so this one starts from a
    // known state.
    ResetSystemFormatSettings();
    EXPECT_EQ(SystemFormatSettings().DecimalSeparator, QChar(u','));
    SystemFormatSettings().DecimalSeparator = u'.';
    SystemFormatSettings().ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    EXPECT_EQ(SystemFormatSettings().DecimalSeparator, QChar(u'.'));
    ResetSystemFormatSettings();
    EXPECT_EQ(SystemFormatSettings().DecimalSeparator, QChar(u','));
    EXPECT_EQ(FmtStr(SystemFormatSettings().ShortDateFormat), "dd.MM.yyyy");
    // A change of the system settings does not leak into the Polish preset.
    SystemFormatSettings().LongMonthNames[0] = QStringLiteral("x");
    EXPECT_EQ(FmtStr(TFormatSettings::Polish().LongMonthNames[0]), "styczeń");
    ResetSystemFormatSettings();
}

} // namespace
