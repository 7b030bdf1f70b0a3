#include "modules/queries/subfields.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <algorithm>

namespace modules {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The value of a "p", "f" or "d" line: a byte, or the runtime's conversion error.
uint8_t ByteValue(const QString& value)
{
    return uint8_t(platform::StrToInt(value));
}

// The line name's letter when it is one of the six description forms for v, else 0.
char16_t DescriptionLetter(QStringView name, QStringView v)
{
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

void RemoveFirstNoCase(QString& text, const QString& part)
{
    const int at = int(text.indexOf(part, 0, Qt::CaseInsensitive));
    if (at >= 0)
        text.remove(at, part.size());
}

} // namespace

TSubfieldTable::TSubfieldTable(const QString& text)
    : raw_(text)
{
    lines_.SetText(text);
    entries_.reserve(size_t(lines_.Count()));
    for (int i = 0; i < lines_.Count(); ++i) {
        const QString& line = lines_.Strings(i);
        const qsizetype eq = line.indexOf(u'=');
        entries_.emplace_back(eq < 0 ? QString() : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1));
        const QString& name = entries_.back().first;
        if (!name.isEmpty() && !first_.contains(name))
            first_.insert(name, i);
    }
}

TTecla3SubFieldsArray TSubfieldTable::Subfields(uint16_t FieldNum) const
{
    TTecla3SubFieldsArray result;
    const QString field = QString::number(FieldNum);
    const auto found = first_.constFind(field);
    if (found == first_.cend())
        return result;
    const int count = int(entries_.size());
    int index = found.value();
    while (index < count && entries_[size_t(index)].first == field) {
        const QString v = entries_[size_t(index)].second;
        ++index;
        if (v.isEmpty())
            continue;
        TTecla3SubFieldsRecord record;
        bool ok = false;
        const int number = v.toInt(&ok);
        record.nrPola = ok ? uint16_t(number) : 0;
        while (index < count) {
            const char16_t letter = DescriptionLetter(entries_[size_t(index)].first, v);
            if (!letter)
                break;
            const QString& value = entries_[size_t(index)].second;
            switch (letter) {
            case u'o':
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
    RemoveFirstNoCase(text, QStringLiteral("wybierz właściwe podpole"));
    RemoveFirstNoCase(text, QStringLiteral("()"));
    RemoveFirstNoCase(text, QStringLiteral("(!)"));
    if (text == kCrLf)
        return {};
    if (text.endsWith(kCrLf))
        text.chop(2);
    return text;
}

QString TidyDescription(const QString& Text, uint16_t nrPola)
{
    QStringList lines = Text.split(kCrLf);
    const QString number = QString::number(nrPola);
    for (int i = 1; i < lines.size(); ++i) {
        QString candidate = lines[i];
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
    QStringList lines = Lines.ToStringArray();
    auto it = std::lower_bound(pages_.begin(), pages_.end(), PageNum,
                               [](const auto& page, int32_t num) { return page.first < num; });
    if (it != pages_.end() && it->first == PageNum)
        it->second = lines;
    else
        pages_.insert(it, {PageNum, lines});
    Rebuild();
}

void TFieldTexts::Clear()
{
    pages_.clear();
    Rebuild();
}

void TFieldTexts::Rebuild()
{
    lines_.Clear();
    index_.clear();
    for (const auto& [page, lines] : pages_)
        for (const QString& line : lines) {
            lines_.Add(line);
            const int eq = int(line.indexOf(u'='));
            const QString key = eq < 0 ? line : line.left(eq);
            index_[key].append(eq < 0 ? QString() : line.mid(eq + 1));
        }
}

QStringList TFieldTexts::Values(const QString& Key) const
{
    return index_.value(Key);
}

} // namespace modules
