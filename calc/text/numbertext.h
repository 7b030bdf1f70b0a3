#pragma once

// Number and amount text of the engine: rounding to a step through decimal text, the
// fixed-point text of amounts (grouping, the dash ending of whole amounts, padding)
// and reading numbers back with given separators. None of these raises: a text that
// cannot be read gives 0 and Error = 1.

#include "platform/runtime/numbers.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace interfaces {
class IRObjectPolaFormul;
}

namespace calc {

using platform::Extended;

// RoundToStep with a step or a cut.
Extended RoundToStepGeneral(bool Truncate, Extended Value, Extended Step);

// RoundToStep leaves every value but -0 as it is: no step and no cut. (A step kept as
// a double is asked as it is: converting it cannot change the answer.)
template <class Number>
inline bool KeepsValue(bool Truncate, Number Step)
{
    return !Truncate && !(Step > 0);
}

// Rounds half away from zero to a multiple of Step, working on the value's decimal
// text; with Truncate the value is first cut to its whole part. A Step of 0 or less
// leaves the (cut) value; the result is never a negative zero. Where the decimal text
// is known without writing it (values of up to 18 significant digits in the texts'
// decimals) it is computed in integers, with the same result.
inline Extended RoundToStep(bool Truncate, Extended Value, Extended Step)
{
    // A field without a step or a cut, the usual one, keeps its value: no call.
    if (KeepsValue(Truncate, Step))
        return Value == 0 ? Extended(0) : Value;
    return RoundToStepGeneral(Truncate, Value, Step);
}

// RoundToStep worked through the decimal texts throughout: what RoundToStep answers
// for every value, kept to check the integer paths against.
Extended RoundToStepByText(bool Truncate, Extended Value, Extended Step);

// Fixed-point text with Decimals decimals (at most 18), grouped by three with
// ThousandSeparator (NUL: no grouping). With DashForm a whole value (Decimals 1 to 9)
// or a text without decimals ends in DecimalSeparator and "-"; with 10 or more
// Decimals trailing zeros are dropped. Padded on the left with blanks to Width.
QString FormatNumberText(uint8_t Width, uint8_t Decimals, QChar DecimalSeparator, Extended Value,
                         QChar ThousandSeparator, bool DashForm);

// FormatNumberText(...) == Text, found without building the text.
bool IsNumberText(QStringView Text, uint8_t Width, uint8_t Decimals, QChar DecimalSeparator, Extended Value,
                  QChar ThousandSeparator, bool DashForm);

// An amount quoted in a field message: the settings' decimals and dash ending, the
// internal separators.
QString FormatAmountForSettings(interfaces::IRObjectPolaFormul& Settings, Extended Value);

// The text ends in DecimalSeparator and "-" (or ",-" whatever the separator).
bool EndsWithDashDecimals(const QString& Text, QChar DecimalSeparator);

// Reads a number written with the separators; a text ending in the dash form reads as
// whole and sets DashForm. Empty text: 0 without error.
Extended ParseNumberText(const QString& Text, int& Error, QChar DecimalSeparator, QChar ThousandSeparator,
                         bool& DashForm);

// ParseNumberText with the internal separators when the text holds one of them, else
// with the first characters of the settings' signs, else with "," and a blank.
Extended ParseNumberForSettings(interfaces::IRObjectPolaFormul* Settings, const QString& Text, int& Error,
                                bool& DashForm);

// A signed 64-bit decimal integer, thousands separators dropped. On failure Error = 1
// and the value is that of the characters before the first unreadable one.
int64_t ParseInt64Text(const QString& Text, int& Error, QChar ThousandSeparator);

} // namespace calc
