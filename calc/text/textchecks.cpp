/*
 * Compares texts loosely on spacing and looks for sum formulas in any letter case.
 */
#include "calc/text/textchecks.h"

#include "platform/runtime/text.h"

namespace calc {

namespace {

void NoBreakSpacesToSpaces(QString& text)
{
    // A text that already has an ordinary space keeps its no-break spaces.
    if (text.contains(QChar(0x00A0)) && !text.contains(u' '))
        text.replace(QChar(0x00A0), u' ');
}

void RemoveLineBreaksAndSpaces(QString& text)
{
    text.remove(QStringLiteral("\r\n"));
    text.remove(u' ');
}

} // namespace

bool TextsEqualIgnoringSpacing(const QString& A, const QString& B)
{
    if (A == B)
        return true;
    QString a = A;
    QString b = B;
    NoBreakSpacesToSpaces(a);
    NoBreakSpacesToSpaces(b);
    // One line break in either text drops the spaces from both, so "a\r\nb" equals "a b".
    if (a.contains(QStringLiteral("\r\n")) || b.contains(QStringLiteral("\r\n"))) {
        RemoveLineBreaksAndSpaces(a);
        RemoveLineBreaksAndSpaces(b);
    }
    return a == b;
}

bool IsSumErrorText(const QString& Text)
{
    return platform::UpperCase(Text).contains(QStringLiteral("ERROR=SUM("));
}

bool ContainsSumFormula(const QString& Text)
{
    // A text accepted by IsSumErrorText passes here too.
    return !Text.isEmpty() && platform::UpperCase(Text).contains(QStringLiteral("=SUM("));
}

} // namespace calc
