#pragma once

// Amounts in words (słownie) as Polish forms print them: the numerals of the whole
// part with the right form of each scale word, the currency word, then the decimal
// part in words with its own currency word.

#include "abi/formmodule.h"
#include "platform/runtime/numbers.h"

#include <QString>
#include <cstdint>

namespace calc {

// The amount in words with dec decimal digits. symbolWaluty names the currency of the
// whole part and symbolWalutyDec that of the decimals; an empty symbolWaluty or "PLN"
// (any case) stands for "zł" and "gr". A negative amount begins with "minus"; an
// amount of 1e100 or more gives the empty text.
QString KwotaSlownie(platform::Extended kwota, uint8_t dec, const QString& symbolWaluty,
                     const QString& symbolWalutyDec);

// The same with short 8-bit texts (Windows-1250), the result cut at 255 characters.
interfaces::TShortString KwotaSlownieA(platform::Extended kwota, uint8_t dec,
                                       const interfaces::TShortString* symbolWaluty,
                                       const interfaces::TShortString* symbolWalutyDec);

} // namespace calc
