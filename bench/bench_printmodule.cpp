// The form-filling interface at two sizes, as a client drives it:
// - "SCALING registry": one text of 500 definitions against one of 50, registered at
//   once, then every definition asked for by NewForm in one form set; time per
//   definition.
// - "SCALING fillfields": every field of one document filled through Get_Field and the
//   print command's five setters (visible text, colour, font name, bold, italic), 20,000
//   fields against 2,000; time per field.
// Both check that the work was done: every form made with its own definition, every
// field holding what was set.
#include "bench/support.h"
#include "core/base/automation.h"
#include "core/startup.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "print/module/formsets.h"
#include "print/module/mainobject.h"

#include <QString>
#include <cstdio>
#include <vector>

namespace {

// A definition of Symbol with the fields F0 ... F<count-1>.
QString PmBenchDefinition(const QString& Symbol, int FieldCount)
{
    QString text = QStringLiteral("<FDEF SYMBOL=\"%1\" VERSION=\"1\"><C>\"Formularz\"</C><GRAPH><PD ID=\"1\">"
                                  "<R>0,0,21000,29700</R></PD><FIELDSDEF>")
                       .arg(Symbol);
    // IDs start at 100, clear of the page's ID 1, and run along with the symbols: field 0 is ID
    // 100 with symbol F0, field 4 is ID 104 with F4.
    for (int i = 0; i < FieldCount; ++i)
        text += QStringLiteral("<SF ID=\"%1\"><S>F%2</S></SF>").arg(100 + i).arg(i);
    text += QStringLiteral("</FIELDSDEF></GRAPH></FDEF>");
    return text;
}

// Joins the definitions one after another with no root element around them, FORM-0 up to
// FORM-<Definitions-1>. PmBenchRegistry builds the same symbols when it asks for the forms, so the
// two patterns must change together.
QString PmBenchText(int Definitions)
{
    QString text;
    for (int i = 0; i < Definitions; ++i)
        text += PmBenchDefinition(QStringLiteral("FORM-%1").arg(i), 5);
    return text;
}

// Registers the text and makes a form of every definition; false when one is missing.
bool PmBenchRegistry(const QString& Text, int Definitions)
{
    const auto main = core::NewIntf<print::TMain_ver1_2>();
    const core::TAutoVariantHolder data{platform::Variant(Text)};
    // The count returned must equal the number of definitions in the text, so a partly accepted
    // text fails before any form is asked for.
    if (main->RegisterFormsDefinitionsFromData(data.Get()) != Definitions)
        return false;
    const auto set = platform::IntfPtr<interfaces::ISetForms_ver1_2>::Adopt(main->NewSetForms_ver1_2());
    for (int i = 0; i < Definitions; ++i) {
        const core::TAutoVariantHolder symbol{platform::Variant(QStringLiteral("FORM-%1").arg(i))};
        const auto form = platform::IntfPtr<interfaces::IForm_ver1_1>::Adopt(set->NewForm(symbol.Get()));
        if (!form)
            return false;
        // The cast to the implementing class gives access to the document and is unchecked: it
        // relies on NewForm handing out a TForm_ver1_1.
        const model::TVKD2FormulData* document = static_cast<print::TForm_ver1_1*>(form.Get())->Document();
        if (!document || !document->FormulDefinition()
            || document->FormulDefinition()->Symbol() != QStringLiteral("FORM-%1").arg(i))
            return false;
    }
    return true;
}

// Seconds per definition: a median of 10 ms for 500 definitions gives 20 us. The text is built
// before the clock starts. In the lambda the call stands before "&& ok", so the work is still done
// after a failure, and a failure once noted in ok stays noted.
double PmBenchRegistrySeconds(int Definitions, bool& ok)
{
    const QString text = PmBenchText(Definitions);
    return bench::MedianSeconds([&] { ok = PmBenchRegistry(text, Definitions) && ok; }, 5) / Definitions;
}

// One form and its fields, built outside the timed part. Fill is what gets timed; Filled then
// reads the document behind the interface to see that the last round arrived.
struct PmBenchDocument
{
    explicit PmBenchDocument(int FieldCount) : Fields(FieldCount)
    {
        main = core::NewIntf<print::TMain_ver1_2>();
        const core::TAutoVariantHolder data{platform::Variant(PmBenchDefinition(QStringLiteral("DUZY"), FieldCount))};
        main->RegisterFormsDefinitionsFromData(data.Get());
        set = platform::IntfPtr<interfaces::ISetForms_ver1_2>::Adopt(main->NewSetForms_ver1_2());
        const core::TAutoVariantHolder symbol{platform::Variant(QStringLiteral("DUZY"))};
        form = platform::IntfPtr<interfaces::IForm_ver1_1>::Adopt(set->NewForm(symbol.Get()));
        // The symbols are wrapped once here, so Fill does not spend measured time on building
        // them; symbols[i] holds F<i>.
        for (int i = 0; i < FieldCount; ++i)
            symbols.emplace_back(platform::Variant(QStringLiteral("F%1").arg(i)));
    }

