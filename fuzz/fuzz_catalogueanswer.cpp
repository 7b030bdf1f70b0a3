// The server's catalogue answer applied to a catalogue that already holds items: every
// line's module ends as one item found by its file name, applying the same answer
// again changes nothing, and the catalogue's text reads back to itself.
#include "fuzz_support.h"

#include "store/catalogue/offlinefile.h"
#include "store/catalogue/offlinefiles.h"
#include "store/update/serveranswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString answer = fuzz::Text(data, size);
    store::TOffLineFiles files;
    files.SetAsString(QStringLiteral("ActualDate=1,,\r\n"
                                     "PIT37_29.q3m=SY=PIT-37,OL=1,MV=3,SE=<SE>PIT</SE>\r\n"
                                     "vat7.Q3M=SY=VAT-7,GS=VAT\r\n"));
    const auto lines = store::ReadCatalogueAnswer(answer);
    files.ApplyServerCatalogue(lines);
    for (const store::TServerCatalogueLine& line : lines) {
        store::TROffLineFile* item = files.DataOfFileName(line.FileName);
        FUZZ_CHECK(item);
        FUZZ_CHECK(item->SectionCount() >= 0);
    }
    const QString written = files.AsString();
    files.ApplyServerCatalogue(lines);
    FUZZ_CHECK(files.AsString() == written);

    store::TOffLineFiles again;
    again.SetAsString(written);
    FUZZ_CHECK(again.AsString() == written);
    return 0;
}
