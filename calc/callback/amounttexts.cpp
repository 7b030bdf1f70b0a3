/*
 * Turns amounts into text and back and rounds them by passing the document's settings to the
 * number routines; only the comparison does its own arithmetic, and nothing is kept between calls.
 */
#include "calc/callback/amounttexts.h"

#include "calc/text/numbertext.h"
#include "interfaces/enginedocument.h"

namespace calc {

QString KwotaNaTekst(interfaces::IRObjectPolaFormul& Settings, Extended AKwota, int FieldDecimals)
{
    const QChar decimal = interfaces::FirstCharOrNul(interfaces::SettingsDecimalSign(Settings));
    const QChar thousand = interfaces::FirstCharOrNul(interfaces::SettingsThousandSign(Settings));
    // Zero counts as a choice and gives no decimals. The cap keeps the cast from wrapping, as 256
    // would become 0.
    const uint8_t decimals = FieldDecimals >= 0 ? uint8_t(qMin(FieldDecimals, 255)) : Settings.Get_dokladnoscKwot();
    return FormatNumberText(0, decimals, decimal, AKwota, thousand, Settings.Get_zakanczanieKwotBezDec());
}

Extended TekstNaKwote(interfaces::IRObjectPolaFormul* Settings, const QString& tx, int32_t& code, bool& ZKwotBezDec)
{
    int error = 0;
    const Extended value = ParseNumberForSettings(Settings, tx, error, ZKwotBezDec);
    code = error;
    return value;
}

Extended Zaokraglij(interfaces::IRObjectPolaFormul& Settings, Extended ex)
{
    return RoundToStep(Settings.Get_obcinanieGroszy(), ex, Settings.Get_zaokraglenieKwot());
}

Extended CompExt(Extended e1, Extended e2)
{
    const Extended difference = e1 - e2;
    // Noise such as 4e-10 gives 0, while 0.01 comes back unchanged.
    if (difference > -1e-9L && difference < 1e-9L)
        return 0;
    return difference;
}

} // namespace calc
