#pragma once

#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"

#include <QChar>
#include <QString>

namespace platform {
struct TFormatSettings;
}

namespace core {

class TCharSet;

// Conversions of dates between d/m/y formats such as "dd-mm-yyyy" (letters in either
// case), with their own two-digit-year rule.

// Settings becomes a copy of the process-wide settings.
void CopyCurrentFormatSettings(platform::TFormatSettings& Settings);

// Local time to UTC by the zone of that moment; a time in the spring gap is moved one
// hour forward first.
using platform::LocalToUTC;

// Format in lower case without the parts that are not kept: without KeepDay every
// "d", without KeepMonth every "m", without KeepYear every "y" together with the
// character after it. Then leading and trailing "-" go and the first "--" becomes
// "-"; the same for "/".
QString DateFormatParts(const QString& Format, bool KeepYear, bool KeepMonth, bool KeepDay);

// Reads Text (blanks removed) as a date in Format. With AllowDigitsOnly a text of
// exactly as many digits as Format has d, m and y letters is dealt out by those
// letters (missing parts: year 1900, month 1, day 1). Otherwise the words between
// Separators are matched with the parts of Format between "-", ".", "/" and "~": the
// part holding "y", else "m", else "d" reads its word as TryStrToIntOrHex does. A
// year below 100 in a part "yyyy" goes, when CenturyBase is not 0, into the hundred
// years from the current year minus CenturyBase. False (and Date 0) for an empty text,
// a mismatch, a negative number or a date that does not exist.
bool TryStrToDateFmt(const QString& Text, const QString& Format, const TCharSet& Separators, platform::TDateTime& Date,
                     bool AllowDigitsOnly, int CenturyBase);

// Rewrites a date text from FromFormat into ToFormat; the Keep flags name the parts
// the text holds. A text of digits only, as many as FromFormat has d, m and y letters
// (AllowDigitsOnly, formats of equal length), is dealt out by FromFormat's letters and
// written in ToFormat with DigitSeparator for every other character (none when
// QChar(0)). Otherwise the digit groups of the text are reordered by the formats'
// parts ("yy" matching "yyyy"), its separators and outer blanks staying in place and
// its digits unchanged. A text that does not match, or equal formats, give Text back.
QString ConvertDateText(const QString& Text, const QString& FromFormat, const QString& ToFormat, bool AllowDigitsOnly,
                        bool KeepDay, bool KeepMonth, bool KeepYear, QChar DigitSeparator);

} // namespace core
