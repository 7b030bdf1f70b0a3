#pragma once

// Checks of the two Polish identification numbers that forms carry: PESEL (the
// personal number, 11 digits with the birth date inside) and NIP (the tax number, 10
// digits, often written with dashes, sometimes behind a two-letter country prefix).

#include "platform/runtime/datetime.h"

#include <QString>

namespace calc {

// The text without leading and trailing blanks (U+0020 only; other blanks stay).
QString TrimSpaces(const QString& Text);
// A character other than 0 to 9 occurs.
bool ContainsNonDigit(const QString& Text);

// Eleven digits (blanks around them allowed) whose last is the check digit and whose
// first six encode a day that exists.
bool IsValidPesel(const QString& Text);
// The birth date encoded in the first six of 6 to 11 digits, the century taken from
// the month digits; 0 when there is none or it does not exist.
platform::TDateTime PeselBirthDate(const QString& Text);
// The valid PESEL encodes the date's day; true for a text that is no valid PESEL.
bool PeselMatchesDate(const QString& Text, platform::TDateTime Date);

// Ten digits, plain or in three dash-separated groups, with or without a two-letter
// prefix, whose last is the check digit. A number whose weighted sum leaves the
// remainder 10 is never issued and is refused.
bool IsValidNip(const QString& Text);

// Exactly eleven digits, nothing around them.
bool IsElevenDigits(const QString& Text);
// Written like a NIP: ten digits, or thirteen characters of digits and three dashes,
// either behind a two-character prefix. The check digit is not looked at.
bool HasNipShape(const QString& Text);
// 0 empty, 3 eleven digits (a PESEL), 2 the shape of a NIP, 1 anything else.
int IdentifierKind(const QString& Text);

} // namespace calc
