// The print dialog's stored texts, which come back from the client's store: the first
// byte chooses the reader (profile data, profile list, pages text, a form's stored
// setup), the rest is its input. Every reader takes any bytes; what is written from
// what was read reads back to the same.
#include "fuzz_support.h"

#include "print/dialog/dialogtexts.h"
#include "print/dialog/pagestext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    if (size == 0)
        return 0;
    const uint8_t which = data[0] % 4;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (which) {
    case 0: {
        const print::TProfileData d = print::ReadProfileData(bytes);
        const QByteArray written = print::WriteProfileData(d.Settings, d.PrinterPart.value_or(QByteArray()));
        const print::TProfileData again = print::ReadProfileData(written);
        FUZZ_CHECK(print::WriteProfileData(again.Settings, again.PrinterPart.value_or(QByteArray())) == written);
        break;
    }
    case 1: {
        const print::TProfileListText list = print::ReadProfileListText(bytes);
        const QByteArray written = print::WriteProfileListText(list);
        FUZZ_CHECK(print::WriteProfileListText(print::ReadProfileListText(written)) == written);
        break;
    }
    case 2: {
        const QString text = fuzz::Text(data + 1, size - 1);
        print::TPagesTextContext context;
        context.DualMode = size % 2 == 0;
        context.MaxPageNum = 50;
        print::TPagesToPrint pages;
        print::TParyStron pairs;
        if (print::TextToPagesToPrint(text, context, pages, pairs)) {
            // The stored list keeps only the form's pages (ranges were cut near them).
            std::erase_if(pages, [&](const print::TRPagesToPrint& p) {
                return p.PageNo > context.MaxPageNum || (!p.EmptyPage && p.PageNo < 1);
            });
            const QString written = print::PagesToPrintToText(pages, context.DualMode, pairs);
            print::TPagesToPrint again;
            print::TParyStron againPairs;
            FUZZ_CHECK(print::TextToPagesToPrint(written, context, again, againPairs));
            FUZZ_CHECK(print::PagesToPrintToText(again, context.DualMode, againPairs) == written);
            (void)print::ArrangePages(pages, true, size % 3 == 0, size % 5 == 0);
        }
        break;
    }
    default: {
        const print::TFormSetupRead read = print::ReadFormSetup(bytes, 6);
        FUZZ_CHECK(read.PageTexts.size() == 6);
        break;
    }
    }
    return 0;
}
