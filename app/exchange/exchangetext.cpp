/*
 * Reads, builds and maps exchange text: bracketed sections of Name=Value lines, whose values hold
 * comma-separated items such as VT, SID and LS. TExchangeIni keeps sections and lines in order
 * beside case-insensitive indexes, which every change has to keep in step. Imported bytes are
 * decoded to text, and a simple data text can be converted into a section of this form.
 * MapPasteLines then renames source lines to target fields, using a table of link symbols and the
 * names of the sections that SID items refer to. Parsing lets the first of several equal items or
 * names count throughout.
 */
#include "app/exchange/exchangetext.h"

#include "platform/runtime/stringlist.h"

#include "platform/runtime/text.h"

#include <QSet>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <array>

namespace app {

namespace {

// The form in which the indexes hold a name, so that look-ups ignore case while the stored name
// keeps its first spelling.
QString LowerKey(const QString& s)
{
    return s.toLower();
}

// A text on one line of the exchange text: each line break in it (CR LF, CR or LF)
// as one blank, since a break would end the line there and the rest read as a line
// of its own.
QString SingleLine(QString Text)
{
    // The pair goes first; otherwise its two halves would leave two blanks, and "a\r\nb" would
    // become "a  b" instead of "a b".
    Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    Text.replace(u'\r', u' ');
    Text.replace(u'\n', u' ');
    return Text;
}

} // namespace

// --- TExchangeIni ----------------------------------------------------------------

TExchangeIni::TSection* TExchangeIni::Find(const QString& Section)
{
    // The index holds positions, not pointers, so it survives growth of FSections. Treat the
    // returned pointer as good only until a section is added or erased.
    const auto it = FIndex.constFind(LowerKey(Section));
    return it == FIndex.cend() ? nullptr : &FSections[size_t(*it)];
}

const TExchangeIni::TSection* TExchangeIni::Find(const QString& Section) const
{
    const auto it = FIndex.constFind(LowerKey(Section));
    return it == FIndex.cend() ? nullptr : &FSections[size_t(*it)];
}

// Returns the section of that name or appends an empty one. As sections are appended only here, no
// two have names that differ merely in case, and EraseSection relies on this when it rebuilds the
// index.
TExchangeIni::TSection& TExchangeIni::Add(const QString& Section)
{
    if (TSection* found = Find(Section))
        return *found;
    // The position is taken before the push, when the size is still the index of the section about
    // to be added.
    FIndex.insert(LowerKey(Section), int(FSections.size()));
    FSections.push_back(TSection{Section, {}, {}});
    return FSections.back();
}

// Replaces the value in place, so a known line keeps its position and the spelling of its name; a
// new one goes to the end. Writing "ab" over a line "AB=1" changes only the 1.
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

// Default stands for a missing section or name only: a line "A=" gives an empty string, not
// Default.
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
    // Each section behind the erased one has moved down by one, so its stored position is wrong.
    // The index is built anew from the names.
    FIndex.clear();
    for (size_t i = 0; i < FSections.size(); ++i)
        FIndex.insert(LowerKey(FSections[i].Name), int(i));
}

bool TExchangeIni::SectionExists(const QString& Section) const
{
    return Find(Section) != nullptr;
}

// Gives the lines in their order, including repeated names that ReadString can't reach and lines
// without a value, which come back without an equals sign.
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

// Writes what SetText reads back: the blank line after each section is skipped there. Breaks
// inside names and values become blanks here, so the text doesn't restore them.
QString TExchangeIni::Text() const
{
    QString text;
    for (const TSection& section : FSections) {
        text += u'[' + SingleLine(section.Name) + QStringLiteral("]\r\n");
        for (const TLine& line : section.Lines) {
            text += SingleLine(line.Name);
            if (line.HasValue)
                text += u'=' + SingleLine(line.Value);
            text += u"\r\n";
        }
        text += u"\r\n";
    }
    return text;
}

