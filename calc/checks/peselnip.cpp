/*
 * Validates and classifies PESEL and NIP numbers by length, digits, check digit and, for PESEL,
 * the encoded birth date. The IsValid functions trim blanks first and do the full arithmetic,
 * while IsElevenDigits, HasNipShape and IdentifierKind judge only the form of the untrimmed text.
 * Nothing is stored between calls.
 */
#include "calc/checks/peselnip.h"

#include "platform/runtime/text.h"

#include <cmath>

namespace calc {

namespace {

// True for an empty text as well, so callers that need digits test the length too.
bool AllDigits(QStringView text)
{
    for (QChar c : text)
        if (!platform::IsAsciiDigit(c))
            return false;
    return true;
}

// The caller must have checked the index and that the character is a digit; nothing is checked
// here.
int Digit(QStringView text, qsizetype index)
{
    return text.at(index).unicode() - u'0';
}

// Digits and dashes only, with the given number of dashes.
bool DigitsAndDashes(QStringView text, int dashes)
{
    int count = 0;
    for (QChar c : text) {
        if (c == u'-')
            ++count;
        else if (!platform::IsAsciiDigit(c))
            return false;
    }
    return count == dashes;
}

// Removes the dash at the 1-based position, or else at the other one; false when
// neither holds a dash.
bool RemoveDash(QString& text, int position, int otherPosition)
{
    for (int p : {position, otherPosition}) {
        if (p >= 1 && p <= text.size() && text.at(p - 1) == u'-') {
            text.remove(p - 1, 1);
            return true;
        }
    }
    return false;
}

} // namespace

QString TrimSpaces(const QString& Text)
{
    qsizetype first = 0;
    qsizetype end = Text.size();
    while (first < end && Text.at(first) == u' ')
        ++first;
    while (end > first && Text.at(end - 1) == u' ')
        --end;
    return Text.mid(first, end - first);
}

bool ContainsNonDigit(const QString& Text)
{
    return !AllDigits(Text);
}

bool IsValidPesel(const QString& Text)
{
    const QString text = TrimSpaces(Text);
    if (text.size() != 11 || !AllDigits(text))
        return false;
    static constexpr int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += Digit(text, i) * weights[i];
    // The outer % 10 turns 10 into 0: a sum of 101 requires the digit 9, a sum of 110 the digit 0.
    if (Digit(text, 10) != (10 - sum % 10) % 10)
        return false;
    // No number is issued for a day that does not exist.
    return PeselBirthDate(text) != 0;
}

platform::TDateTime PeselBirthDate(const QString& Text)
{
    const QString text = TrimSpaces(Text);
    if (text.size() < 6 || text.size() > 11 || !AllDigits(text))
        return 0;
    const int yy = Digit(text, 0) * 10 + Digit(text, 1);
    int month = Digit(text, 2) * 10 + Digit(text, 3);
    const int day = Digit(text, 4) * 10 + Digit(text, 5);
    int century = 1900;
    // The century is added to the month: 022715 has month 27, which becomes July 2002. Months
    // outside all the ranges, such as 15, stay as they are and are refused by TryEncodeDate.
    if (month >= 81 && month <= 92) {
        month -= 80;
        century = 1800;
    } else if (month >= 21 && month <= 32) {
        month -= 20;
        century = 2000;
    } else if (month >= 41 && month <= 52) {
        month -= 40;
        century = 2100;
    } else if (month >= 61 && month <= 72) {
        month -= 60;
        century = 2200;
    }
    platform::TDateTime date = 0;
    if (!platform::TryEncodeDate(century + yy, month, day, date))
        return 0;
    return date;
}

bool PeselMatchesDate(const QString& Text, platform::TDateTime Date)
{
    if (!IsValidPesel(Text))
        return true;
    // The whole part of a date value is its day, so a time of day in Date does not affect the
    // comparison.
    return std::trunc(PeselBirthDate(Text)) == std::trunc(Date);
}

bool IsValidNip(const QString& Text)
{
    QString text = TrimSpaces(Text);
    // Only the length reveals a prefix: 12 is 10 digits plus two characters, 15 is the dashed form
    // plus two.
    if (text.size() == 12 || text.size() == 15)
        text.remove(0, 2);
    bool dashForm = false;
    if (text.size() == 13)
        dashForm = RemoveDash(text, 11, 10) && RemoveDash(text, 8, 7) && RemoveDash(text, 4, 0);
    if (!dashForm && text.size() > 10)
        return false;
    if (text.size() != 10 || !AllDigits(text))
        return false;
    static constexpr int weights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += Digit(text, i) * weights[i];
    const int remainder = sum % 11;
    // Example: 123456321 gives the sum 118, which leaves 8 when divided by 11, so the tenth digit
    // must be 8.
    return remainder != 10 && Digit(text, 9) == remainder;
}

bool IsElevenDigits(const QString& Text)
{
    return Text.size() == 11 && AllDigits(Text);
}

bool HasNipShape(const QString& Text)
{
    QStringView text(Text);
    if (text.size() == 12 || text.size() == 15)
        text = text.mid(2);
    if (text.size() == 10)
        return DigitsAndDashes(text, 0);
    // Only the number of dashes counts here, not their places, so a text can have the shape and
    // still fail IsValidNip.
    if (text.size() == 13)
        return DigitsAndDashes(text, 3);
    return false;
}

int IdentifierKind(const QString& Text)
{
    if (Text.isEmpty())
        return 0;
    if (IsElevenDigits(Text))
        return 3;
    if (HasNipShape(Text))
        return 2;
    return 1;
}

} // namespace calc
