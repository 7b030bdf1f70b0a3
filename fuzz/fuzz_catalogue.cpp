// The forms catalogue's text (dates line, items in comma text, section trees): what it
// writes reads back to the same text, and reading never fails on anything.
#include "fuzz_support.h"

#include "store/catalogue/offlinefiles.h"
#include "store/sections/formsection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString text = fuzz::Text(data, size);

    store::TOffLineFiles files;
    files.SetAsString(text);
    const QString written = files.AsString();
    store::TOffLineFiles again;
    again.SetAsString(written);
    FUZZ_CHECK(again.AsString() == written);
    FUZZ_CHECK(again.Count() == files.Count());

    // The section text alone: a tree read from anything writes a text that reads back
    // to itself.
    platform::IntfPtr<store::TFormSection_ver1_0> root(core::New<store::TFormSection_ver1_0>());
    root->SetAsString(text);
    const QString sections = root->AsString();
    platform::IntfPtr<store::TFormSection_ver1_0> reread(core::New<store::TFormSection_ver1_0>());
    reread->SetAsString(sections);
    FUZZ_CHECK(reread->AsString() == sections);
    return 0;
}