// Unlike WriteString, this appends even when the name is there already, so the lines of a read
// text are all kept. The index stays on the first of them: after "A=1" and "a=2", ReadString gives
// 1.
void TExchangeIni::AddLine(const QString& Section, const QString& Line)
{
    TSection& section = Add(Section);
    const qsizetype eq = Line.indexOf(u'=');
    TLine line;
    // An equals sign in front leaves no name to index, so "=x" is kept whole as a line without a
    // value. With a name, blanks round the sign go: "a = b" gives "a" and "b".
    if (eq > 0) {
        line.Name = platform::Trim(Line.left(eq));
        line.Value = platform::Trim(Line.mid(eq + 1));
    } else {
        line.Name = Line;
        line.HasValue = false;
    }
    const QString key = LowerKey(line.HasValue ? line.Name : QString());
    if (line.HasValue && !section.Index.contains(key))
        section.Index.insert(key, int(section.Lines.size()));
    section.Lines.push_back(std::move(line));
}

// Replaces the whole content. Blank lines, lines starting with a semicolon and lines ahead of the
// first section header are dropped. A header met again continues the earlier section.
void TExchangeIni::SetText(QStringView Text)
{
    FSections.clear();
    FIndex.clear();
    QString current;
    bool inSection = false;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    // The last line needs no break at its end: with end at n, start becomes n + 1 and the loop
    // stops. An empty text takes one turn with an empty line.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && Text[end] != u'\r' && Text[end] != u'\n')
            ++end;
        const QString s = platform::Trim(Text.mid(start, end - start).toString());
        // Steps onto the LF of a CR LF, so that the pair ends one line; a lone CR ends a line too.
        if (end < n && Text[end] == u'\r' && end + 1 < n && Text[end + 1] == u'\n')
            ++end;
        start = end + 1;
        if (s.isEmpty() || s.front() == u';')
            continue;
        // The last character must be the closing bracket, so a "]" inside the name is no end:
        // "[a]b]" names the section "a]b". A line that only opens with a bracket is taken as an
        // ordinary line.
        if (s.front() == u'[' && s.back() == u']' && s.size() >= 2) {
            current = s.mid(1, s.size() - 2);
            // Adding the section at its header keeps a section that has no lines.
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

// Finds the first item of that name. The equals sign must stand right behind the name's length, so
// "CAPT" doesn't match "SCAPT=x", where that place holds a T.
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

// An absent item and an empty one both give an empty string; ExchangeHasItem tells them apart.
QString ExchangeItem(const QStringList& Items, QStringView Name)
{
    const int i = ItemIndex(Items, Name);
    return i < 0 ? QString() : Items[i].mid(Name.size() + 1);
}

bool ExchangeHasItem(const QStringList& Items, QStringView Name)
{
    return ItemIndex(Items, Name) >= 0;
}

// The ID item has to stay in front, since IsDocumentSectionName looks at the first item alone.
QString MakeDocumentSectionName(const TExchangeSectionName& Name)
{
    QStringList items{QStringLiteral("ID=") + Name.ID, QStringLiteral("SYM=") + Name.Symbol};
    // These quotes belong to the item's own text, before ExchangeCommaText does any quoting for
    // the list. A tab caption, where one is used, is put in without them.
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

// Only the start of the first item is tested, so a section named "ID=" with nothing behind it
// counts as a document too.
bool IsDocumentSectionName(const QString& Section)
{
    const QStringList items = ExchangeSplitCommaText(Section);
    return !items.isEmpty() && items.front().startsWith(u"ID=", Qt::CaseInsensitive);
}

// Works in two steps: it builds all lines first, extending those whose field is known and visible,
// and then replaces the section. Names of the linked sections go into a second section,
// kSectionsPrefix plus the name, as SID=name lines of the kind MapPasteLines takes as its section
// lists.
void WriteDocumentSections(TExchangeIni& Ini, const QString& SectionName, const QStringList& TextLines, bool Ext,
                           const TExchangeFieldLookup& Lookup)
{
    QStringList lines;
    lines.reserve(TextLines.size());
    const QString sectionsName = kSectionsPrefix + SectionName;
    for (const QString& line : TextLines) {
        const qsizetype eq = line.indexOf(u'=');
        std::optional<TExchangeField> field;
        // Without Ext, a name or a look-up function the field stays unset, and the line is passed
        // on as it is.
        if (Ext && eq > 0 && Lookup)
            field = Lookup(line.left(eq));
        if (!field || !field->Visible) {
            lines << line;
            continue;
        }
        // The mask keeps the low seven bits of the value type, so 0x85 is written as VT=5.
        QStringList items{QStringLiteral("VT=") + QString::number(field->ValueType & 0x7F),
                          QStringLiteral("CPT=")
                              + QString(field->Caption).replace(QStringLiteral("\r\n"), QStringLiteral(" "))};
        if (!field->SectionID.isEmpty()) {
            // A section shared by several fields is written under the same name each time, so it
            // takes one line there. LS joins its symbols with commas and is still one item, which
            // TExchangeLine::LS splits again.
            items << QStringLiteral("SID=") + field->SectionID;
            if (!field->LinkSymbols.isEmpty())
                items << QStringLiteral("LS=") + field->LinkSymbols.join(u',');
            Ini.WriteString(sectionsName, field->SectionID, field->SectionName);
        }
        QString userSymbol = field->UserSymbol;
        if (field->Editable && userSymbol.startsWith(u'-'))
            userSymbol.remove(0, 1);
        items << QStringLiteral("US=") + userSymbol;
        // The old value stays as it was and the items follow it: "A=V=5" becomes "A=V=5,VT=1,..."
        // for value type 1.
        lines << line.left(eq) + u'=' + line.mid(eq + 1) + u',' + ExchangeCommaText(items);
    }
    // Erasing drops lines left from an earlier write and puts the section behind all others. If no
    // line has both a name and an equals sign, the section isn't created again.
    Ini.EraseSection(SectionName);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        // Names that differ only in case share one line here: the last value wins, at the place of
        // the first.
        if (eq > 0)
            Ini.WriteString(SectionName, line.left(eq), line.mid(eq + 1));
    }
}

QStringList TExchangeLine::LS() const
{
    const QString ls = ExchangeItem(Items, u"LS");
    return ls.isEmpty() ? QStringList() : ls.split(u',', Qt::SkipEmptyParts);
}

// Only the first equals sign divides the line: A=V=5,"LS=x,y" gives the name A and the items "V=5"
// and "LS=x,y". A line without one is all name and has no items.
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

// The form in which section names are compared; case still counts. Loose also cuts leading parts
// of at most one character before a dot: "1.A.Net sales" becomes "NetSales" only if the case
// already agrees, so here it gives "Netsales". "12.Net" stays, as its dot is at position 2.
QString PasteSectionKey(const QString& Name, bool Loose)
{
    QString s = Name;
    if (Loose) {
        s = platform::Trim(s);
        // Each turn removes at least the dot, so the loop ends.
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

// The items SID and LS of an extended line, read in place: views into the line, or
// into Owned for a quoted item holding doubled quotes. The mapping reads every line
// of both documents, so it splits no line into a list of copies.
struct TLinkView
{
    QStringView Name;
    QStringView SID;
    QStringView LS;
};

// The same test as in ItemIndex, on a view.
bool IsItem(QStringView Item, QStringView Name)
{
    return Item.size() > Name.size() && Item[Name.size()] == u'='
        && Item.left(Name.size()).compare(Name, Qt::CaseInsensitive) == 0;
}

// Reads the items as ExchangeSplitCommaText splits them; only the first SID and the
// first LS item count, as ExchangeItem takes them.
TLinkView ReadLinkView(QStringView Line, std::vector<QString>& Owned)
{
    // Views left empty mean that the item is missing or has no value; the mapping treats both
    // alike.
    TLinkView link;
    const qsizetype eq = Line.indexOf(u'=');
    if (eq < 0) {
        link.Name = Line;
        return link;
    }
    link.Name = Line.left(eq);
    const QStringView text = Line.mid(eq + 1);
    const qsizetype n = text.size();
    bool haveSID = false, haveLS = false;
    auto take = [&](QStringView item, const QString* owned) {
        for (int which = 0; which < 2; ++which) {
            bool& have = which == 0 ? haveSID : haveLS;
            const QStringView name = which == 0 ? QStringView(u"SID") : QStringView(u"LS");
            // Once an item was seen, later ones of its name are passed over, even if the first was
            // empty.
            if (have || !IsItem(item, name))
                continue;
            have = true;
            QStringView value = item.mid(name.size() + 1);
            if (owned) {
                // The unquoted text is a local that changes with the next such item, so the value
                // is copied. Growth of Owned moves the QString objects but not their characters,
                // so earlier views stay good.
                Owned.push_back(value.toString());
                value = Owned.back();
            }
            (which == 0 ? link.SID : link.LS) = value;
        }
    };
    auto blankAt = [&](qsizetype i) { return i < n && platform::IsBlankOrControl(text[i]); };
    qsizetype p = 0;
    while (blankAt(p))
        ++p;
    QString unquoted;
    // Stops once both items are found. A blank ends an unquoted item just as a comma does:
    // V=5,"LS=a,b" SID=7 gives LS "a,b" and SID "7".
    while (p < n && !(haveSID && haveLS)) {
        // A quote counts only at the start of an item; further in it is an ordinary character.
        if (text[p] == u'"') {
            // Up to the closing quote (or the end); a doubled quote stands for one.
            const qsizetype start = p + 1;
            qsizetype i = start;
            bool doubled = false;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        doubled = true;
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            const QStringView inner = text.mid(start, i - start);
            if (doubled) {
                unquoted = inner.toString();
                unquoted.replace(QStringLiteral("\"\""), QStringLiteral("\""));
                take(unquoted, &unquoted);
            } else {
                take(inner, nullptr);
            }
            // Steps over the closing quote; an item left open runs to the end of the text.
            p = i < n ? i + 1 : n;
        } else {
            const qsizetype start = p;
            while (p < n && !platform::IsBlankOrControl(text[p]) && text[p] != u',')
                ++p;
            take(text.mid(start, p - start), nullptr);
        }
        while (blankAt(p))
            ++p;
        if (p < n && text[p] == u',') {
            // One comma is taken per turn, so "a,,b" has an empty item between. That item moves p
            // nowhere, and this step is what carries the loop on.
            do {
                ++p;
            } while (blankAt(p));
        }
    }
    return link;
}

// Calls F for each non-empty link symbol of an LS value.
template <class F>
void ForEachLinkSymbol(QStringView LS, F&& Fn)
{
    // Gaps are passed over: "a,,b" calls Fn for "a" and "b", and an empty LS calls it for nothing.
    qsizetype start = 0;
    while (start <= LS.size()) {
        qsizetype comma = LS.indexOf(u',', start);
        if (comma < 0)
            comma = LS.size();
        if (comma > start)
            Fn(LS.mid(start, comma - start));
        start = comma + 1;
    }
}

// The target's fields indexed by link symbol: one open-addressing table over the
// symbols, each symbol with its fields chained in target order. Built once; flat arrays
// keep the look-ups of a large paste within few cache lines.
class TTargetIndex
{
public:
    struct TField
    {
        uint32_t Name = 0; // the field's symbol in the index's own text
        uint32_t NameLength = 0;
        // It stays -1 for a SID missing from the target's section list; MapPasteLines can then
        // give out such a field only in its last pass, which ignores sections.
        int Section = -1; // index of its section ID among the target's data-link list
        // Set by the caller once the field is given to a source line; Find only reads it.
        bool Used = false;
    };
    std::vector<TField> Fields;

    // Lines whose SID is empty are no fields of a data link.
    TTargetIndex(const QStringList& TargetLines, const QHash<QStringView, int>& SectionIndex,
                 std::vector<QString>& Owned)
    {
        Fields.reserve(size_t(TargetLines.size()));
        FNodes.reserve(size_t(TargetLines.size()) * 2);
        FSymbols.reserve(size_t(TargetLines.size()) * 2);
        FTails.reserve(size_t(TargetLines.size()) * 2);
        struct TPending
        {
            QStringView Symbol;
            size_t Hash;
            int Field;
        };
        // All symbols are gathered before any is stored, so the table gets its final size first.
        // The slot addresses asked for ahead of time would be wrong if it grew in between.
        std::vector<TPending> pending;
        pending.reserve(size_t(TargetLines.size()) * 2);
        for (const QString& line : TargetLines) {
            const TLinkView link = ReadLinkView(line, Owned);
            if (link.SID.isEmpty())
                continue;
            // Counts fields, not lines: lines without a SID leave no gap in the numbering.
            const int field = int(Fields.size());
            Fields.push_back(
                TField{Store(link.Name), uint32_t(link.Name.size()), SectionIndex.value(link.SID, -1), false});
            ForEachLinkSymbol(link.LS, [&](QStringView symbol) { pending.push_back({symbol, qHash(symbol), field}); });
        }
        // Twice the number of symbols, repeats included, is enough to keep the table half empty
        // without growing.
        Rehash(pending.size() * 2);
        // The slots are filled in no order of theirs: each is asked for a few symbols ahead.
        constexpr size_t kAhead = 8;
        for (size_t k = 0; k < pending.size(); ++k) {
            if (k + kAhead < pending.size())
                __builtin_prefetch(&FSlots[pending[k + kAhead].Hash & FMask]);
            Add(pending[k].Symbol, pending[k].Hash, pending[k].Field);
        }
        // Add needs the tails, so nothing can be added after this.
        FTails = {};
    }

    QStringView Name(const TField& Field) const { return Text(Field.Name, Field.NameLength); }

    // Asks the processor for the slot of the first symbol ahead of its look-up: the
    // slots of a large target lie far beyond the cache, in no order of the lines.
    void Prefetch(QStringView LS) const
    {
        const qsizetype comma = LS.indexOf(u',');
        const QStringView first = comma < 0 ? LS : LS.left(comma);
        if (!first.isEmpty())
            __builtin_prefetch(&FSlots[qHash(first) & FMask]);
    }

    // The first unused field (in target order) sharing a link symbol and accepted by
    // Accept; -1 when none.
    template <class A>
    int Find(QStringView LS, A&& Accept)
    {
        // Each symbol offers its first acceptable field and the lowest index wins. For LS "a,b"
        // with a on fields 4 and 7 and b on 2 and 9, a gives 4, then b gives 2.
        int best = -1;
        ForEachLinkSymbol(LS, [&](QStringView symbol) {
            const TSlot& slot = FSlots[Probe(symbol, qHash(symbol))];
            if (slot.Symbol < 0)
                return;
            TSymbol& s = FSymbols[size_t(slot.Symbol)];
            // Used fields stay used: the chain's head skips them for good.
            while (s.Head >= 0 && Fields[size_t(FNodes[size_t(s.Head)].Field)].Used)
                s.Head = FNodes[size_t(s.Head)].Next;
            for (int node = s.Head; node >= 0; node = FNodes[size_t(node)].Next) {
                const int index = FNodes[size_t(node)].Field;
                // A chain runs in rising field order, so nothing behind this node can beat the
                // best so far.
                if (best >= 0 && index >= best)
                    break;
                const TField& field = Fields[size_t(index)];
                if (field.Used || !Accept(field))
                    continue;
                best = index;
                break;
            }
        });
        return best;
    }

private:
    struct TSlot
    {
        uint32_t Hash = 0;
        // An index into FSymbols; -1 marks an empty slot, which ends a probe.
        int Symbol = -1;
    };
    struct TSymbol
    {
        uint32_t Text;
        uint32_t Length;
        // First node of the chain; Find moves it forward past used fields.
        int Head;
    };
    struct TNode
    {
        int Field;
        int Next;
    };
    // Symbols and field names copied one after the other into one text: the look-ups
    // of a large paste compare within it instead of within the scattered lines.
    QString FText;
    std::vector<TSlot> FSlots;
    std::vector<TSymbol> FSymbols;
    std::vector<int> FTails; // last node of each symbol's chain, while building
    std::vector<TNode> FNodes;
    size_t FMask = 0;

    // Gives back an offset and not a view, because FText may move its characters as it grows.
    uint32_t Store(QStringView Chars)
    {
        const uint32_t at = uint32_t(FText.size());
        FText.append(Chars);
        return at;
    }
    QStringView Text(uint32_t At, uint32_t Length) const { return QStringView(FText).mid(At, Length); }

    // The slot holding Symbol, else the empty slot where it goes.
    size_t Probe(QStringView Symbol, size_t Hash) const
    {
        // Walks on from the hashed slot and wraps at the end. It stops because empty slots always
        // remain. Comparing the stored hash first spares most text comparisons with other symbols.
        for (size_t i = Hash & FMask;; i = (i + 1) & FMask) {
            const TSlot& slot = FSlots[i];
            if (slot.Symbol < 0)
                return i;
            if (slot.Hash == uint32_t(Hash)) {
                const TSymbol& s = FSymbols[size_t(slot.Symbol)];
                if (Text(s.Text, s.Length) == Symbol)
                    return i;
            }
        }
    }

    // At most half of the slots are taken, so that a probe ends soon.
    void Rehash(size_t Wanted)
    {
        // The count has to be a power of two for FMask to work as a remainder: 40 wanted gives 64
        // slots and the mask 63.
        size_t count = 16;
        while (count < Wanted)
            count *= 2;
        std::vector<TSlot> old(count, TSlot{});
        // After the swap FSlots is the new empty table and old holds the former entries. They are
        // distinct symbols, so they are placed without comparing texts.
        old.swap(FSlots);
        FMask = count - 1;
        for (const TSlot& slot : old) {
            if (slot.Symbol < 0)
                continue;
            size_t i = slot.Hash & FMask;
            while (FSlots[i].Symbol >= 0)
                i = (i + 1) & FMask;
            FSlots[i] = slot;
        }
    }

    void Add(QStringView Symbol, size_t Hash, int Field)
    {
        const size_t hash = Hash;
        size_t at = Probe(Symbol, hash);
        if (FSlots[at].Symbol < 0) {
            if ((FSymbols.size() + 1) * 2 > FSlots.size()) {
                Rehash(FSlots.size() * 2);
                // Growing has moved the slots, so the place found before no longer holds.
                at = Probe(Symbol, hash);
            }
            FSlots[at] = TSlot{uint32_t(hash), int(FSymbols.size())};
            FSymbols.push_back(TSymbol{Store(Symbol), uint32_t(Symbol.size()), -1});
            FTails.push_back(-1);
        }
        const size_t symbol = size_t(FSlots[at].Symbol);
        int& tail = FTails[symbol];
        // Fields are added in rising order, so a repeat within one field can only be at the tail:
        // for LS "a,b,a" the second a finds its own field there.
        if (tail >= 0 && FNodes[size_t(tail)].Field == Field)
            return; // the same symbol twice in one field
        const int node = int(FNodes.size());
        FNodes.push_back(TNode{Field, -1});
        (tail >= 0 ? FNodes[size_t(tail)].Next : FSymbols[symbol].Head) = node;
        tail = node;
    }
};

// The groups of target sections whose compared names are equal, per section and pass.
struct TSectionGroups
{
    // The usual single group is held here without an allocation; -1 means none yet.
    int First = -1;
    std::vector<int> More; // an ID listed again under another name
    bool Contains(int Group) const
    {
        return First == Group || (!More.empty() && std::find(More.begin(), More.end(), Group) != More.end());
    }
    void Add(int Group)
    {
        if (First < 0)
            First = Group;
        else if (!Contains(Group))
            More.push_back(Group);
    }
};

} // namespace

QStringList MapPasteLines(const QStringList& SourceLines, const QStringList& SourceSections,
                          const QStringList& TargetLines, const QStringList& TargetSections,
                          const TPasteMapOptions& Options)
{
    // Lines are renamed in one of three ways: by link symbols, by position in ItemsOut, or not at
    // all. The filter at the end compares names in their renamed form, so it has to come last.
    QStringList lines;
    if (Options.DaneStale) {
        // Views into the lists' own strings (and into Owned for unquoted items), which
        // live until the end of the mapping.
        std::vector<QString> owned;
        // The target's section IDs, their groups by compared name for both passes.
        QHash<QStringView, int> sectionIndex;
        // Index 0 is the strict comparison of names and 1 the loose one. Equal compared names get
        // one group number, so the passes compare integers instead of strings.
        std::vector<TSectionGroups> groups[2];
        QHash<QString, int> groupByKey[2];
        for (const QString& line : TargetSections) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            const QStringView id = QStringView(line).left(eq);
            auto it = sectionIndex.constFind(id);
            if (it == sectionIndex.cend()) {
                // IDs are numbered from 0 in order of appearance, so the number also indexes both
                // group lists, which grow along with it.
                it = sectionIndex.insert(id, int(sectionIndex.size()));
                groups[0].emplace_back();
                groups[1].emplace_back();
            }
            for (int loose = 0; loose < 2; ++loose) {
                const QString key = PasteSectionKey(line.mid(eq + 1), loose == 1);
                auto group = groupByKey[loose].constFind(key);
                if (group == groupByKey[loose].cend())
                    group = groupByKey[loose].insert(key, int(groupByKey[loose].size()));
                // An ID listed twice with different names belongs to both groups and matches a
                // source section of either name.
                groups[loose][size_t(*it)].Add(*group);
            }
        }
        TTargetIndex target(TargetLines, sectionIndex, owned);
        // The source's section IDs (the first line of an ID counts) with the target
        // group of their compared names in both passes.
        QHash<QStringView, std::array<int, 2>> sourceGroups;
        for (const QString& line : SourceSections) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0 || sourceGroups.contains(QStringView(line).left(eq)))
                continue;
            std::array<int, 2> group{};
            // -1 means that no target section has this compared name, so lines of this section
            // can't map in that pass.
            for (int loose = 0; loose < 2; ++loose)
                group[size_t(loose)] = groupByKey[loose].value(PasteSectionKey(line.mid(eq + 1), loose == 1), -1);
            sourceGroups.insert(QStringView(line).left(eq), group);
        }
        // Each source line's section and link symbols, read once.
        std::vector<TLinkView> links;
        links.reserve(size_t(SourceLines.size()));
        for (const QString& line : SourceLines)
            links.push_back(ReadLinkView(line, owned));
        // Per source line, the index of its field in target.Fields, or -1 while unmapped.
        std::vector<int> mappedTo(size_t(SourceLines.size()), -1);
        auto assign = [&](size_t i, int field) {
            target.Fields[size_t(field)].Used = true;
            mappedTo[i] = field;
        };
        // How many lines ahead a slot is asked for.
        constexpr size_t kAhead = 8;
        // The strict pass runs over all lines before the loose one starts, so a loose match can't
        // take a field that a later line matches strictly. "1.Net" and "2.Net" differ in pass 0
        // and are equal in pass 1.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < links.size(); ++i) {
                if (i + kAhead < links.size() && mappedTo[i + kAhead] < 0)
                    target.Prefetch(links[i + kAhead].LS);
                const TLinkView& link = links[i];
                // Without a section and a link symbol there is nothing to match by, so such a line
                // stays unmapped in all passes.
                if (mappedTo[i] >= 0 || link.SID.isEmpty() || link.LS.isEmpty())
                    continue;
                const auto source = sourceGroups.constFind(link.SID);
                if (source == sourceGroups.cend() || (*source)[size_t(pass)] < 0)
                    continue;
                const int group = (*source)[size_t(pass)];
                const int field = target.Find(link.LS, [&](const TTargetIndex::TField& f) {
                    return f.Section >= 0 && groups[pass][size_t(f.Section)].Contains(group);
                });
                if (field >= 0)
                    assign(i, field);
            }
        }
        // The last pass gives the lines still left any free field with a common link symbol,
        // whatever its section.
        for (size_t i = 0; i < links.size(); ++i) {
            if (i + kAhead < links.size() && mappedTo[i + kAhead] < 0)
                target.Prefetch(links[i + kAhead].LS);
            const TLinkView& link = links[i];
            if (mappedTo[i] >= 0 || link.SID.isEmpty() || link.LS.isEmpty())
                continue;
            const int field = target.Find(link.LS, [](const TTargetIndex::TField&) { return true; });
            if (field >= 0)
                assign(i, field);
        }
        // Unmapped lines (header lines among them) are dropped.
        lines.reserve(SourceLines.size());
        // The result follows the order of the source lines: each takes the target field's name and
        // keeps its own value with all items.
        for (size_t i = 0; i < links.size(); ++i) {
            if (mappedTo[i] < 0)
                continue;
            const QStringView symbol = target.Name(target.Fields[size_t(mappedTo[i])]);
            const QString& source = SourceLines[qsizetype(i)];
            const qsizetype eq = source.indexOf(u'=');
            const QStringView value = eq < 0 ? QStringView() : QStringView(source).mid(eq + 1);
            QString line;
            line.reserve(symbol.size() + 1 + value.size());
            line.append(symbol).append(u'=').append(value);
            // Tests the start of the target's name; such a field yields no line, though it was
            // taken.
            if (!line.startsWith(u"!!!"))
                lines << std::move(line);
        }
    } else if (Options.IgnorujNumery) {
        lines = SourceLines;
        int next = 0;
        for (QString& line : lines) {
            // Header lines keep their names and use up no entry of ItemsOut. With X and Y there,
            // "#h=1", "a=1", "b=2", "c=3" become "#h=1", "X=1", "Y=2", "c=3".
            if (line.startsWith(u'#'))
                continue;
            if (next >= Options.ItemsOut.size())
                break;
            line = Options.ItemsOut[next++] + u'=' + LineValue(line);
        }
    } else {
        lines = SourceLines;
    }
    // Without Zastepuj, a target field whose V or OT item isn't empty keeps its content: lines for
    // it are removed, with case ignored.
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
    // The rest after the last break is always added, so a text ending in a break gives an empty
    // last line, and an empty text gives one empty line.
    lines << Text.mid(start);
    return lines;
}

} // namespace

