// The clipboard's exchange text: the INI reader, the section-name items and the
// extended field lines, and the paste's mapping of its lines onto a target. What is
// read, written and read again gives the same sections and lines; what is written
// (the input's first line a section name, the others name=value) reads back as
// written, but for the blanks and controls the format trims off the ends; the mapping
// never returns a line it was not given a value for.
#include "fuzz_support.h"

#include "app/exchange/exchangetext.h"
#include "platform/runtime/text.h"

namespace {

// The data-link passes as written: every unmapped source line against every target
// field, the items split into lists. The indexed mapping must give the same lines.
QStringList FuzzReferenceMap(const QStringList& Source, const QStringList& SourceSections, const QStringList& Target,
                             const QStringList& TargetSections)
{
    QHash<QString, QString> sourceNames;
    for (const QString& line : SourceSections) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !sourceNames.contains(line.left(eq)))
            sourceNames.insert(line.left(eq), line.mid(eq + 1));
    }
    struct Field
    {
        QString name, sid;
        QStringList ls;
        bool used = false;
    };
    std::vector<Field> fields;
    for (const QString& line : Target) {
        const app::TExchangeLine parsed = app::ParseExchangeLine(line);
        if (!parsed.SID().isEmpty())
            fields.push_back({parsed.Name, parsed.SID(), parsed.LS()});
    }
    auto named = [&](const QString& sid, const QString& key, bool loose) {
        for (const QString& line : TargetSections) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && line.left(eq) == sid && app::PasteSectionKey(line.mid(eq + 1), loose) == key)
                return true;
        }
        return false;
    };
    QStringList lines = Source;
    std::vector<bool> mapped(size_t(lines.size()), false);
    for (int pass = 0; pass < 3; ++pass)
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const app::TExchangeLine src = app::ParseExchangeLine(Source[i]);
            const QStringList ls = src.LS();
            if (mapped[size_t(i)] || src.SID().isEmpty() || ls.isEmpty())
                continue;
            QString key;
            if (pass < 2) {
                const auto name = sourceNames.constFind(src.SID());
                if (name == sourceNames.cend())
                    continue;
                key = app::PasteSectionKey(*name, pass == 1);
            }
            for (Field& f : fields) {
                bool shared = false;
                for (const QString& symbol : ls)
                    shared = shared || f.ls.contains(symbol);
                if (f.used || !shared || (pass < 2 && !named(f.sid, key, pass == 1)))
                    continue;
                f.used = true;
                mapped[size_t(i)] = true;
                lines[i] = f.name + u'=' + Source[i].mid(Source[i].indexOf(u'=') + 1);
                break;
            }
        }
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (mapped[size_t(i)] && !lines[i].startsWith(u"!!!"))
            out << lines[i];
    return out;
}

} // namespace

namespace {

// A text as the written exchange text carries it on one line.
QString FuzzOneLine(QString Text)
{
    Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    Text.replace(u'\r', u' ');
    return Text.replace(u'\n', u' ');
}

// Writes the input's lines into one section and reads the written text back.
void FuzzWriteAndRead(const QString& Text)
{
    const QStringList lines = Text.split(u'\n');
    const QString section = lines.front();
    app::TExchangeIni written;
    QHash<QString, std::pair<QString, QString>> expected; // lower-case name -> name, value
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = lines[i].left(eq);
        const QString value = lines[i].mid(eq + 1);
        // Names the format cannot hold: empty, trimmed away, broken, a comment or a section.
        if (name.isEmpty() || platform::Trim(name) != name || FuzzOneLine(name) != name || name.front() == u';'
            || name.front() == u'[')
            continue;
        written.WriteString(section, name, value);
        expected.insert(name.toLower(), {name, platform::Trim(FuzzOneLine(value))});
    }
    if (expected.isEmpty())
        return;
    app::TExchangeIni read;
    read.SetText(written.Text());
    FUZZ_CHECK(read.Sections() == QStringList{FuzzOneLine(section)});
    for (const auto& [name, value] : std::as_const(expected))
        FUZZ_CHECK(read.ReadString(read.Sections().front(), name) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::Text(data, size);
    FuzzWriteAndRead(text);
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
        if (mode == 0)
            FUZZ_CHECK(mapped == FuzzReferenceMap(docLines, sections, targetLines, targetSections));
    }
    return 0;
}
