#include "app/exchange/exchangetext.h"

#include "platform/runtime/stringlist.h"

#include "platform/runtime/text.h"

#include <QSet>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>

namespace app {

namespace {

QString LowerKey(const QString& s)
{
    return s.toLower();
}

} // namespace

// --- TExchangeIni ----------------------------------------------------------------

TExchangeIni::TSection* TExchangeIni::Find(const QString& Section)
{
    const auto it = FIndex.constFind(LowerKey(Section));
    return it == FIndex.cend() ? nullptr : &FSections[size_t(*it)];
}

const TExchangeIni::TSection* TExchangeIni::Find(const QString& Section) const
{
    const auto it = FIndex.constFind(LowerKey(Section));
    return it == FIndex.cend() ? nullptr : &FSections[size_t(*it)];
}

TExchangeIni::TSection& TExchangeIni::Add(const QString& Section)
{
    if (TSection* found = Find(Section))
        return *found;
    FIndex.insert(LowerKey(Section), int(FSections.size()));
    FSections.push_back(TSection{Section, {}, {}});
    return FSections.back();
}

void TExchangeIni::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    TSection& section = Add(Section);
    const QString key = LowerKey(Ident);
    const auto it = section.Index.constFind(key);
    if (it != section.Index.cend()) {
        TLine& line = section.Lines[size_t(*it)];
        line.Value = Value;
        line.HasValue = true;
        return;
    }
    section.Index.insert(key, int(section.Lines.size()));
    section.Lines.push_back(TLine{Ident, Value, true});
}

QString TExchangeIni::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    const TSection* section = Find(Section);
    if (!section)
        return Default;
    const auto it = section->Index.constFind(LowerKey(Ident));
    if (it == section->Index.cend())
        return Default;
    return section->Lines[size_t(*it)].Value;
}

void TExchangeIni::EraseSection(const QString& Section)
{
    const auto it = FIndex.constFind(LowerKey(Section));
    if (it == FIndex.cend())
        return;
    FSections.erase(FSections.begin() + *it);
    FIndex.clear();
    for (size_t i = 0; i < FSections.size(); ++i)
        FIndex.insert(LowerKey(FSections[i].Name), int(i));
}

bool TExchangeIni::SectionExists(const QString& Section) const
{
    return Find(Section) != nullptr;
}

QStringList TExchangeIni::ReadSectionValues(const QString& Section) const
{
    QStringList lines;
    if (const TSection* section = Find(Section)) {
        lines.reserve(qsizetype(section->Lines.size()));
        for (const TLine& line : section->Lines)
            lines << (line.HasValue ? line.Name + u'=' + line.Value : line.Name);
    }
    return lines;
}

QStringList TExchangeIni::Sections() const
{
    QStringList names;
    for (const TSection& section : FSections)
        names << section.Name;
    return names;
}

QString TExchangeIni::Text() const
{
    QString text;
    for (const TSection& section : FSections) {
        text += u'[' + section.Name + QStringLiteral("]\r\n");
        for (const TLine& line : section.Lines) {
            text += line.Name;
            if (line.HasValue)
                text += u'=' + line.Value;
            text += u"\r\n";
        }
        text += u"\r\n";
    }
    return text;
}

void TExchangeIni::AddLine(const QString& Section, const QString& Line)
{
    TSection& section = Add(Section);
    const qsizetype eq = Line.indexOf(u'=');
    TLine line;
    if (eq > 0) {
        line.Name = Line.left(eq).trimmed();
        line.Value = Line.mid(eq + 1).trimmed();
    } else {
        line.Name = Line;
        line.HasValue = false;
    }
    const QString key = LowerKey(line.HasValue ? line.Name : QString());
    if (line.HasValue && !section.Index.contains(key))
        section.Index.insert(key, int(section.Lines.size()));
    section.Lines.push_back(std::move(line));
}

void TExchangeIni::SetText(QStringView Text)
{
    FSections.clear();
    FIndex.clear();
    QString current;
    bool inSection = false;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && Text[end] != u'\r' && Text[end] != u'\n')
            ++end;
        const QString s = Text.mid(start, end - start).trimmed().toString();
        if (end < n && Text[end] == u'\r' && end + 1 < n && Text[end + 1] == u'\n')
            ++end;
        start = end + 1;
        if (s.isEmpty() || s.front() == u';')
            continue;
        if (s.front() == u'[' && s.back() == u']' && s.size() >= 2) {
            current = s.mid(1, s.size() - 2);
            Add(current);
            inSection = true;
        } else if (inSection) {
            AddLine(current, s);
        }
    }
}

// --- Comma text ------------------------------------------------------------------

