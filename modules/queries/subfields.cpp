/*
 * Indexes the text of a sub-field table and reads the sub-fields of a field from it, tidies
 * captions and descriptions, and keeps the texts of fields gathered page by page. The table holds
 * its text once: the constructor notes where each line and its first "=" lie and where each field
 * number first appears, and Subfields jumps there and reads on. The field texts stand apart from
 * it. SetPage replaces one page and updates an index from key to pages, which Values uses, while
 * Lines joins the pages only when something has changed.
 */
#include "modules/queries/subfields.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <cstring>

namespace modules {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The value of a "p", "f" or "d" line: a byte, or the runtime's conversion error.
uint8_t ByteValue(const QString& value)
{
    // Text that is no number throws out of Subfields; a number above 255 keeps its low eight bits.
    return uint8_t(platform::StrToInt(value));
}

// The line name's letter when it is one of the six description forms for v, else 0.
char16_t DescriptionLetter(QStringView name, QStringView v)
{
    // For sub-field "12" the names that fit are one letter followed by exactly "12", such as
    // "o12".
    if (name.size() != v.size() + 1 || name.mid(1) != v)
        return 0;
    const char16_t letter = name[0].unicode();
    switch (letter) {
    case u'o':
    case u'p':
    case u't':
    case u'f':
    case u'd':
    case u'b':
        return letter;
    }
    return 0;
}

void RemoveFirst(QString& text, QStringView part, Qt::CaseSensitivity cs)
{
    const int at = int(text.indexOf(part, 0, cs));
    if (at >= 0)
        text.remove(at, part.size());
}

} // namespace

namespace {

// The field number a line name stands for when it is one in decimal as the look-ups
// write it (no sign, no leading zero, at most 65535); -1 otherwise.
int32_t FieldNumberName(QStringView name)
{
    // Subfields compares names with a number's plain decimal text, so "007" could never match and
    // is not indexed. Five digits at most also keep the sum below from overflowing.
    if (name.isEmpty() || name.size() > 5 || (name.size() > 1 && name[0] == u'0'))
        return -1;
    int32_t value = 0;
    for (const QChar c : name) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    // Five digits can still exceed a field number: 65535 passes, 70000 does not.
    return value <= 0xFFFF ? value : -1;
}

} // namespace

TSubfieldTable::TSubfieldTable(const QString& text) : raw_(text)
{
    // Lines end at CR LF, CR or LF, as the string list of the runtime splits them.
    const char16_t* p = reinterpret_cast<const char16_t*>(raw_.constData());
    const qsizetype n = raw_.size();
    qsizetype i = 0;
    while (i < n) {
        TLine line;
        line.at = i;
        while (i < n && p[i] != u'\r' && p[i] != u'\n') {
            // Only the first "=" divides a line: "12=a=b" has the name "12" and the value "a=b".
            if (p[i] == u'=' && line.eq < 0)
                line.eq = i - line.at;
            ++i;
        }
        line.length = i - line.at;
        // CR followed by LF is taken as one break. A break at the very end adds no empty line,
        // while empty lines in between are kept.
        if (i < n && p[i] == u'\r')
            ++i;
        if (i < n && p[i] == u'\n')
            ++i;
        const int32_t field = FieldNumberName(Name(line));
        // The first line of a field is the one remembered, as Subfields reads forward from there.
        if (field >= 0 && !first_.contains(uint16_t(field)))
            first_.insert(uint16_t(field), int(lines_.size()));
        lines_.push_back(line);
    }
}

QStringView TSubfieldTable::Name(const TLine& line) const
{
    // A line without "=" has an empty name, so it matches no field. The view points into raw_ and
    // is valid only while the table lives.
    return line.eq < 0 ? QStringView() : QStringView(raw_).mid(line.at, line.eq);
}

QStringView TSubfieldTable::Value(const TLine& line) const
{
    return line.eq < 0 ? QStringView() : QStringView(raw_).mid(line.at + line.eq + 1, line.length - line.eq - 1);
}

QString TSubfieldTable::Text() const
{
    QString text;
    // Two more characters per line leave room for the CR LF written after each, the last included.
    text.reserve(raw_.size() + qsizetype(lines_.size()) * 2);
    for (const TLine& line : lines_) {
        text += QStringView(raw_).mid(line.at, line.length);
        text += kCrLf;
    }
    return text;
}

bool TSubfieldTable::SameText(QStringView Answer) const
{
    // Sizes are compared first, so memcmp never reads past the shorter text. Line ends count here,
    // unlike in a comparison of Text.
    return Answer.size() == raw_.size()
        && std::memcmp(Answer.utf16(), raw_.utf16(), size_t(raw_.size()) * sizeof(char16_t)) == 0;
}

