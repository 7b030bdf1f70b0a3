#pragma once

#include <QStringView>
#include <cstdint>

namespace core {

// Reads hexadecimal digits (0-9, A-F, a-f) into value. Any other character makes the
// result false but is skipped, the reading going on with the next one; an empty text
// gives 0 and true. Overflow wraps.
bool TryHexToInt64(QStringView text, int64_t& value);

// "#" followed by hexadecimal (TryHexToInt64, low 32 bits kept); any other text by the
// runtime's 32-bit integer syntax (optional sign, "$" or "0x" for hexadecimal).
bool TryStrToIntOrHex(QStringView text, int32_t& value);

} // namespace core