QString ExchangeCommaText(const QStringList& Items)
{
    platform::TStringList list;
    list.AddStrings(Items);
    return list.CommaText();
}

QStringList ExchangeSplitCommaText(QStringView Text)
{
    return platform::SplitDelimitedText(Text, u',', u'"', false);
}

namespace {

int ItemIndex(const QStringList& Items, QStringView Name)
{
    for (int i = 0; i < Items.size(); ++i) {
        const QString& item = Items[i];
        if (item.size() > Name.size() && item[Name.size()] == u'='
            && QStringView(item).left(Name.size()).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString ExchangeItem(const QStringList& Items, QStringView Name)
{
    const int i = ItemIndex(Items, Name);
    return i < 0 ? QString() : Items[i].mid(Name.size() + 1);
}

bool ExchangeHasItem(const QStringList& Items, QStringView Name)
{
    return ItemIndex(Items, Name) >= 0;
}

QString MakeDocumentSectionName(const TExchangeSectionName& Name)
{
    QStringList items{QStringLiteral("ID=") + Name.ID, QStringLiteral("SYM=") + Name.Symbol};
    const QString quotedCaption = QStringLiteral("CAPT=\"") + Name.UserCaption + u'"';
    if (Name.TopLevel) {
        items << QStringLiteral("SCAPT=") + (Name.TabCaption.isEmpty() ? Name.ShortCaption : Name.TabCaption);
        items << quotedCaption;
    } else if (!Name.TabCaption.isEmpty()) {
        items << QStringLiteral("CAPT=") + Name.TabCaption;
    } else {
        items << quotedCaption << QStringLiteral("SCAPT=") + Name.ShortCaption;
    }
    if (Name.Ext)
        items << QStringLiteral("EXT=1");
    return ExchangeCommaText(items);
}

bool IsDocumentSectionName(const QString& Section)
{
    const QStringList items = ExchangeSplitCommaText(Section);
    return !items.isEmpty() && items.front().startsWith(u"ID=", Qt::CaseInsensitive);
}

void WriteDocumentSections(TExchangeIni& Ini, const QString& SectionName, const QStringList& TextLines, bool Ext,
                           const TExchangeFieldLookup& Lookup)
{
    QStringList lines;
    lines.reserve(TextLines.size());
    const QString sectionsName = kSectionsPrefix + SectionName;
    for (const QString& line : TextLines) {
        const qsizetype eq = line.indexOf(u'=');
        std::optional<TExchangeField> field;
        if (Ext && eq > 0 && Lookup)
            field = Lookup(line.left(eq));
        if (!field || !field->Visible) {
            lines << line;
            continue;
        }
        QStringList items{QStringLiteral("VT=") + QString::number(field->ValueType & 0x7F),
                          QStringLiteral("CPT=")
                              + QString(field->Caption).replace(QStringLiteral("\r\n"), QStringLiteral(" "))};
        if (!field->SectionID.isEmpty()) {
            items << QStringLiteral("SID=") + field->SectionID;
            if (!field->LinkSymbols.isEmpty())
                items << QStringLiteral("LS=") + field->LinkSymbols.join(u',');
            Ini.WriteString(sectionsName, field->SectionID, field->SectionName);
        }
        QString userSymbol = field->UserSymbol;
        if (field->Editable && userSymbol.startsWith(u'-'))
            userSymbol.remove(0, 1);
        items << QStringLiteral("US=") + userSymbol;
        lines << line.left(eq) + u'=' + line.mid(eq + 1) + u',' + ExchangeCommaText(items);
    }
    Ini.EraseSection(SectionName);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            Ini.WriteString(SectionName, line.left(eq), line.mid(eq + 1));
    }
}

QStringList TExchangeLine::LS() const
{
    const QString ls = ExchangeItem(Items, u"LS");
    return ls.isEmpty() ? QStringList() : ls.split(u',', Qt::SkipEmptyParts);
}

TExchangeLine ParseExchangeLine(const QString& Line)
{
    TExchangeLine parsed;
    const qsizetype eq = Line.indexOf(u'=');
    if (eq < 0) {
        parsed.Name = Line;
        return parsed;
    }
    parsed.Name = Line.left(eq);
    parsed.Items = ExchangeSplitCommaText(QStringView(Line).mid(eq + 1));
    return parsed;
}

QString ExchangeLineBreaks(const QString& Value)
{
    QString out = Value;
    out.replace(QStringLiteral(u"\u02D9\u0163"), QStringLiteral("\r\n"));
    return out;
}

QString PasteSectionKey(const QString& Name, bool Loose)
{
    QString s = Name;
    if (Loose) {
        s = s.trimmed();
        for (qsizetype dot = s.indexOf(u'.'); dot == 0 || dot == 1; dot = s.indexOf(u'.'))
            s.remove(0, dot + 1);
    }
    s.remove(u' ');
    return s;
}

// --- The paste's mapping -------------------------------------------------------------

namespace {

QString LineName(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? Line : Line.left(eq);
}

QString LineValue(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

// The target's field lines indexed by link symbol, each list in target order.
struct TTargetIndex
{
    struct TField
    {
        QString Symbol;
        QString SID;
        bool Used = false;
    };
    std::vector<TField> Fields;
    QHash<QString, std::vector<int>> BySymbol;

    explicit TTargetIndex(const QStringList& TargetLines)
    {
        for (const QString& line : TargetLines) {
            const TExchangeLine parsed = ParseExchangeLine(line);
            const QString sid = parsed.SID();
            if (sid.isEmpty())
                continue;
            const int index = int(Fields.size());
            Fields.push_back(TField{parsed.Name, sid, false});
            for (const QString& symbol : parsed.LS()) {
                std::vector<int>& list = BySymbol[symbol];
                if (list.empty() || list.back() != index)
                    list.push_back(index);
            }
        }
    }

    // The first unused field (in target order) sharing a link symbol, within the
    // section IDs when given; -1 when none.
    int Find(const QStringList& LinkSymbols, const QSet<QString>* SectionIDs)
    {
        int best = -1;
        for (const QString& symbol : LinkSymbols) {
            const auto it = BySymbol.find(symbol);
            if (it == BySymbol.end())
                continue;
            for (int index : *it) {
                if (best >= 0 && index >= best)
                    break;
                const TField& field = Fields[size_t(index)];
                if (field.Used || (SectionIDs && !SectionIDs->contains(field.SID)))
                    continue;
                best = index;
                break;
            }
        }
        return best;
    }
};

// ID=name lines as a map of ID to name.
QHash<QString, QString> SectionsMap(const QStringList& Lines)
{
    QHash<QString, QString> map;
    for (const QString& line : Lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !map.contains(line.left(eq)))
            map.insert(line.left(eq), line.mid(eq + 1));
    }
    return map;
}

} // namespace

QStringList MapPasteLines(const QStringList& SourceLines, const QStringList& SourceSections,
                          const QStringList& TargetLines, const QStringList& TargetSections,
                          const TPasteMapOptions& Options)
{
    QStringList lines = SourceLines;
    if (Options.DaneStale) {
        TTargetIndex target(TargetLines);
        const QHash<QString, QString> sourceSections = SectionsMap(SourceSections);
        // Target section IDs by compared section name, for both passes.
        QHash<QString, QSet<QString>> targetByName[2];
        for (const QString& line : TargetSections) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            for (int loose = 0; loose < 2; ++loose)
                targetByName[loose][PasteSectionKey(line.mid(eq + 1), loose == 1)].insert(line.left(eq));
        }
        // Each source line's section ID and link symbols, read once.
        struct TSourceLink
        {
            QString SID;
            QStringList LS;
        };
        std::vector<TSourceLink> links;
        links.reserve(size_t(lines.size()));
        for (const QString& line : lines) {
            const TExchangeLine parsed = ParseExchangeLine(line);
            links.push_back({parsed.SID(), parsed.LS()});
        }
        // The compared names of the source's sections, by ID, for both passes.
        QHash<QString, QString> sourceKeys[2];
        for (auto it = sourceSections.cbegin(); it != sourceSections.cend(); ++it)
            for (int loose = 0; loose < 2; ++loose)
                sourceKeys[loose].insert(it.key(), PasteSectionKey(it.value(), loose == 1));
        std::vector<bool> mapped(size_t(lines.size()), false);
        auto assign = [&](int i, int field) {
            TTargetIndex::TField& f = target.Fields[size_t(field)];
            f.Used = true;
            mapped[size_t(i)] = true;
            lines[i] = f.Symbol + u'=' + LineValue(lines[i]);
        };
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < lines.size(); ++i) {
                const TSourceLink& link = links[size_t(i)];
                if (mapped[size_t(i)] || link.SID.isEmpty() || link.LS.isEmpty())
                    continue;
                const auto key = sourceKeys[pass].constFind(link.SID);
                if (key == sourceKeys[pass].cend())
                    continue;
                const auto ids = targetByName[pass].constFind(*key);
                if (ids == targetByName[pass].cend())
                    continue;
                const int field = target.Find(link.LS, &*ids);
                if (field >= 0)
                    assign(i, field);
            }
        }
        QSet<QString> failed;
        for (int i = 0; i < lines.size(); ++i) {
            if (mapped[size_t(i)])
                continue;
            const QString& sid = links[size_t(i)].SID;
            const QStringList& ls = links[size_t(i)].LS;
            const QString pair = sid + u'=' + ls.join(u',');
            int field = -1;
            if (!sid.isEmpty() && !ls.isEmpty() && !failed.contains(pair))
                field = target.Find(ls, nullptr);
            if (field >= 0) {
                assign(i, field);
            } else {
                if (!sid.isEmpty())
                    failed.insert(pair);
                lines[i].prepend(QStringLiteral("!!!"));
            }
        }
        lines.removeIf([](const QString& line) { return line.startsWith(u"!!!"); });
    } else if (Options.IgnorujNumery) {
        int next = 0;
        for (QString& line : lines) {
            if (line.startsWith(u'#'))
                continue;
            if (next >= Options.ItemsOut.size())
                break;
            line = Options.ItemsOut[next++] + u'=' + LineValue(line);
        }
    }
    if (!Options.Zastepuj) {
        QSet<QString> filled;
        for (const QString& line : TargetLines) {
            const TExchangeLine parsed = ParseExchangeLine(line);
            if (!ExchangeItem(parsed.Items, u"V").isEmpty() || !ExchangeItem(parsed.Items, u"OT").isEmpty())
                filled.insert(parsed.Name.toLower());
        }
        lines.removeIf([&](const QString& line) { return filled.contains(LineName(line).toLower()); });
    }
    return lines;
}

