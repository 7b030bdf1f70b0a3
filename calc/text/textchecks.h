#pragma once

// Comparisons and tests of field texts that the engine makes before it writes a
// value or reads an adder.

#include <QString>

namespace calc {

// Equal texts, or texts that differ only in the kind of blank between digit groups
// (U+00A0 for a space) or in line breaks and blanks around them.
bool TextsEqualIgnoringSpacing(const QString& A, const QString& B);

// The text, upper-cased, holds "ERROR=SUM(": an adder whose sum failed.
bool IsSumErrorText(const QString& Text);
// The text, upper-cased, holds "=SUM(": the text form of an adder.
bool ContainsSumFormula(const QString& Text);

} // namespace calc
