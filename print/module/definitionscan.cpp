/*
 * Finds the start tags of form definitions by a forward text scan, without an XML parser, and cuts
 * a found definition out of the text. ScanFormDefinitions looks for the module handle, then moves
 * a cursor from tag to tag: ScanNextTag finds the place, ScanAttributes reads the tag and reports
 * its end, and that end is the next cursor. CutFormDefinition works on the positions stored in
 * such a tag, so it must get the same text that was scanned.
 */
#include "print/module/definitionscan.h"

#include "platform/runtime/text.h"

#include <limits>

namespace print {

namespace {

constexpr QStringView kFormDefinitionTag = u"<FORMDEFINITION";
constexpr QStringView kFdefTag = u"<FDEF";
constexpr QStringView kHInstance = u"<!-- HINSTANCE:";

bool ScanIsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Whether the tag name found at pos ends there (so "<FDEFX" is no definition).
bool ScanNameEnds(QStringView upper, qsizetype pos)
{
    if (pos >= upper.size())
        return true;
    const QChar c = upper[pos];
    return ScanIsBlank(c) || c == u'>' || c == u'/';
}

// The next tag of the kind from `from`, its name ending there; -1 when none.
qsizetype ScanNextTag(QStringView upper, QStringView tag, qsizetype from)
{
    // A match whose name goes on is skipped and the search resumes one character later: in
    // "<FDEFX><FDEF>" position 0 is refused and 7 is returned.
    for (qsizetype at = upper.indexOf(tag, from); at >= 0; at = upper.indexOf(tag, at + 1))
        if (ScanNameEnds(upper, at + tag.size()))
            return at;
    return -1;
}

// Reads the attributes of the start tag whose name ends at pos; fills the tag's symbol,
// version and end.
void ScanAttributes(QStringView upper, qsizetype pos, TDefinitionTag& tag)
{
    // The first attribute of each name wins. The flags tell an empty value from a missing one, so
    // SYMBOL="" still takes precedence over S="A".
    QString symbol, s, version, v;
    bool haveSymbol = false, haveS = false, haveVersion = false, haveV = false;
    const qsizetype n = upper.size();
    qsizetype i = pos;
    while (i < n) {
        while (i < n && ScanIsBlank(upper[i]))
            ++i;
        if (i >= n)
            break;
        if (upper[i] == u'>') {
            ++i;
            break;
        }
        if (upper[i] == u'/') {
            ++i;
            continue;
        }
        // Each round consumes something: a stray "=" yields an empty name but is itself stepped
        // over below, so the loop cannot stall.
        const qsizetype nameStart = i;
        while (i < n && !ScanIsBlank(upper[i]) && upper[i] != u'=' && upper[i] != u'>' && upper[i] != u'/')
            ++i;
        const QStringView name = upper.mid(nameStart, i - nameStart);
        while (i < n && ScanIsBlank(upper[i]))
            ++i;
        if (i >= n || upper[i] != u'=')
            continue; // an attribute without a value
        ++i;
        while (i < n && ScanIsBlank(upper[i]))
            ++i;
        if (i >= n)
            break;
        const QChar quote = upper[i];
        QStringView value;
        if (quote == u'"' || quote == u'\'') {
            // A ">" inside quotes does not end the tag. Without a closing quote the value runs to
            // the end of the text, which then also becomes the tag's end.
            const qsizetype close = upper.indexOf(quote, i + 1);
            const qsizetype end = close < 0 ? n : close;
            value = upper.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
        } else {
            const qsizetype valueStart = i;
            while (i < n && !ScanIsBlank(upper[i]) && upper[i] != u'>')
                ++i;
            value = upper.mid(valueStart, i - valueStart);
        }
        if (name == u"SYMBOL" && !haveSymbol) {
            symbol = value.toString();
            haveSymbol = true;
        } else if (name == u"S" && !haveS) {
            s = value.toString();
            haveS = true;
        } else if (name == u"VERSION" && !haveVersion) {
            version = value.toString();
            haveVersion = true;
        } else if (name == u"V" && !haveV) {
            v = value.toString();
            haveV = true;
        }
    }
    tag.TagEnd = i;
    tag.Symbol = haveSymbol ? symbol : s;
    tag.Version = haveVersion ? version : v;
}

void ScanModuleHandle(QStringView upper, TDefinitionScan& scan)
{
    // The hundred characters that end just before the text's last one.
    const qsizetype windowEnd = upper.size() - 1;
    if (windowEnd <= 0)
        return;
    // In a text of 500 characters the window covers positions 399 to 498. The marker must lie
    // wholly inside it, while the digits after it may run on to the end of the text.
    const qsizetype windowStart = windowEnd > 100 ? windowEnd - 100 : 0;
    const qsizetype at = upper.mid(windowStart, windowEnd - windowStart).indexOf(kHInstance);
    if (at < 0)
        return;
    qsizetype i = windowStart + at + kHInstance.size();
    uint64_t value = 0;
    bool overflow = false;
    qsizetype digits = 0;
    for (; i < upper.size() && upper[i] >= u'0' && upper[i] <= u'9'; ++i, ++digits) {
        const uint64_t digit = uint64_t(upper[i].unicode() - u'0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. The overflow
        // flag stays set and the remaining digits are still counted, so the handle is reported as
        // present with the value 0.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    if (digits == 0)
        return;
    scan.HasModuleHandle = true;
    scan.ModuleHandle = overflow || value > std::numeric_limits<uintptr_t>::max() ? 0 : uintptr_t(value);
}

} // namespace

TDefinitionScan ScanFormDefinitions(const QString& Text)
{
    TDefinitionScan scan;
    const QString upperText = platform::AnsiUpperCase(Text);
    const QStringView upper(upperText);
    ScanModuleHandle(upper, scan);
    // The next tag of each kind at or after the cursor, looked for again only once the
    // cursor passed it, so a text of many definitions is read once.
    qsizetype nextForm = ScanNextTag(upper, kFormDefinitionTag, 0);
    qsizetype nextFdef = -2; // not looked for yet
    qsizetype cursor = 0;
    for (;;) {
        // A result of -1 is final and is not searched for again. As "<FDEF" is used only when no
        // "<FORMDEFINITION" is ahead, an "<FDEF" standing before the last "<FORMDEFINITION" is
        // passed over.
        if (nextForm >= 0 && nextForm < cursor)
            nextForm = ScanNextTag(upper, kFormDefinitionTag, cursor);
        qsizetype at = nextForm;
        bool formDefinition = true;
        if (at < 0) {
            if (nextFdef == -2 || (nextFdef >= 0 && nextFdef < cursor))
                nextFdef = ScanNextTag(upper, kFdefTag, cursor);
            at = nextFdef;
            formDefinition = false;
        }
        if (at < 0)
            break;
        TDefinitionTag tag;
        tag.Start = at;
        tag.FormDefinition = formDefinition;
        ScanAttributes(upper, at + (formDefinition ? kFormDefinitionTag.size() : kFdefTag.size()), tag);
        // The cursor must move past the tag's start each time, or the loop would find the same tag
        // again.
        cursor = tag.TagEnd > at ? tag.TagEnd : at + 1;
        scan.Tags.push_back(std::move(tag));
    }
    return scan;
}

QString CutFormDefinition(const QString& Text, const TDefinitionTag& Tag)
{
    const QStringView endTag = Tag.FormDefinition ? QStringView(u"</FORMDEFINITION>") : QStringView(u"</FDEF>");
    const qsizetype from = Tag.TagEnd;
    if (from < 0 || from > Text.size())
        return {};
    const qsizetype end = QStringView(Text).mid(from).indexOf(endTag, 0, Qt::CaseInsensitive);
    if (end < 0)
        return {};
    const qsizetype stop = from + end + endTag.size();
    // For <FDEF S="A">x</FDEF> TagEnd is 12 and the end tag is found 1 further on, so stop is 12 +
    // 1 + 7 = 20, the whole text.
    return Text.mid(Tag.Start, stop - Tag.Start);
}

} // namespace print