// --- Simple data texts ---------------------------------------------------------------

namespace {

// Lines split at CR LF, LF or a lone CR, as the exchange reader splits them: a value
// holding a lone CR would otherwise break the header it is written into.
QStringList TextLines(const QString& Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (Text[i] != u'\r' && Text[i] != u'\n')
            continue;
        lines << Text.mid(start, i - start);
        if (Text[i] == u'\r' && i + 1 < n && Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines << Text.mid(start);
    return lines;
}

} // namespace

bool ConvertSimpleTextToExchange(const QString& Text, const QString& Caption, QString& ConvertedText,
                                 QString& ErrorText, const std::function<QString()>& NewID)
{
    const QStringList lines = TextLines(Text);
    QString symbol;
    bool hasSymbol = false;
    bool sysFormat = false;
    for (const QString& line : lines) {
        const QString name = LineName(line);
        if (name.compare(u"#DataVersion", Qt::CaseInsensitive) == 0 && line.contains(u'=')) {
            ConvertedText = Text;
            return true;
        }
        if (!hasSymbol && line.contains(u'=')
            && (name.compare(u"Symbol", Qt::CaseInsensitive) == 0
                || name.compare(u"#Symbol", Qt::CaseInsensitive) == 0)) {
            symbol = LineValue(line);
            hasSymbol = true;
        }
        if (name.compare(u"#SysFormat", Qt::CaseInsensitive) == 0 && line.contains(u'='))
            sysFormat = true;
    }
    QStringList header{QStringLiteral("ID=") + (NewID ? NewID() : QString())};
    if (hasSymbol)
        header << QStringLiteral("SYM=") + symbol;
    header << QStringLiteral("CAPT=") + Caption;
    QStringList out{u'[' + ExchangeCommaText(header) + u']'};
    if (!sysFormat)
        out << QStringLiteral("#SymFormat=user");
    out << QStringLiteral("#DecChar=.") << QStringLiteral("#ThChar=") << QStringLiteral("#DateChar=~")
        << QStringLiteral("#DateFormat=yyyy-MM-dd");
    bool any = false;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 1 || (line[0] != u'p' && line[0] != u'P'))
            continue;
        QString value = line.mid(eq + 1);
        value.replace(QStringLiteral(u"\u02D9\u0163"), QStringLiteral(u"\u02D9"));
        out << line.mid(1, eq - 1) + u'=' + ExchangeCommaText({QStringLiteral("V=") + value});
        any = true;
    }
    if (!any) {
        ErrorText = QStringLiteral("Dane ") + Caption + QStringLiteral(" nie są danymi dla formularza.");
        return false;
    }
    ConvertedText = out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return true;
}

QString NewExchangeDocumentID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString DecodeImportFile(const QByteArray& Bytes)
{
    int bom = 0;
    const platform::TTextEncoding encoding = platform::DetectTextEncoding(Bytes, &bom, platform::TTextEncoding::Ansi);
    if (bom > 0)
        return platform::DecodeText(QByteArrayView(Bytes).sliced(bom), encoding);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(Bytes);
    if (!utf8.hasError())
        return text;
    return platform::DecodeCp1250(Bytes);
}

} // namespace app
