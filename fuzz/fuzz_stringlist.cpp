// The string list's text forms: lines, comma text and delimited text (strict and
// not, with the first input byte as delimiter). Items written and read back are the
// same items.
#include "fuzz_support.h"

#include "platform/runtime/stringlist.h"

namespace {

QStringList Items(const platform::TStringList& list)
{
    return list.ToStringArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    if (size == 0)
        return 0;
    const QChar delimiter = QLatin1Char(char(data[0] & 0x7F));
    const QString text = fuzz::Text(data + 1, size - 1);

    platform::TStringList lines, again;
    lines.SetText(text);
    again.SetText(lines.Text());
    FUZZ_CHECK(Items(again) == Items(lines));

    platform::TStringList comma;
    comma.SetCommaText(text);
    again.SetCommaText(comma.CommaText());
    FUZZ_CHECK(Items(again) == Items(comma));

    for (const bool strict : {false, true}) {
        platform::TStringList list, reread;
        for (platform::TStringList* l : {&list, &reread}) {
            l->SetDelimiter(delimiter);
            l->SetStrictDelimiter(strict);
        }
        list.SetDelimitedText(text);
        reread.SetDelimitedText(list.DelimitedText());
        // A delimiter up to U+0020 or the quote itself cannot be written back
        // distinctly (blanks around items are skipped when not strict).
        if (delimiter.unicode() > 0x20 && delimiter != list.QuoteChar())
            FUZZ_CHECK(Items(reread) == Items(list));
    }
    return 0;
}
