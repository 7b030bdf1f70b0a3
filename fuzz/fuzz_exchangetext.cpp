// The clipboard's exchange text: the INI reader, the section-name items and the
// extended field lines, and the paste's mapping of its lines onto a target. What is
// read, written and read again gives the same sections and lines; the mapping never
// returns a line it was not given a value for.
#include "fuzz_support.h"

#include "app/exchange/exchangetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::Text(data, size);
    app::TExchangeIni ini;
    ini.SetText(text);
    app::TExchangeIni again;
    again.SetText(ini.Text());
    FUZZ_CHECK(again.Sections() == ini.Sections());
    QStringList docLines, sections, targetLines, targetSections;
    for (const QString& section : ini.Sections()) {
        FUZZ_CHECK(again.ReadSectionValues(section) == ini.ReadSectionValues(section));
        // The section name's items.
        const QStringList items = app::ExchangeSplitCommaText(section);
        (void)app::ExchangeItem(items, u"SYM");
        (void)app::ExchangeCommaText(items);
        if (section.startsWith(app::kSectionsPrefix))
            (docLines.isEmpty() ? sections : targetSections) << ini.ReadSectionValues(section);
        else if (app::IsDocumentSectionName(section))
            (docLines.isEmpty() ? docLines : targetLines) << ini.ReadSectionValues(section);
    }
    for (const QString& line : docLines) {
        const app::TExchangeLine parsed = app::ParseExchangeLine(line);
        (void)parsed.SID();
        (void)parsed.LS();
    }
    for (int mode = 0; mode < 3; ++mode) {
        app::TPasteMapOptions options;
        options.DaneStale = mode == 0;
        options.IgnorujNumery = mode == 1;
        options.Zastepuj = mode != 2;
        for (const QString& line : targetLines)
            options.ItemsOut << app::ParseExchangeLine(line).Name;
        const QStringList mapped = app::MapPasteLines(docLines, sections, targetLines, targetSections, options);
        FUZZ_CHECK(mapped.size() <= docLines.size());
    }
    return 0;
}
