// The XML data exchange writer: a container filled with any texts (the input's lines
// as values of every kind) is written, and what is written reads back to the same
// values; a container the format cannot hold is refused and writes nothing.
#include "fuzz_support.h"

#include "store/exchange/dataformrw.h"

namespace {

using VT = interfaces::TDataFormReadWrite_ValueType;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    if (size == 0)
        return 0;
    const int version = 1 + data[0] % 3;
    // Values are separated by U+001E, so that line breaks stay inside them.
    const QStringList parts = fuzz::Text(data + 1, size - 1).split(QChar(u'\x1E'));
    auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };

    platform::IntfPtr<store::TDataFormReadWrite> out(core::New<store::TDataFormReadWrite>(true, version));
    store::TDataFormRW* form = out->NewFormObject(QStringLiteral("ID-1"), 1, version);
    form->SetFormSymbol(QStringLiteral("PIT-37"));
    form->SetAlias(part(0));
    form->SetUserCaption(part(1));
    form->SetNotes(part(2));
    if (!part(3).isEmpty())
        form->SetDataExByName(QStringLiteral("Z"), part(3));
    auto field = form->AddField(QStringLiteral("P1"), QString(), part(4), VT::vt_Text);
    field->SetNotes(part(5));
    field->SetInputText(part(6));
    field->SetOutputText(part(7));
    const QString xml = out->GetAsXML();
    if (xml.isEmpty()) {
        // Refused: the refusal names what it could not write.
        FUZZ_CHECK(!form->GetLastErrorText().isEmpty());
        return 0;
    }
    platform::IntfPtr<store::TDataFormReadWrite> in(core::New<store::TDataFormReadWrite>(true, 3));
    in->SetAsXML(xml);
    FUZZ_CHECK(in->FormCount() == 1);
    store::TDataFormRW* back = in->FindForm(QStringLiteral("ID-1"));
    FUZZ_CHECK(back);
    FUZZ_CHECK(back->GetAlias() == part(0));
    FUZZ_CHECK(back->GetUserCaption() == part(1));
    FUZZ_CHECK(back->GetNotes() == part(2));
    if (!part(3).isEmpty())
        FUZZ_CHECK(back->GetDataExByName(QStringLiteral("Z")) == part(3));
    auto p1 = back->FindDataField(QStringLiteral("P1"));
    if (!part(4).isEmpty()) {
        FUZZ_CHECK(p1);
        FUZZ_CHECK(static_cast<store::TDataFieldRW*>(p1.Get())->StoredText() == part(4));
    }
    if (p1 && version > 1) {
        FUZZ_CHECK(p1->GetNotes() == part(5));
        FUZZ_CHECK(p1->GetInputText() == part(6));
        FUZZ_CHECK(p1->GetOutputText() == part(7));
    }
    return 0;
}
