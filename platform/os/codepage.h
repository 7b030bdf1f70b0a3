#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace platform {

// Text of 8-bit bytes in a Windows code page (1251, 1253, 932, ...), composed to
// precomposed characters. Code pages 0 (the ANSI code page) and 1250 use the
// program's own Windows-1250 table; 65001 is UTF-8; a code page the system's
// converter does not know is read as Windows-1250 as well.
QString DecodeCodePage(QByteArrayView bytes, int32_t codePage);

} // namespace platform
