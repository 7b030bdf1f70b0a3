/*
 * Converts in single passes without stored state: the text functions rewrite line breaks, the
 * offset functions count them. Both offset functions take the raw text, not the converted one.
 */
#include "editor/controls/memotext.h"

namespace editor {

bool IsMemoLineBreak(QChar C)
{
    return C == QChar::ParagraphSeparator || C == QChar::LineSeparator || C == QLatin1Char('\n');
}

QString MemoTextToDesign(const QString& Raw)
{
    QString result;
    result.reserve(Raw.size() + 16);
    for (QChar c : Raw) {
        if (IsMemoLineBreak(c))
            result += QLatin1String("\r\n");
        else
            result += c;
    }
    return result;
}

QString DesignTextToMemo(const QString& Text)
{
    QString result;
    result.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == QLatin1Char('\r')) {
            // Skipping the LF makes the pair one break instead of two.
            if (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result += QLatin1Char('\n');
        } else if (IsMemoLineBreak(c)) {
            result += QLatin1Char('\n');
        } else {
            result += c;
        }
    }
    return result;
}

int MemoToDesignOffset(const QString& Raw, int Pos)
{
    const int end = qBound(0, Pos, int(Raw.size()));
    int breaks = 0;
    for (int i = 0; i < end; ++i)
        if (IsMemoLineBreak(Raw.at(i)))
            ++breaks;
    // For "ab", a break and "c", position 3 has one break before it and gives 4.
    return end + breaks;
}

int DesignToMemoOffset(const QString& Raw, int Offset)
{
    if (Offset <= 0)
        return 0;
    int design = 0;
    for (int i = 0; i < Raw.size(); ++i) {
        // In the same text offset 3 falls inside the CR LF and gives position 2, while offset 4
        // gives 3.
        const int width = IsMemoLineBreak(Raw.at(i)) ? 2 : 1;
        if (design + width > Offset)
            return i; // inside a CR LF: before the break
        design += width;
        if (design == Offset)
            return i + 1;
    }
    return int(Raw.size());
}

} // namespace editor