// Scans the lines twice: first for what the header needs, then for the data. On failure only
// ErrorText is set, and on success only ConvertedText.
bool ConvertSimpleTextToExchange(const QString& Text, const QString& Caption, QString& ConvertedText,
                                 QString& ErrorText, const std::function<QString()>& NewID)
{
    const QStringList lines = TextLines(Text);
    QString symbol;
    bool hasSymbol = false;
    bool sysFormat = false;
    for (const QString& line : lines) {
        const QString name = LineName(line);
        // A text with this line is taken to be exchange text already and handed back unchanged,
        // wherever the line stands.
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
    // Without a NewID function the ID item is written empty; it still comes first, as
    // IsDocumentSectionName expects.
    QStringList header{QStringLiteral("ID=") + (NewID ? NewID() : QString())};
    if (hasSymbol)
        header << QStringLiteral("SYM=") + symbol;
    header << QStringLiteral("CAPT=") + Caption;
    // The caption is a file's name, which may hold a line break.
    QStringList out{u'[' + SingleLine(ExchangeCommaText(header)) + u']'};
    if (!sysFormat)
        out << QStringLiteral("#SymFormat=user");
    out << QStringLiteral("#DecChar=.") << QStringLiteral("#ThChar=") << QStringLiteral("#DateChar=~")
        << QStringLiteral("#DateFormat=yyyy-MM-dd");
    bool any = false;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        // Only lines starting with p or P are data, and the letter is dropped from the name:
        // "p12=5" becomes "12=V=5". The test for the equals sign also keeps line[0] from being
        // read on an empty line.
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

// A random UUID in braces with upper-case digits, new on each call.
QString NewExchangeDocumentID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// A byte order mark settles the encoding. Without one the bytes are tried as UTF-8 and, if they
// aren't valid, read as code page 1250: a lone byte 0xB9 is no UTF-8 and becomes "ą".
QString DecodeImportFile(const QByteArray& Bytes)
{
    int bom = 0;
    const platform::TTextEncoding encoding = platform::DetectTextEncoding(Bytes, &bom, platform::TTextEncoding::Ansi);
    // The mark itself is cut off, so it doesn't end up as a character in front of the text.
    if (bom > 0)
        return platform::DecodeText(QByteArrayView(Bytes).sliced(bom), encoding);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs only when its result is turned into a QString, so the type is spelled out
    // here; with auto, hasError would be asked before anything was decoded.
    const QString text = utf8.decode(Bytes);
    if (!utf8.hasError())
        return text;
    return platform::DecodeCp1250(Bytes);
}

} // namespace app