    // What the print command does for every field of a document.
    void Fill(int Round)
    {
        const core::TAutoVariantHolder font{platform::Variant(QStringLiteral("Arial"))};
        for (int i = 0; i < Fields; ++i) {
            interfaces::IField_ver1_1* field = nullptr;
            form->Get_Field(symbols[size_t(i)].Get(), &field);
            // A field that is not found is passed over here; the check in Filled fails for it
            // after the runs.
            if (!field)
                continue;
            // The text carries field and round, so field 7 in round 3 gets "7/3" and a value left
            // from an earlier round cannot pass for the new one.
            const core::TAutoVariantHolder text{platform::Variant(QStringLiteral("%1/%2").arg(i).arg(Round))};
            field->Set_VisibleText(text.Get());
            // The colour moves with the round too: round 1 sets 0x100, round 2 sets 0x101. Filled
            // repeats this sum, so both must stay alike.
            field->Set_Color(0x0000FF + Round);
            field->Set_FontName(font.Get());
            field->Set_FontBold(interfaces::WordTrue);
            field->Set_FontItalic(Round % 2 ? interfaces::WordTrue : interfaces::WordFalse);
            // Get_Field hands its reference out through a raw pointer, so it is given back by
            // hand, once per field and round.
            field->_Release();
        }
    }

    bool Filled(int Round) const
    {
        const model::TVKD2FormulData* document = static_cast<print::TForm_ver1_1*>(form.Get())->Document();
        if (!document || document->FieldDataList().Count() != Fields)
            return false;
        for (int i = 0; i < Fields; ++i) {
            model::TVKD2CustomFieldData* data = document->FieldDataList().ItemBySymbol(QStringLiteral("F%1").arg(i));
            if (!data || data->GetValueVisible(0) != QStringLiteral("%1/%2").arg(i).arg(Round)
                || data->ParamForFieldData().FDataColor != 0x0000FF + Round
                || data->ParamForFieldData().FontName != QStringLiteral("Arial"))
                return false;
        }
        return true;
    }

    int Fields;
    // Members are destroyed in reverse order of declaration: the symbols and the form go before
    // the form set, and the set before the main object.
    platform::IntfPtr<print::TMain_ver1_2> main;
    platform::IntfPtr<interfaces::ISetForms_ver1_2> set;
    platform::IntfPtr<interfaces::IForm_ver1_1> form;
    std::vector<core::TAutoVariantHolder> symbols;
};

// Seconds per field for one Fill. The round is raised before the call, so it starts at 1 and
// afterwards still names the last round filled, which is the one Filled must find.
double PmBenchFillSeconds(int Fields, bool& ok)
{
    PmBenchDocument document(Fields);
    int round = 0;
    const double seconds = bench::MedianSeconds([&] { document.Fill(++round); }, 9) / Fields;
    ok = document.Filled(round) && ok;
    return seconds;
}

} // namespace

int main(int, char**)
{
    core::StartUpCore();
    model::StartUpModel();
    bool ok = true;
    {
        const double small = PmBenchRegistrySeconds(50, ok);
        const double large = PmBenchRegistrySeconds(500, ok);
        if (!ok) {
            std::fprintf(stderr, "a definition was not registered or no form was made of it\n");
            return 1;
        }
        std::printf("registry and NewForm: %.1f us per definition (50), %.1f us (500)\n", small * 1e6, large * 1e6);
        // Both times are already per definition, so linear cost prints 1.0; 30 us against 20 us
        // would print 1.500.
        std::printf("SCALING registry %.3f\n", large / small);
        // Flushed so that this result is out before the longer field runs begin.
        std::fflush(stdout);
    }
    {
        const double small = PmBenchFillSeconds(2000, ok);
        const double large = PmBenchFillSeconds(20000, ok);
        if (!ok) {
            std::fprintf(stderr, "a field did not receive what was set\n");
            return 1;
        }
        std::printf("Get_Field and five setters: %.2f us per field (2,000), %.2f us (20,000)\n", small * 1e6,
                    large * 1e6);
        std::printf("SCALING fillfields %.3f\n", large / small);
        std::fflush(stdout);
    }
    // Shut down in the reverse order of the start; the forms and documents are gone by then, as
    // they live inside the functions called above.
    model::ShutDownModel();
    core::ShutDownCore();
    return 0;
}
