/*
 * Settles the separators and the date format a field is shown with, and builds display texts from
 * them. GetDataFieldFormat takes each setting from the first source that offers one, in the order
 * field definition, document, form definition, fixed default, and can then let the user's settings
 * override the result. ShownFieldText calls it without a form definition to finish the engine's
 * text. The other functions are independent helpers for the adder hint and a leading dash.
 */
#include "model/newer/fieldformat.h"

#include "core/text/dateutils.h"
#include "core/text/numberutils.h"
#include "interfaces/editingsettings.h"
#include "interfaces/enginedocument.h"
#include "model/newer/documentdata.h"
#include "model/newer/fielddefs.h"
#include "model/newer/formdefinition.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/services.h"

namespace model {

using platform::IntfPtr;

namespace {

// The field definition of a symbol, through the container's symbol index.
TVKD5DefinicjaPolaDanych* FieldDefinition(IVKD5DefinicjaFormularza* ADef, TVKD5DefinicjaFormularza* concrete,
                                          const QString& ASymbol)
{
    // A concrete form definition hands out its container directly. Otherwise the interface is
    // asked, and what it finds must convert to TVKD5DefinicjaPolaDanych, or the result is null.
    if (concrete) {
        TVKD5DefinicjaPolDanych* fields = concrete->FieldDefinitions();
        return fields ? fields->FieldBySymbol(ASymbol) : nullptr;
    }
    IntfPtr<IVKD5DefinicjaPolDanych> fields = ADef ? ADef->GetDefinicjaPolDanych() : nullptr;
    return fields ? ObjectAs<TVKD5DefinicjaPolaDanych>(fields->FindBySymbol(ASymbol)) : nullptr;
}

bool Has(const QString* setting)
{
    // Null means the field's class has no such setting, empty that the definition leaves it open;
    // both pass the choice on to the next source. A true result also makes at(0) valid for the
    // caller.
    return setting && !setting->isEmpty();
}

} // namespace

void GetDataFieldFormat(IVKD5DefinicjaFormularza* ADef, IVKD5DaneDokumentu* ADoc,
                        interfaces::IFormularzeZUV_DataField* ADataField, bool AUserSettings, QString& ADateFormat,
                        QChar& ADateChar, QChar& AThousandChar, QChar& ADecimalChar)
{
    TVKD5DefinicjaFormularza* concrete = TVKD5DefinicjaFormularza::FromInterface(ADef);
    // Without ADef no definition is looked up, so the field's own settings then play no part.
    TVKD5DefinicjaPolaDanych* field =
        ADataField && ADef ? FieldDefinition(ADef, concrete, ADataField->Symbol()) : nullptr;
    // Holds pointers into the definition, not copies, so they are read only while the definition
    // exists.
    const TVKD5DefinicjaPolaDanych::TFormatSettings own =
        field ? field->FormatSettings() : TVKD5DefinicjaPolaDanych::TFormatSettings{};
    // Keeps the document's character between test and use. A null decimal or date character leaves
    // the choice to the form; for the thousand character the document decides alone, even if the
    // answer is none.
    QChar c;

    // 1. Decimal character.
    if (Has(own.DecimalChar))
        ADecimalChar = own.DecimalChar->at(0);
    else if (ADoc && !(c = ADoc->GetDecimalChar()).isNull())
        ADecimalChar = c;
    else if (ADef)
        ADecimalChar = ADef->GetDefaultDecimalChar();
    else
        ADecimalChar = u',';

    // 2. Thousand character: a document or a form definition that does not use one
    // gives none.
    if (Has(own.ThousandChar))
        AThousandChar = own.ThousandChar->at(0);
    else if (ADoc)
        AThousandChar = ADoc->GetUseThousandChar() ? ADoc->GetThousadChar() : QChar(0);
    else if (ADef)
        AThousandChar = ADef->GetDefaultUseThousandChar() ? ADef->GetDefaultThousadChar() : QChar(0);
    else
        AThousandChar = u'.';

    // 3. Date character.
    if (Has(own.DateChar))
        ADateChar = own.DateChar->at(0);
    else if (ADoc && !(c = ADoc->GetDateChar()).isNull())
        ADateChar = c;
    else if (ADef)
        ADateChar = ADef->GetDefaultDateChar();
    else
        ADateChar = u'-';

    // 4. Date format.
    QString format;
    if (Has(own.DateFormat))
        ADateFormat = *own.DateFormat;
    else if (ADoc && !(format = ADoc->GetDateFormat()).isEmpty())
        ADateFormat = format;
    else if (concrete)
        ADateFormat = concrete->DefaultDateFormat();
    else if (ADef)
        ADateFormat = ADef->GetDefaultDateFormat();
    else
        ADateFormat = QStringLiteral("dd-MM-yyyy");

    // 5. The user's editing settings.
    if (!AUserSettings)
        return;
    const IntfPtr<interfaces::IEditingSettings> user = platform::Service<interfaces::EditingSettingsService>();
    const bool systemSeparators = user && user->UseSystemSeparators();
    const bool systemDateFormat = user && user->UseSystemDateFormat();
    // Without the settings service all three flags take values that change nothing.
    const bool thousandSeparator = !user || user->UseThousandSeparator();
    const platform::TFormatSettings& system = platform::SystemFormatSettings();
    if (systemSeparators) {
        ADecimalChar = system.DecimalSeparator;
        AThousandChar = system.ThousandSeparator;
    }
    if (systemDateFormat) {
        ADateChar = system.DateSeparator;
        ADateFormat = system.ShortDateFormat;
    }
    // Comes after the system separators so that it also removes a thousand character just taken
    // from the system.
    if (!thousandSeparator)
        AThousandChar = QChar(0);
}

QString ShownFieldText(IVKD5DaneDokumentu* ADocument, interfaces::IFormularzeZUV_DataField* ADataField)
{
    using namespace interfaces;
    const auto value = ADataField->GetFieldValue();
    // A field without a value counts as text, so its text is returned without any separator work.
    const TFormularzeZUV_ValueType type = value ? value->ValueType() : vt_Text;
    QString text = ADataField->GetOutputText();
    QString dateFormat;
    QChar dateChar, thousandChar, decimalChar;
    // No form definition and no user settings: the formats come from the document, or from the
    // fixed defaults when it is null.
    GetDataFieldFormat(nullptr, ADocument, ADataField, false, dateFormat, dateChar, thousandChar, decimalChar);
    if (text.isEmpty()) {
        // A typed amount has no shown text of the engine's yet: grouped as the document
        // shows amounts.
        text = ADataField->GetValueAsText();
        if (type == vt_Currency || type == vt_Float)
            text = core::FormatNumbersInText(text, decimalChar, thousandChar);
    }
    // Applies to the engine's text and to the typed text alike. In a date, for example, "~" gives
    // way to "-" when that is the document's date character.
    if (ADataField->ErrorRange() == er_High) {
        // A value the engine refused keeps its internal separators: show the field's.
        if (type == vt_Int || type == vt_Float || type == vt_Currency)
            text = core::ReplaceNumberSeparators(text, QChar(0x00B7), QChar(0x00A0), decimalChar, thousandChar);
        else if (type == vt_Date)
            text = core::ReplaceDateSeparator(text, u'~', dateChar);
    }
    return text;
}

bool IsSumatorField(interfaces::IFormularzeZUV_DataField* ADataField)
{
    return ADataField && ADataField->IsAdder();
}

void GetSumatorDescription(interfaces::IFormularzeZUV_DataField* ADataField, QString& ADescription)
{
    ADescription.clear();
    if (!IsSumatorField(ADataField))
        return;
    // The heading stays even when the adder is null or has no items.
    ADescription = QStringLiteral("Sumator:\r\n");
    IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> adder = ADataField->GetAdder();
    const int32_t count = adder ? adder->Count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        IntfPtr<interfaces::IFormularzeZUV_DataFieldAdderItem> item = adder->GetItems(i);
        // The break goes before each item but the first, so the text has no trailing one; a null
        // item leaves an empty line.
        if (i > 0)
            ADescription += QStringLiteral("\r\n");
        if (item)
            ADescription += item->GetText() + QStringLiteral(" : ") + item->GetFormula();
    }
}

void StripLeadingDash(const QString& AText, QString& AResult)
{
    // Drops one dash at most: "-12" gives "12", "--5" gives "-5", and an empty text stays empty.
    AResult = AText.startsWith(u'-') ? AText.mid(1) : AText;
}

} // namespace model
