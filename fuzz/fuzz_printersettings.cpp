// The printers' settings texts from print profiles and clients: the PDF printer's text
// reads any input, and what it writes reads back to the same text; a printer's settings
// record parses any input, and the fields it finds write and parse back unchanged.
#include "fuzz_support.h"

#include "print/engine/printerclasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QByteArray input = fuzz::Bytes(data, size).toByteArray();

    print::TTARN2LIBPDFPrinter printer;
    printer.SetPrinterData(input);
    const QByteArray written = printer.PrinterData();
    (void)printer.PrinterMargins();
    print::TTARN2LIBPDFPrinter again;
    again.SetPrinterData(written);
    FUZZ_CHECK(again.PrinterData() == written);

    if (const auto record = print::ParsePrinterSettingsRecord(input)) {
        const auto reread = print::ParsePrinterSettingsRecord(print::WritePrinterSettingsRecord(record->Fields));
        FUZZ_CHECK(reread && reread->Fields == record->Fields);
    }
    return 0;
}
