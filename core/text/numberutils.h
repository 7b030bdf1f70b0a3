#pragma once

#include "platform/runtime/currency.h"
#include "platform/runtime/numbers.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <vector>

namespace core {

class TCharSet;

// ---------------------------------------------------------------------------
// Numbers inside free text
//
// A text is cut into alternating runs: a number run holds digits, decimal and
// thousand separators (so a blank that is a separator belongs to the number next to
// it); any other run is plain text. A run made only of separators, or one holding the
// decimal separator twice in a row ("1..5" with "."), is not a number: it counts as
// plain text together with the plain run after it.

struct TExtractFloatsWord
{
    QString Text;
    bool IsNumber = false;
};
using TExtractFloatsWordsArray = std::vector<TExtractFloatsWord>;

// The runs of Text in order.
TExtractFloatsWordsArray ExtractFloatsWords(const QString& Text, QChar DecChar, QChar ThChar);

// In every number run OldDec becomes NewDec and OldThousand NewThousand; a new
// separator QChar(0) removes the old one. A blank text comes back unchanged.
QString ReplaceNumberSeparators(const QString& Text, QChar OldDec, QChar OldThousand, QChar NewDec, QChar NewThousand);

// Regroups the integer part (before the first DecChar) of every number run: its
// digits only, with ThChar before every third digit from the right, never first (no
// separator when ThChar is QChar(0)). A blank text gives an empty text.
QString FormatNumbersInText(const QString& Text, QChar DecChar, QChar ThChar);
// The same; without Group the integer parts keep their digits only. CaretPos (from
// 1; Text.size() + 1 for the end) follows its character into the result; when that
// character was removed it lands where the character stood. Values below 1 (-1: no
// caret) are left alone.
QString FormatNumbersInTextEx(const QString& Text, QChar DecChar, QChar ThChar, bool Group, int& CaretPos);

// Cuts Text into digit runs and other runs and drops every other run that is exactly
// one Sep1 or one Sep2 (a separator QChar(0) is never dropped).
QString RemoveDigitSeparators(const QString& Text, QChar Sep1, QChar Sep2);
// Only for a text of digits and OldSep: each OldSep between two digits becomes NewSep.
// Any other text comes back unchanged.
QString ReplaceDateSeparator(const QString& Text, QChar OldSep, QChar NewSep);
// Removes every Ch with a digit on both sides.
QString RemoveCharBetweenDigits(const QString& Text, QChar Ch);
// Only for a text of digits and characters of Set: each of those between two digits
// becomes Ch. Any other text comes back unchanged.
QString ReplaceSeparatorsBetweenDigits(const QString& Text, const TCharSet& Set, QChar Ch);

// N mod 10, with the sign of N.
int LastDigit(int64_t N);

// ---------------------------------------------------------------------------
// Rounding to a power of ten: the unit is 10^Exponent (-2: hundredths, 2: hundreds).
// The currency forms compute exactly in ten-thousandths; a result outside the
// currency range raises platform::EMathError.

// To the nearest multiple of the unit, halves away from zero.
platform::Extended RoundFloat(platform::Extended Value, int8_t Exponent);
platform::Currency RoundCurrency(platform::Currency Value, int8_t Exponent);
// Toward zero.
platform::Extended TruncFloat(platform::Extended Value, int8_t Exponent);
platform::Currency TruncCurrency(platform::Currency Value, int8_t Exponent);
// Away from zero; a remainder below 1e-9 of the unit counts as none.
platform::Extended RoundUpFloat(platform::Extended Value, int8_t Exponent);
platform::Currency RoundUpCurrency(platform::Currency Value, int8_t Exponent);
// The exponent of a rounding unit: -MaxDecimals for 0; 2 for 100, 0 for 1; -2 for
// 0.01 but never below -MaxDecimals.
int RoundingExponent(int MaxDecimals, platform::Extended Unit);

// ---------------------------------------------------------------------------
// Page-range lists such as "1,3,5..7"

// Most numbers ParseNumberRanges gives when the caller names no limit.
inline constexpr int DefaultMaxRangeNumbers = 100000;

// The numbers of a list: blanks are removed and ".." (or "x") marks a range, which
// runs from the number before it (exclusive; -1 when none) to the one after it,
// upwards or downwards. A number is "+", "-" or a digit followed by digits; any other
// character is skipped. Raises platform::EConvertError for a sign without digits, and
// for a list of more than MaxCount numbers (DefaultMaxRangeNumbers when MaxCount is
// 0 or below).
std::vector<int32_t> ParseNumberRanges(const QString& Text, int MaxCount = 0);
// The numbers joined by ","; a run of more than two numbers with step 1 or -1 is
// written first..last.
QString NumbersToRanges(const std::vector<int32_t>& Numbers);

} // namespace core
