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

// What the packed values read from one file may unpack to, together and each against
// its packed size: a small file of many highly packed values would otherwise take
// gigabytes one value at a time. A value beyond either bound raises EUnpackLimitError,
// and the file is to be refused as a whole.
class TUnpackBudget
{
public:
    explicit TUnpackBudget(qsizetype TotalBytes) : FTotal(TotalBytes), FLeft(TotalBytes) { }
    qsizetype Total() const { return FTotal; }
    // The bytes the next values may still unpack to.
    qsizetype Left() const { return FLeft; }
    void Take(qsizetype Bytes) { FLeft -= Bytes; }

private:
    qsizetype FTotal;
    qsizetype FLeft;
};

// A value that goes beyond its file's unpack budget or packs beyond MaxUnpackRatio.
class EUnpackLimitError : public platform::Exception
{
public:
    using Exception::Exception;
};

// A value above UnpackRatioFloorBytes may unpack to at most MaxUnpackRatio times its
// packed bytes when it is read within a budget. Text of forms packs some ten times;
// zlib's own ceiling is about a thousand.
inline constexpr qsizetype MaxUnpackRatio = 200;
inline constexpr qsizetype UnpackRatioFloorBytes = 1024 * 1024;

// Empty for an empty text.
QByteArray PackString(const QString& Text, bool Hex);
// PackString for values that are read back within a budget: a text that would pack
// beyond MaxUnpackRatio is stored without compression instead, so that what is
// written is always read back. Other texts give PackString's bytes.
QByteArray PackStringWithinRatio(const QString& Text, bool Hex);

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

// UnpackString within Budget, which loses what the value unpacks to. Beyond the budget
// or the ratio it raises EUnpackLimitError, having held no more than that in memory.
QString UnpackString(QStringView Packed, bool Hex, TUnpackBudget& Budget);

// UnpackString of the text's Windows-1250 bytes; false and an empty Result instead of
// raising.
bool TryUnpackString(const QString& Text, QString& Result, bool Hex);

} // namespace core
