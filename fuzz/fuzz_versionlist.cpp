// The version-history list: any text reads into entries (bad lines are left out)
// and filters without failing.
#include "fuzz_support.h"

#include "core/versions/versionlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    core::TListVersions list;
    list.SetAsString(fuzz::Text(data, size));
    list.Filtruj();
    for (int i = 0; i < list.Count(); ++i)
        (void)list.GetItems(i);
    return 0;
}
