/*
 * Takes an example tax return through the calculation engine and on into the older document model.
 * One structure of maps keyed by field number carries the values both ways: first what is typed,
 * later what the engine holds. The engine document comes from TypeIntoEngine, which types each
 * value as text and recalculates after it; EngineValues and EngineErrors then read a finished
 * document back. FillOlderDocument copies such values into an older document, whose initial text
 * EmptyOlderDocumentText can supply.
 */
#include "exampledocument.h"

#include "calc/callback/polaformul.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/switchfields.h"
#include "core/base/interfacedobject.h"
#include "interfaces/formmoduleadapter.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/variant.h"
#include "samples/forms/pdr1.h"

namespace showform {

TExampleValues ExampleInput()
{
    using namespace pdr1;
    TExampleValues v;
    // Identifiers, house numbers and postal codes are kept as text so that leading zeros and
    // separators survive: "0000012345" as a number would become 12345.
    v.texts = {
        {fRok, QStringLiteral("2026")},
        {fPesel, QStringLiteral("85031512344")},
        {fNip, QStringLiteral("5261040828")},
        {fUrzad, QStringLiteral("Drugi Urząd Skarbowy w Lublinie")},
        {fNazwisko, QStringLiteral("Wiśniewska")},
        {fImie, QStringLiteral("Małgorzata")},
        {fKraj, QStringLiteral("Polska")},
        {fWojewodztwo, QStringLiteral("lubelskie")},
        {fPowiat, QStringLiteral("Lublin")},
        {fGmina, QStringLiteral("Lublin")},
        {fUlica, QStringLiteral("Źródlana")},
        {fNrDomu, QStringLiteral("12")},
        {fNrLokalu, QStringLiteral("4")},
        {fMiejscowosc, QStringLiteral("Lublin")},
        {fKodPocztowy, QStringLiteral("20-001")},
        {fPoczta, QStringLiteral("Lublin")},
        {fKrs, QStringLiteral("0000012345")},
        {fCelOpp, QStringLiteral("Hospicjum dziecięce")},
        {fRachunek, QStringLiteral("12102031470000123456789012")},
        {fTelefon, QStringLiteral("601 234 567")},
        {fEmail, QStringLiteral("m.wisniewska@example.pl")},
    };
    v.numbers = {{ChildField(0, 2), 12}};
    v.dates = {{fDataUrodzenia, 19850315}, {fDataWypelnienia, 20270412}};
    // Frame numbers count from 1, so {1} ticks the first box of each group.
    v.choices = {{fCel, {1}}, {fSposob, {1}}, {fZgodaOpp, {1}}, {fZwrot, {1}}};
    // Two sources of income: a job and a contract of mandate.
    v.amounts = {
        {TableField(0, 0), 148350.00L}, {TableField(0, 1), 3000.00L}, {TableField(0, 4), 14200.00L},
        {TableField(1, 0), 12800.00L},  {TableField(1, 1), 2560.00L}, {TableField(1, 4), 1024.00L},
        {fSkladki, 4120.35L},           {fInternet, 660.00L},         {fDarowizny, 500.00L},
    };
    // Completes row 0 of the children, whose third column is the 12 in the numbers map.
    v.texts[ChildField(0, 0)] = QStringLiteral("Zofia Wiśniewska");
    v.texts[ChildField(0, 1)] = QStringLiteral("15281012347");
    return v;
}

QString AmountText(calc::document::TTecla3Fields& ADocument, long double AValue)
{
    // QString::number writes a dot and no digit grouping whatever the locale, so one replace is
    // enough: with a comma as separator, 4120.35 becomes "4120,35".
    return QString::number(double(AValue), 'f', 2).replace(u'.', ADocument.InternalDecimalSeparator());
}

bool TypeInto(calc::document::TTecla3Fields& ADocument, const QString& ASymbol, const QString& AText)
{
    const platform::IntfPtr<interfaces::IFormularzeZUV_DataField> field =
        ADocument.DataFieldBySymbol(ASymbol, false, 0);
    if (!field)
        return false;
    field->SetInputText(AText);
    // The text must be set before this call, which names the field as the changed one; a symbol
    // that is not found returns earlier, with nothing recalculated.
    ADocument.Calculate(field.Get(), false, false, false, false);
    return true;
}

// Values are typed map by map (texts, numbers, dates, amounts, choices) and by rising field number
// within each. A missing field does not stop the run: the numbers are collected, so that one
// message names them all.
platform::IntfPtr<calc::document::TTecla3Fields> TypeIntoEngine(interfaces::ITecla3DLL& AAdapter,
                                                                const TExampleValues& AInput, QString& AError)
{
    platform::IntfPtr<calc::document::TTecla3Fields> doc(core::New<calc::document::TTecla3Fields>());
    doc->SetTecla3DLL(&AAdapter);
    doc->UpdatePolaFormul();
    // The first run, as a newly opened form has one.
    doc->Calculate(nullptr, false, false, false, false);
    calc::document::TTecla3Fields& d = *doc;
    QStringList missing;
    auto type = [&](uint16_t nr, const QString& text) {
        if (!TypeInto(d, QString::number(nr), text))
            missing << QString::number(nr);
    };
    for (const auto& [nr, text] : AInput.texts)
        type(nr, text);
    for (const auto& [nr, value] : AInput.numbers)
        type(nr, QString::number(value));
    // Dates as the internal format writes them: year, month, day.
    for (const auto& [nr, date] : AInput.dates) {
        const QChar sep = d.InternalDateSeparator();
        // Splits yyyymmdd by division: 19850315 gives 1985, then 198503 % 100 = 3, padded to "03",
        // then 15. The separator is passed once but fills both %2 places, so "-" would give
        // 1985-03-15.
        type(nr,
             QStringLiteral("%1%2%3%2%4")
                 .arg(date / 10000)
                 .arg(sep)
                 .arg(date / 100 % 100, 2, 10, QChar(u'0'))
                 .arg(date % 100, 2, 10, QChar(u'0')));
    }
    for (const auto& [nr, value] : AInput.amounts)
        type(nr, AmountText(d, value));
    // A box is ticked as a click ticks it: the switch of that frame is typed "1".
    for (const auto& [nr, frames] : AInput.choices) {
        // The cast gives null both for a missing field and for one that is not a switch group;
        // each of its frames is then reported, as in "40[1]".
        auto* group = dynamic_cast<calc::TPrzelacznikiField*>(doc->PolaFormul()->FieldByNrPola(nr, 0, false));
        for (const uint8_t frame : frames) {
            // Must come before the box is fetched: frames run from 1 to CountBits() but Bit() is
            // indexed from 0, so frame 0 would ask for index -1.
            if (!group || frame < 1 || frame > group->CountBits()) {
                missing << QStringLiteral("%1[%2]").arg(nr).arg(frame);
                continue;
            }
            platform::IntfPtr<calc::TPrzelacznikField> box(group->Bit(frame - 1));
            box->SetInputText(QStringLiteral("1"));
            doc->Calculate(box.Get(), false, false, false, false);
        }
    }
    // One missing field is enough to give up the whole document, so a caller never gets a partly
    // filled one.
    if (!missing.isEmpty()) {
        AError = QStringLiteral("dokument nie ma pól %1").arg(missing.join(QStringLiteral(", ")));
        return nullptr;
    }
    return doc;
}

TExampleValues EngineValues(calc::document::TTecla3Fields& ADocument)
{
    TExampleValues v;
    calc::TPolaFormul_implement& pf = *ADocument.PolaFormul();
    interfaces::IPolaFormul& fields = pf;
    for (int32_t i = 0; i < pf.Count(); ++i) {
        calc::TTecla3Field* f = pf.GetPole(i);
        const uint16_t nr = f->GetnrPola();
        // Main fields only: sub-fields and aliases carry their number with more.
        if (nr == 0 || f->Symbol() != QString::number(nr))
            continue;
        const interfaces::TFormularzeZUV_ValueType type = f->ValueType();
        // Groups are read box by box, ahead of the emptiness test that the other types go through.
        if (type == interfaces::vt_Bits) {
            auto* group = dynamic_cast<calc::TPrzelacznikiField*>(f);
            std::set<uint8_t> on;
            // With a failed cast the loop does not run, and the group counts as having nothing on.
            for (int32_t b = 0; group && b < group->CountBits(); ++b) {
                const uint8_t frame = uint8_t(b + 1);
                if (fields.Tak(nr, &frame, 0))
                    on.insert(frame);
            }
            // A group with no box on gets no entry, so FillOlderDocument leaves that field alone.
            if (!on.empty())
                v.choices[nr] = on;
            continue;
        }
        if (type == interfaces::vt_Bool || fields.GetPuste(nr))
            continue;
        switch (type) {
        case interfaces::vt_Currency:
            // Percentages share the currency value type; only the field's class tells them apart
            // and picks the getter. Both land in amounts.
            v.amounts[nr] = dynamic_cast<calc::TProcentField*>(f) ? fields.GetProcent(nr) : fields.GetKwota(nr);
            break;
        case interfaces::vt_Int:
            v.numbers[nr] = fields.GetNumer(nr);
            break;
        case interfaces::vt_Date: {
            int year = 0, month = 0, day = 0;
            // A date that cannot be decoded is left out. Otherwise it is packed the way
            // TypeIntoEngine unpacks it: 1985, 3, 15 gives 19850000 + 300 + 15 = 19850315.
            if (platform::DecodeDate(fields.GetData(nr), year, month, day))
                v.dates[nr] = year * 10000 + month * 100 + day;
            break;
        }
        default:
            v.texts[nr] = interfaces::TakeWideStr(fields.GetTekst(nr));
            break;
        }
    }
    return v;
}

// Document errors come first, then those of the fields in their list order. Unlike EngineValues,
// it does not filter the fields, so errors of sub-fields are included.
QStringList EngineErrors(calc::document::TTecla3Fields& ADocument)
{
    QStringList errors;
    for (int32_t i = 0; i < ADocument.ErrorCount(); ++i)
        if (const auto error = ADocument.GetErrors(i))
            errors << error->Text();
    calc::TPolaFormul_implement& pf = *ADocument.PolaFormul();
    for (int32_t i = 0; i < pf.Count(); ++i) {
        calc::TTecla3Field* f = pf.GetPole(i);
        for (int32_t e = 0; e < f->ErrorCount(); ++e)
            if (const auto error = f->GetErrors(e))
                errors << f->Symbol() + QStringLiteral(": ") + error->Text();
    }
    return errors;
}

// Walks the document's fields, not the values: a value whose number has no field here is dropped
// silently, and a field without a value keeps what it had.
void FillOlderDocument(model::TVKD2FormulData& ADocument, const TExampleValues& AValues)
{
    model::TVKD2DataList& fields = ADocument.FieldDataList();
    for (int i = 0; i < fields.Count(); ++i) {
        model::TVKD2CustomFieldData* field = fields.Items(i);
        bool ok = false;
        // The conversion succeeds only when the whole symbol is a number; fields with any other
        // symbol are skipped.
        const auto nr = uint16_t(field->Symbol().toUInt(&ok));
        if (!ok)
            continue;
        // The first map that holds the number wins, in the order texts, amounts, numbers, dates,
        // choices. Index 0 takes a plain value, while boxes are set under their frame number.
        if (AValues.texts.count(nr))
            field->SetValue(0, platform::Variant(AValues.texts.at(nr)));
        else if (AValues.amounts.count(nr))
            field->SetValue(0, platform::Variant(double(AValues.amounts.at(nr))));
        else if (AValues.numbers.count(nr))
            field->SetValue(0, platform::Variant(AValues.numbers.at(nr)));
        else if (AValues.dates.count(nr)) {
            const int32_t date = AValues.dates.at(nr);
            field->SetValue(
                0, platform::Variant::FromDateTime(platform::EncodeDate(date / 10000, date / 100 % 100, date % 100)));
        } else if (AValues.choices.count(nr))
            for (const uint8_t frame : AValues.choices.at(nr))
                field->SetValue(frame, platform::Variant(QStringLiteral("1")));
    }
}

QString EmptyOlderDocumentText(const QString& ADefinition, const QString& ASymbol, const QString& ANumber)
{
    const auto quoted = [](const QString& AText) {
        // The ampersand is replaced first; the other way round, the "&lt;" made from "<" would
        // turn into "&amp;lt;".
        return u'"' + QString(AText).replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"))
            + u'"';
    };
    platform::TStringList definitionLines;
    definitionLines.SetText(ADefinition);
    // The definition is parsed only to learn its version; the symbol comes from the caller.
    model::TVKD2FormulDefinition header;
    header.LoadFromStrings(definitionLines);
    // All five values go into a single arg call, which substitutes in one pass, so a "%1" inside a
    // symbol or version is not taken for a placeholder. Only the ID has "/" replaced; FDS keeps
    // the symbol's slash.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<DOCDATA ID=\"%1-%2\">"
                          "<FDS>%3</FDS><FDV>%4</FDV><A>%5</A></DOCDATA>\n</root>\n")
        .arg(QString(ASymbol).replace(u'/', u'_'), ANumber, quoted(ASymbol), quoted(header.Version()),
             quoted(QStringLiteral("Przykład")));
}

} // namespace showform
