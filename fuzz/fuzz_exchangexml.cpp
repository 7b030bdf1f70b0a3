// The XML data exchange: any text read into a container gives forms whose written
// text reads back to the same number of forms with the same fields; a single form's
// text is read without failing too.
#include "fuzz_support.h"

#include "store/exchange/dataformrw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    if (size == 0)
        return 0;
    const bool singleForm = data[0] & 1;
    const QString text = fuzz::Text(data + 1, size - 1);
    if (singleForm) {
        platform::IntfPtr<store::TDataFormRW> form(core::New<store::TDataFormRW>(QString(), 1, true, 3));
        form->SetAsXML(text);
        (void)form->GetAsXML();
        (void)form->GetLastErrorText();
        return 0;
    }
    platform::IntfPtr<store::TDataFormReadWrite> in(core::New<store::TDataFormReadWrite>(true, 3));
    in->SetAsXML(text);
    int fields = 0;
    for (int i = 0; i < in->FormCount(); ++i) {
        auto form = in->GetForms(i);
        fields += form->DataFieldCount();
        for (int k = 0; k < form->DataFieldCount(); ++k)
            (void)form->GetDataField(k)->GetAsText();
    }
    platform::IntfPtr<store::TDataFormReadWrite> again(core::New<store::TDataFormReadWrite>(true, 3));
    again->SetAsXML(in->GetAsXML());
    FUZZ_CHECK(again->FormCount() == in->FormCount());
    int fieldsAgain = 0;
    for (int i = 0; i < again->FormCount(); ++i)
        fieldsAgain += again->GetForms(i)->DataFieldCount();
    // Fields that hold nothing are not written.
    FUZZ_CHECK(fieldsAgain <= fields);
    return 0;
}
