// The document viewer's page choice: any text gives entries with a document identifier,
// and only an entry with a value has pairs.
#include "fuzz_support.h"

#include "print/views/pagechoice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const std::vector<print::TRPagesSpecEntry> entries = print::ParsePagesSpecification(fuzz::Text(data, size));
    for (const print::TRPagesSpecEntry& entry : entries) {
        FUZZ_CHECK(!entry.FormulDataID.isEmpty());
        FUZZ_CHECK(entry.FormulDataID == entry.FormulDataID.trimmed());
        FUZZ_CHECK(entry.HasValue || entry.Pairs.empty());
    }
    return 0;
}