// Reads the unbroken run of the field's lines, each followed by its descriptions. From "5=12",
// "o12=Name", "p12=3", "5=13", field 5 gets sub-field 12 with caption "Name" and params 3, then a
// bare 13. The first other line ends the run, even if the field appears again further down.
TTecla3SubFieldsArray TSubfieldTable::Subfields(uint16_t FieldNum) const
{
    TTecla3SubFieldsArray result;
    const auto found = first_.constFind(FieldNum);
    if (found == first_.cend())
        return result;
    const QString field = QString::number(FieldNum);
    const int count = int(lines_.size());
    int index = found.value();
    while (index < count && Name(lines_[size_t(index)]) == field) {
        const QStringView v = Value(lines_[size_t(index)]);
        ++index;
        if (v.isEmpty())
            continue;
        TTecla3SubFieldsRecord record;
        bool ok = false;
        const int number = v.toInt(&ok);
        // A value that is no number gives 0, yet its description lines are still matched by the
        // text itself.
        record.nrPola = ok ? uint16_t(number) : 0;
        // Descriptions may come in any order; if a letter repeats, its last line wins.
        while (index < count) {
            const TLine& line = lines_[size_t(index)];
            const char16_t letter = DescriptionLetter(Name(line), v);
            if (!letter)
                break;
            const QString value = Value(line).toString();
            switch (letter) {
            case u'o':
                // The character U+02D9 stands for a line break within a caption, since a real one
                // would end the table's line.
                record.caption = QString(value).replace(QChar(0x02D9), kCrLf);
                break;
            case u'p':
                record.params = ByteValue(value);
                break;
            case u't':
                record.userSymbol = value;
                break;
            case u'f':
                record.UseSubfieldType = true;
                record.SubfieldType = ByteValue(value);
                break;
            case u'd':
                record.TypParam = ByteValue(value);
                break;
            case u'b':
                record.BitsCaptions = value;
                break;
            }
            ++index;
        }
        // The phrase TidySubfieldCaption removes is 24 characters long, so a shorter caption
        // cannot contain it and stays as written. A sub-field whose caption is nothing but the
        // prompt is dropped.
        if (record.caption.size() > 23) {
            record.caption = TidySubfieldCaption(record.caption);
            if (record.caption.isEmpty())
                continue;
        }
        result.push_back(record);
    }
    return result;
}

QString TidySubfieldCaption(const QString& Caption)
{
    QString text = Caption;
    // The phrase goes first because removing it can leave empty brackets: "(wybierz właściwe
    // podpole)" becomes "()", which the next step takes away.
    RemoveFirst(text, u"wybierz właściwe podpole", Qt::CaseInsensitive);
    // Without letters, letter case cannot matter: the faster exact search finds the same.
    RemoveFirst(text, u"()", Qt::CaseSensitive);
    RemoveFirst(text, u"(!)", Qt::CaseSensitive);
    if (text == kCrLf)
        return {};
    if (text.endsWith(kCrLf))
        text.chop(2);
    return text;
}

// Moves the line that holds only the field's number to the front, then drops repeated lines. For
// field 12, "Name" and "12." become "12. Name".
QString TidyDescription(const QString& Text, uint16_t nrPola)
{
    QStringList lines = Text.split(kCrLf);
    const QString number = QString::number(nrPola);
    for (int i = 1; i < lines.size(); ++i) {
        QString candidate = lines[i];
        // The first dot is left out for the comparison only; the line moves with it.
        const int dot = int(candidate.indexOf(u'.'));
        if (dot >= 0)
            candidate.remove(dot, 1);
        if (candidate == number) {
            lines[0] = lines[i] + u' ' + lines[0];
            lines.removeAt(i);
            break;
        }
    }
    // Each text keeps its last occurrence.
    QStringList kept;
    // Case is ignored in the comparison: "a", "b", "A" leave "b", "A".
    for (int i = 0; i < lines.size(); ++i) {
        bool later = false;
        for (int j = i + 1; j < lines.size() && !later; ++j)
            later = platform::AnsiSameText(lines[i], lines[j]);
        if (!later)
            kept.append(lines[i]);
    }
    return kept.join(kCrLf);
}

// --- TFieldTexts -------------------------------------------------------------------------

void TFieldTexts::SetPage(int32_t PageNum, const platform::TStringList& Lines)
{
    TPage& page = pages_[PageNum];
    // The page's old keys are taken out of the index while page.values still lists them. Each of
    // those keys has this page in its sorted list, so lower_bound lands on it.
    for (auto it = page.values.cbegin(); it != page.values.cend(); ++it) {
        TKeyPages& pages = keyPages_[it.key()];
        pages.erase(std::lower_bound(pages.begin(), pages.end(), PageNum));
        if (pages.empty())
            keyPages_.remove(it.key());
    }
    page.lines = Lines.ToStringArray();
    page.values.clear();
    for (const QString& line : std::as_const(page.lines)) {
        const int eq = int(line.indexOf(u'='));
        const QString key = eq < 0 ? line : line.left(eq);
        QStringList& values = page.values[key];
        // Only the first line of a key enters the page in the index, so Values does not return
        // that page's texts twice.
        if (values.isEmpty()) {
            TKeyPages& pages = keyPages_[key];
            pages.insert(std::lower_bound(pages.begin(), pages.end(), PageNum), PageNum);
        }
        // A line without "=" is a key with an empty value.
        values.append(eq < 0 ? QString() : line.mid(eq + 1));
    }
    linesStale_ = true;
}

void TFieldTexts::Clear()
{
    pages_.clear();
    keyPages_.clear();
    linesStale_ = true;
}

QStringList TFieldTexts::Values(const QString& Key) const
{
    const auto found = keyPages_.constFind(Key);
    if (found == keyPages_.cend())
        return {};
    // Lists in the index are never left empty, so front is valid here.
    if (found->size() == 1)
        return pages_.at(found->front()).values.value(Key);
    QStringList result;
    for (const int32_t page : *found)
        result += pages_.at(page).values.value(Key);
    return result;
}

// Rebuilt on the first call after SetPage or Clear. The reference is to the shared list, whose
// content changes with the next rebuild.
const platform::TStringList& TFieldTexts::Lines() const
{
    if (linesStale_) {
        lines_.Clear();
        for (const auto& [num, page] : pages_)
            for (const QString& line : page.lines)
                lines_.Add(line);
        linesStale_ = false;
    }
    return lines_;
}

} // namespace modules
