#pragma once

#include <QString>
#include <cstdint>

namespace store {

// Small routines the tables of the text database share.

// The characters in reverse order (a surrogate pair stays one character).
QString ReverseText(const QString& Text);
// The CRC-32 register (reflected standard table, start FFFFFFFF, no final inversion:
// the complement of the usual CRC-32) over the text's Windows-1250 bytes; characters
// the code page lacks count as "?". Stored with documents: must never change.
uint32_t TextCRC32(const QString& Text);
// A dictionary phrase in its compared form: trimmed, every CR LF pair, U+02D9 and
// U+0163 made a space, runs of spaces made one, trimmed again.
QString CleanDictionaryWord(const QString& Text);

} // namespace store
