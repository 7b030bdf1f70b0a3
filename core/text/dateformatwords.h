#pragma once

#include <QString>

namespace core {

// A d/m/y date format in words for prompts: with a separator every character that is
// not d, m or y becomes the separator's first character; then the first "dd" (or
// "d") becomes "dzień", "mm" (or "m") "miesiąc", "yyyy" (or "yy", or "y") "rok".
QString DateFormatToWords(const QString& Format, const QString& Separator);

} // namespace core
