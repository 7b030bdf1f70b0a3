// The field value text of the engine, as a stored document gives it: the input is read
// into a field and written out, three times over. Nothing raises, and once a text has
// been written and read again (which settles an input text without a value into an
// empty value) it is written the same way every time.
#include "fuzz_support.h"

#include "calc/fields/tecla3field.h"
#include "tests/calc/fields/fieldfakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString input = fuzz::Text(data, size);

    calc::TFieldSetAsStringRec rec;
    calc::ParseFieldValueText(input, rec);
    FUZZ_CHECK(rec.jestI || rec.it.isEmpty());
    FUZZ_CHECK(rec.jestO || rec.ot.isEmpty());

    testsupport::TFakeFields document;
    auto first = testsupport::NewField(&document, 1);
    first->SetAsString(input);
    auto second = testsupport::NewField(&document, 2);
    second->SetAsString(first->GetAsString());
    FUZZ_CHECK(second->GetNotes() == first->GetNotes());
    FUZZ_CHECK(second->GetInputText() == first->GetInputText());
    FUZZ_CHECK(second->GetCalcLock() == first->GetCalcLock());
    const QString written = second->GetAsString();
    auto third = testsupport::NewField(&document, 3);
    third->SetAsString(written);
    FUZZ_CHECK(third->GetAsString() == written);
    return 0;
}
