// The page-setup text of a sheet from stored print profiles: any input reads into a
// sheet without harm (at most the bounded number of small pages), and what the sheet
// writes reads back to the same text, unmodified.
#include "fuzz_support.h"

#include "print/engine/pagesetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString input = fuzz::Text(data, size);

    print::TPagesSetup setup;
    const int i = setup.New();
    setup.SetPagesSetupData(i, input);
    FUZZ_CHECK(setup.PageCount(i) <= print::MaxStoredSmallPages);
    FUZZ_CHECK(!setup.Modified());
    const QString written = setup.GetPagesSetupData(i);
    print::TPagesSetup again;
    const int j = again.New();
    again.SetPagesSetupData(j, written);
    FUZZ_CHECK(again.GetPagesSetupData(j) == written);
    return 0;
}
