/*
 * Turns a d/m/y format into a prompt in Polish words: "dd-mm-yyyy" with the separator "." gives
 * "dzień.miesiąc.rok".
 */
#include "core/text/dateformatwords.h"

#include <initializer_list>

namespace core {

namespace {

// Replaces the first of the given spellings (in order of preference) by word.
void ReplaceFirstOf(QString& s, std::initializer_list<QStringView> spellings, const QString& word)
{
    // Longer spellings come first in each list; trying "d" before "dd" would leave a stray "d"
    // behind the word.
    for (QStringView spelling : spellings) {
        const qsizetype at = s.indexOf(spelling, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            s.replace(at, spelling.size(), word);
            return;
        }
    }
}

} // namespace

QString DateFormatToWords(const QString& Format, const QString& Separator)
{
    QString s = Format;
    if (!Separator.isEmpty()) {
        for (QChar& c : s)
            if (c != u'd' && c != u'm' && c != u'y')
                c = Separator.front();
    }
    // No inserted word contains a letter that a later call searches for.
    ReplaceFirstOf(s, {u"dd", u"d"}, QStringLiteral("dzień"));
    ReplaceFirstOf(s, {u"mm", u"m"}, QStringLiteral("miesiąc"));
    ReplaceFirstOf(s, {u"yyyy", u"yy", u"y"}, QStringLiteral("rok"));
    return s;
}

} // namespace core
