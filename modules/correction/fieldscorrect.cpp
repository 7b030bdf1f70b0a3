#include "modules/correction/fieldscorrect.h"

#include "core/files/fileutils.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/fileio.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <vector>

namespace modules {

namespace {

// A text file in INI form as the Windows profile functions read it: lines before the
// first section and lines starting with ";" are not read; a section line is "[" and
// its name up to the first "]"; a key line is trimmed and split at its first "=" into
// a trimmed name and a trimmed value (a line without "=" is a name alone).
class TProfileFile
{
public:
    explicit TProfileFile(const QString& text)
    {
        // A line ends with LF (CR LF loses its CR to the trimming).
        for (const QString& raw : text.split(u'\n')) {
            const QString line = platform::Trim(raw);
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (line.startsWith(u'[')) {
                const qsizetype close = line.indexOf(u']', 1);
                sections_.push_back({platform::Trim(line.mid(1, close < 0 ? -1 : close - 1)), {}});
                continue;
            }
            if (sections_.empty())
                continue;
            const qsizetype eq = line.indexOf(u'=');
            TLine entry;
            entry.name = platform::Trim(eq < 0 ? line : line.left(eq));
            entry.hasValue = eq >= 0;
            entry.value = eq < 0 ? QString() : platform::Trim(line.mid(eq + 1));
            sections_.back().lines.push_back(entry);
        }
    }

    // The section names in file order.
    QStringList SectionNames() const
    {
        QStringList names;
        for (const TSection& section : sections_)
            names.append(section.name);
        return names;
    }

    // A key's value as a profile string: a value enclosed in a pair of equal quotes
    // loses them. Empty when the section or the key is missing.
    QString ReadString(const QString& section, const QString& key) const
    {
        const TSection* s = Find(section);
        if (!s)
            return {};
        for (const TLine& line : s->lines) {
            if (!platform::AnsiSameText(line.name, key))
                continue;
            QString value = line.value;
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            return value;
        }
        return {};
    }

    // The section's lines as "name=value" ("name" alone for a line without "=").
    QStringList SectionLines(const QString& section) const
    {
        QStringList result;
        if (const TSection* s = Find(section))
            for (const TLine& line : s->lines)
                result.append(line.hasValue ? line.name + u'=' + line.value : line.name);
        return result;
    }

private:
    struct TLine
    {
        QString name;
        QString value;
        bool hasValue = false;
    };
    struct TSection
    {
        QString name;
        std::vector<TLine> lines;
    };

    // The first section of that name.
    const TSection* Find(const QString& name) const
    {
        for (const TSection& section : sections_)
            if (platform::AnsiSameText(section.name, name))
                return &section;
        return nullptr;
    }

    std::vector<TSection> sections_;
};

// A text as Windows-1250 bytes, escaped for an XML attribute.
QString AnsiAttribute(const QString& text)
{
    return QuoteToXML(platform::EncodeCp1250(text));
}

// The values of a correction line: "~" separates, a blank separates too and a double
// quote groups, as delimited text does when it is not strict.
QStringList Items(const QString& value)
{
    platform::TStringList items;
    items.SetDelimiter(u'~');
    items.SetQuoteChar(u'"');
    items.SetStrictDelimiter(false);
    items.SetDelimitedText(value);
    QStringList result;
    for (int i = 0; i < items.Count(); ++i)
        result.append(items.Strings(i));
    return result;
}

bool StartsWithDigit(const QString& name)
{
    return !name.isEmpty() && name.front() >= u'0' && name.front() <= u'9';
}

// The FC line of one field: left, top, right, bottom (the file's width and height
// turned into the far edges; a line count of 2 or more makes the height that many
// lines unless the section gives the field's own numbers in a "p" line).
QString CorrectionLine(const platform::TStringList& lines, const QString& name, const QString& value)
{
    QString symbol = name;
    if (const qsizetype slash = symbol.indexOf(u'/'); slash >= 0)
        symbol[slash] = u'_';

    QStringList items = Items(value);
    // Computed wide: the numbers come from a file and must not overflow.
    int64_t lineCount = 1;
    if (items.size() >= 5) {
        const int32_t fifth = platform::StrToIntDef(items[4], 1);
        if (fifth >= 2) {
            const int own = lines.IndexOfName(u'p' + symbol);
            if (own >= 0)
                items = Items(lines.ValueFromIndex(own));
            else
                lineCount = fifth;
        }
    }
    int64_t left = -1;
    int64_t top = -1;
    int64_t right = -1;
    int64_t bottom = -1;
    if (items.size() >= 1)
        left = platform::StrToIntDef(items[0], 0);
    if (items.size() >= 2)
        top = platform::StrToIntDef(items[1], 0);
    if (items.size() >= 3)
        right = platform::StrToIntDef(items[2], 0) + left - 1;
    if (items.size() >= 4)
        bottom = lineCount * platform::StrToIntDef(items[3], 0) + top - 1;
    return QStringLiteral("<FC S=\"%1\"><XY>%2,%3,%4,%5</XY></FC>")
        .arg(AnsiAttribute(symbol), QString::number(10 * left), QString::number(10 * top), QString::number(10 * right),
             QString::number(10 * bottom));
}

} // namespace

void AppendFieldsCorrect(const QString& FileName, const QString& FormulSymbol, platform::TStringList& S)
{
    if (platform::FileKind(FileName) != platform::TFileKind::File)
        return;
    const int fd = platform::OpenFile(FileName, platform::TOpenMode::Read);
    if (fd < 0)
        return;
    QByteArray bytes;
    const bool read = platform::ReadAllAt0(fd, bytes);
    platform::CloseFile(fd);
    if (!read)
        return;
    const TProfileFile profile(platform::DecodeCp1250(bytes));

    const QString prefix = (QStringLiteral("korekta_") + FormulSymbol + u'_').toLower();
    for (const QString& section : profile.SectionNames()) {
        const QString lower = section.toLower();
        if (!lower.startsWith(prefix) || !lower.endsWith(u"zuv"))
            continue;
        const QString title = profile.ReadString(section, QStringLiteral("nazwa"));
        if (title.isEmpty())
            continue;
        platform::TStringList lines;
        for (const QString& line : profile.SectionLines(section))
            lines.Add(line);
        if (lines.Count() < 2)
            continue;

        S.Add(QStringLiteral("<FIELDSCORRECT ID=\"%1\" TITLE=\"%2\">")
                  .arg(core::NewUniqueID(true), AnsiAttribute(title)));
        for (int i = 0; i < lines.Count(); ++i) {
            const QString name = lines.Names(i);
            if (name.isEmpty() || name.compare(u"NAZWA", Qt::CaseInsensitive) == 0 || !StartsWithDigit(name))
                continue;
            S.Add(CorrectionLine(lines, name, lines.ValueFromIndex(i)));
        }
        S.Add(QStringLiteral("</FIELDSCORRECT>"));
    }
}

void TTecla3DLL::SaveFieldsCorrect(platform::TStringList& S)
{
    // Every definition asks; the folder is searched (letter case ignored) only once.
    if (!FFieldsCorrectFile) {
        const QFileInfo module(GetLibFileName());
        const QString name = FileNextToModule(module.completeBaseName() + QStringLiteral(".KOR"));
        const QString file = QFileInfo(module.dir(), QFileInfo(name).fileName()).absoluteFilePath();
        FFieldsCorrectFile = platform::FileKind(file) == platform::TFileKind::File ? file : QString();
    }
    if (!FFieldsCorrectFile->isEmpty())
        AppendFieldsCorrect(*FFieldsCorrectFile, GetFormulSymbol(), S);
}

} // namespace modules
