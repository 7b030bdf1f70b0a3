#pragma once

// Small routines the text database's tables share.

#include <QString>
#include <cstdint>

namespace store {

// The characters in reverse order.
QString ReverseText(const QString& Text);
// The CRC-32 register (start FFFFFFFF, no final inversion) over the text's
// Windows-1250 bytes (unmappable characters as "?").
uint32_t TextCRC32(const QString& Text);
// A phrase as the dictionary compares it: trimmed, CR LF pairs, U+02D9 and U+0163 as
// blanks, runs of blanks as one, trimmed again.
QString CleanDictionaryWord(const QString& Text);

} // namespace store
