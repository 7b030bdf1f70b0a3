// A document's one-line text form, as an undo step or another program gives it: read
// into an open document and written out, three times over, and turned into an exchange
// record. Nothing raises, a claimed count of extra items never outruns the text, and
// once written and read twice the text comes back the same.
#include "fuzz_support.h"

#include "app/main/documentrecords.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/textfield.h"
#include "model/newer/documentdata.h"
#include "store/exchange/dataformrw.h"

namespace {

using platform::IntfPtr;

template <class T>
T* DocRecordsField(calc::document::TTecla3Fields& doc, uint16_t nr)
{
    IntfPtr<T> field(core::New<T>(&doc));
    field->SetnrPola(nr);
    field->SetRObject(&doc.Settings());
    doc.AddField(field.Get());
    return field.Get();
}

// An open document of an amount and a text field.
struct TDocRecordsDocument
{
    IntfPtr<calc::document::TTecla3Fields> Engine;
    IntfPtr<model::IVKD5DaneDokumentu> Dane;
};

TDocRecordsDocument DocRecordsDocument()
{
    TDocRecordsDocument doc;
    doc.Engine = IntfPtr<calc::document::TTecla3Fields>(core::New<calc::document::TTecla3Fields>());
    DocRecordsField<calc::TKwotaField>(*doc.Engine, 1)->SetDec(2);
    DocRecordsField<calc::TTekstField>(*doc.Engine, 2);
    doc.Dane = IntfPtr<model::IVKD5DaneDokumentu>(
        core::New<model::TVKD5DaneDokumentu>(doc.Engine.Get(), nullptr, QStringLiteral("*")));
    return doc;
}

QString DocRecordsPass(const QString& Text)
{
    const TDocRecordsDocument doc = DocRecordsDocument();
    app::LoadFromDataString(doc.Dane.Get(), Text, false);
    FUZZ_CHECK(doc.Dane->DataExCount() <= Text.count(u',') + 1);
    return app::SaveToDataString(doc.Dane.Get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartModel();
    const QString input = fuzz::Text(data, size);

    const QString first = DocRecordsPass(input);
    const QString second = DocRecordsPass(first);
    FUZZ_CHECK(DocRecordsPass(second) == second);

    const IntfPtr<store::TDataFormReadWrite> container(core::New<store::TDataFormReadWrite>(false, 3));
    const IntfPtr<interfaces::IDataFormRW> form = container->NewForm(QStringLiteral("F"), 0, 0, 0);
    app::ConvertDataStringToDataRW(input, form.Get());
    FUZZ_CHECK(form->DataFieldCount() <= input.count(u'=') + 1);
    return 0;
}
