#include "core/text/strreplace.h"

#include "platform/runtime/text.h"

namespace core {

QString StrReplaceMulti(const QString& S, const QStringList& OldPatterns, const QStringList& NewPatterns, int Flags)
{
    const bool all = Flags & srfReplaceAll;
    const bool ignoreCase = Flags & srfIgnoreCase;
    const bool longest = Flags & srfLongest;

    // 1. Comparison text; the output always copies from S itself. The simple case
    //    mapping keeps every position in place.
    const QString text = ignoreCase ? platform::AnsiUpperCase(S) : S;
    QStringList patterns = OldPatterns;
    if (ignoreCase)
        for (QString& p : patterns)
            p = platform::AnsiUpperCase(p);
    auto replacement = [&](qsizetype i) -> QString {
        if (NewPatterns.size() == 1)
            return NewPatterns.front();
        return i < NewPatterns.size() ? NewPatterns[i] : QString();
    };
    // An empty pattern never matches: matching nothing would not advance the scan.
    auto matchesAt = [&](qsizetype pattern, qsizetype pos) {
        const QString& p = patterns[pattern];
        return !p.isEmpty() && QStringView(text).mid(pos).startsWith(p);
    };

    QString result;
    result.reserve(S.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        // 2. Candidates: from the first pattern that starts with the current character on.
        qsizetype first = 0;
        while (first < patterns.size() && (patterns[first].isEmpty() || patterns[first].front() != text[pos]))
            ++first;
        qsizetype chosen = -1;
        for (qsizetype i = first; i < patterns.size(); ++i) {
            if (!matchesAt(i, pos))
                continue;
            if (!all && !ignoreCase) {
                // 3. The first match in list order, once.
                chosen = i;
                break;
            }
            // 4. Shortest (or longest) wins; the earlier pattern among equal lengths.
            if (chosen < 0
                || (longest ? patterns[i].size() > patterns[chosen].size()
                            : patterns[i].size() < patterns[chosen].size()))
                chosen = i;
        }
        if (chosen < 0) {
            // 5. Nothing matches here.
            result += S[pos];
            ++pos;
            continue;
        }
        result += replacement(chosen);
        pos += patterns[chosen].size();
        if (!all) {
            result += QStringView(S).mid(pos);
            break;
        }
    }
    return result;
}

QString StrReplace(const QString& S, const QString& Old, const QString& New, int Flags)
{
    if (Old.isEmpty())
        return S;
    return StrReplaceMulti(S, QStringList{Old}, QStringList{New}, Flags);
}

QString StrReplace(const QString& S, const QString& Old, const QString& New, int Flags, int)
{
    return StrReplace(S, Old, New, Flags);
}

QString StrReplace(const QString& S, const QString& Old, const QString& New, int Flags, bool)
{
    return StrReplace(S, Old, New, Flags);
}

} // namespace core
