// The engine document's text form, as a paste, an import or an undo text gives it:
// read into a document of one field of every class (names outside them make fields
// in code or missing-field errors), written out, read into a second document of the
// same form and written again. Nothing raises, the load's flags and internal format
// are given back, and once written the text comes back the same.
#include "fuzz_support.h"

#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/textfield.h"

namespace {

using platform::IntfPtr;

template <class T>
T* AddField(calc::document::TTecla3Fields& doc, uint16_t nr)
{
    IntfPtr<T> field(core::New<T>(&doc));
    field->SetnrPola(nr);
    field->SetRObject(&doc.Settings());
    doc.AddField(field.Get());
    return field.Get();
}

IntfPtr<calc::document::TTecla3Fields> NewDocument()
{
    IntfPtr<calc::document::TTecla3Fields> doc(core::New<calc::document::TTecla3Fields>());
    AddField<calc::TKwotaField>(*doc, 1)->SetDec(2);
    AddField<calc::TProcentField>(*doc, 2)->SetDec(2);
    AddField<calc::TNumerField>(*doc, 3);
    auto* date = AddField<calc::TDataField>(*doc, 4);
    date->SetFormatDaty(QStringLiteral("dd.MM.yyyy"));
    date->SetSeparatorDaty(u'.');
    AddField<calc::TTekstField>(*doc, 5);
    IntfPtr<calc::TPrzelacznikiField> group(core::New<calc::TPrzelacznikiField>(doc.Get()));
    group->SetnrPola(6);
    group->SetRObject(&doc->Settings());
    for (int i = 0; i < 2; ++i) {
        auto* s = AddField<calc::TPrzelacznikField>(*doc, 6);
        s->SetIndex(i);
        group->AddBit(s);
    }
    doc->AddField(group.Get());
    return doc;
}

bool Restored(calc::document::TTecla3Fields& doc)
{
    return !doc.GetSysValues() && !doc.IsDataLoad()
        && doc.InternalDecimalSeparator() == QChar(interfaces::kInternalDecimalSeparator)
        && doc.InternalDateSeparator() == QChar(interfaces::kInternalDateSeparator)
        && doc.InternalShortDateFormat() == QString::fromUtf16(interfaces::kInternalShortDateFormat);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString input = fuzz::Text(data, size);

    auto first = NewDocument();
    first->SetAsString({}, {}, input);
    FUZZ_CHECK(Restored(*first));
    FUZZ_CHECK(first->FieldCount() <= 8 + input.count(u'='));
    const QString written = first->GetAsString({}, {});
    FUZZ_CHECK(written.startsWith(QStringLiteral("#DataVersion=1")));

    auto second = NewDocument();
    second->SetAsString({}, {}, written);
    FUZZ_CHECK(Restored(*second));
    const QString again = second->GetAsString({}, {});
    auto third = NewDocument();
    third->SetAsString({}, {}, again);
    FUZZ_CHECK(third->GetAsString({}, {}) == again);
    return 0;
}
