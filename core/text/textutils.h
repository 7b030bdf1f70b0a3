#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace platform {
class Variant;
}

namespace core {

// A set of character codes 0 to 255, as the design's character sets hold them: a
// character above U+00FF never belongs to one.
class TCharSet
{
public:
    TCharSet() = default;
    // The characters of chars; those above U+00FF are left out.
    explicit TCharSet(QStringView chars);

    bool Contains(QChar c) const { return c.unicode() < 256 && bits_.test(c.unicode()); }
    TCharSet& Include(QChar c);

private:
    std::bitset<256> bits_;
};

// ---------------------------------------------------------------------------
// Splitting, trimming and comparing

// The words between runs of separators; separators are dropped, no word is empty.
QStringList SplitWords(QStringView Text, const TCharSet& Separators);
// The words and, between them, the separators as tokens of their own: a run of
// separators is one token, or one token per character with OneTokenPerSeparator.
QStringList SplitWordsAndSeparators(QStringView Text, const TCharSet& Separators, bool OneTokenPerSeparator);
// Text without leading and trailing characters of the set.
QString TrimChars(const QString& Text, const TCharSet& Set);
// Text without any character of the set.
QString RemoveChars(const QString& Text, const TCharSet& Set);
// The first MaxLen characters and "..." when Text is longer than MaxLen + Margin;
// otherwise Text unchanged.
QString ShortenText(const QString& Text, int MaxLen, int Margin);
// Blanks (or Ch) prepended until the text has Len characters; a longer text stays.
QString PadLeftSpaces(const QString& S, int Len);
QString PadLeftChar(const QString& S, int Len, QChar Ch);
// Pattern may hold one placeholder "%N" (else "%S", either case) standing for any
// text: Text must then begin with the part before it and end with the part after
// it, the two not overlapping. Without a placeholder the whole texts are compared.
// Letter case is ignored (Unicode case folding, so Polish letters match as well).
bool SameTextWithPlaceholder(const QString& Text, const QString& Pattern);
// Walks A and B over the shorter length (both lower-cased with IgnoreCase).
// StartPos (from 1) is the first position where they agree; at the first
// disagreement after it the result is true and EndPos the position before it.
// Otherwise false; StartPos then holds the first agreement or 0, EndPos 0.
bool FindCommonPart(const QString& A, const QString& B, bool IgnoreCase, int& StartPos, int& EndPos);

// Appends a copy of V.
void AddVariant(const platform::Variant& V, QList<platform::Variant>& Arr);
QStringList StrArrayFromOpenArray(std::initializer_list<QString> Values);
std::vector<int32_t> IntArrayFromOpenArray(std::initializer_list<int32_t> Values);

// ---------------------------------------------------------------------------
// Hexadecimal and UTF-8 text

// Reads hexadecimal digits (either case) as TryHexToInt64 does, except that a
// character that is not a digit sets the value to Default, the following digits
// continuing from it. An empty text gives 0. Overflow wraps.
int64_t HexToInt64Def(QStringView Text, int64_t Default);
// The runtime's HexToBin: pairs of hexadecimal digits from Text into at most
// BufSize bytes of Buffer, stopping at the first pair that is not hexadecimal;
// the number of bytes written.
qsizetype HexToBin(QByteArrayView Text, char* Buffer, qsizetype BufSize);
// Upper-case hexadecimal, two digits per byte; empty for a Size of 0 or below or
// no buffer.
QString BufferToHex(const void* Buffer, qsizetype Size);
// The UTF-8 bytes of the text in upper-case hexadecimal; AnsiStrToUTF8Hex reads its
// argument as Windows-1250 first.
QByteArray StrToUTF8Hex(const QString& S);
QByteArray AnsiStrToUTF8Hex(const QByteArray& S);
// Hexadecimal pairs to bytes, read as UTF-8. The pairs before the first one that is
// not hexadecimal are used; an odd last digit is ignored.
QString UTF8HexToStr(const QByteArray& Hex);
QString UTF8HexToWideStr(const QByteArray& Hex);
QByteArray StrToUTF8(const QString& S);

} // namespace core
