#pragma once

#include "platform/runtime/exception.h"

#include <QByteArray>
#include <QString>

namespace core {

// Packed strings: the UTF-16LE bytes of a text compressed as a zlib stream at level 9,
// written as Base64 on one line or as upper-case hexadecimal. Settings values and
// stored tables keep texts in this form, so the bytes must stay exactly as they are.

// A packed text that does not inflate; the message is zlib's ("data error", ...).
class EZDecompressionError : public platform::Exception
{
public:
    using Exception::Exception;
};

// Largest number of bytes a packed text may inflate to; beyond it the text is
// refused as damaged, so that a hostile text cannot exhaust memory.
inline constexpr qsizetype MaxUnpackedStringBytes = 64 * 1024 * 1024;

// Empty for an empty text.
QByteArray PackString(const QString& Text, bool Hex);

// The text of a packed text; empty for an empty input. With Hex the input is read as
// digit pairs (an odd last digit is ignored) and a pair that is not hexadecimal
// raises platform::Exception "HexToBin Error"; otherwise it is Base64 (characters
// outside the alphabet are skipped). A stream that does not inflate, or inflates
// beyond MaxUnpackedStringBytes, raises EZDecompressionError. An odd last byte of the
// inflated data is dropped.
QString UnpackString(const QByteArray& Packed, bool Hex);
// UnpackString of the text's Windows-1250 bytes, without converting a Base64 text
// first.
QString UnpackString(QStringView Packed, bool Hex);

// UnpackString of the text's Windows-1250 bytes; false and an empty Result instead of
// raising.
bool TryUnpackString(const QString& Text, QString& Result, bool Hex);

} // namespace core
