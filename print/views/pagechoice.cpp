/*
 * Cuts a comma text into document entries: an entry is split at its first "=", the part after it
 * is read as a second comma text of pairs, and a pair is split the same way into a page ID and its
 * list of numbers.
 */
#include "print/views/pagechoice.h"

#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"

namespace print {

std::vector<TRPagesSpecEntry> ParsePagesSpecification(const QString& ASpecification)
{
    std::vector<TRPagesSpecEntry> result;
    platform::TStringList entries;
    entries.SetCommaText(ASpecification);
    for (int i = 0; i < entries.Count(); ++i) {
        const QString line = entries.Strings(i);
        TRPagesSpecEntry entry;
        const qsizetype eq = line.indexOf(u'=');
        entry.FormulDataID = (eq < 0 ? line : line.left(eq)).trimmed();
        if (entry.FormulDataID.isEmpty())
            continue;
        if (eq >= 0) {
            entry.HasValue = true;
            platform::TStringList pairs;
            pairs.SetCommaText(QStringView(line).mid(eq + 1));
            for (int p = 0; p < pairs.Count(); ++p) {
                const QString text = pairs.Strings(p);
                const qsizetype at = text.indexOf(u'=');
                TRPagesSpecPair pair;
                pair.PageDefID = platform::StrToIntDef((at < 0 ? text : text.left(at)).trimmed(), 0);
                // "5=1;2" gives ID 5 with the numbers 1 and 2. "5=" splits into one empty part and
                // so gives the single number 0, while a plain "5" leaves PageNums empty.
                if (at >= 0)
                    for (const QString& number : text.mid(at + 1).split(u';'))
                        pair.PageNums.push_back(platform::StrToIntDef(number.trimmed(), 0));
                entry.Pairs.push_back(std::move(pair));
            }
        }
        result.push_back(std::move(entry));
    }
    return result;
}

} // namespace print
