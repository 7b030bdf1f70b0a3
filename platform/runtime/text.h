#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

namespace platform {

// Text functions of the runtime, with its exact rules: the Windows-1250 code page,
// 1-based positions, trimming, the two casings, the three comparisons and quoting.

// ---------------------------------------------------------------------------
// Windows-1250
//
// Our own 256-entry table; no system converter is involved. The five bytes that the
// code page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) decode to the C1 control
// code points of the same value, as Windows does, and those code points encode back
// to the same bytes, so every byte sequence survives a round trip.

// Bytes of the text; a character outside the code page becomes "?", a surrogate
// pair (one character) becomes a single "?", and so does a lone surrogate.
QByteArray EncodeCp1250(QStringView text);
// The same bytes written to Out, which has room for text.size() bytes; gives their
// number. For callers that convert large texts piece by piece into one buffer (a
// surrogate pair split between two pieces gives two "?" instead of one).
qsizetype EncodeCp1250To(QStringView text, char* Out);
// Text of the bytes; every byte maps to exactly one UTF-16 code unit.
QString DecodeCp1250(QByteArrayView bytes);
// The byte of one UTF-16 code unit, or -1 when the code page has no such character.
int UnicodeToCp1250(char16_t ch);
// The character of one byte.
char16_t Cp1250ToUnicode(unsigned char byte);

// ---------------------------------------------------------------------------
// Text encodings of files and streams

// The encodings the runtime's text files use. Unicode is UTF-16LE.
enum class TTextEncoding { Ansi, UTF8, Unicode, BigEndianUnicode };

// The byte-order mark of an encoding: EF BB BF, FF FE, FE FF; none for Ansi.
QByteArray TextEncodingPreamble(TTextEncoding encoding);
// The encoding named by a byte-order mark at the start of bytes (UTF-8, UTF-16LE or
// UTF-16BE) and the mark's length in bomLength; without a mark, fallback and 0.
TTextEncoding DetectTextEncoding(QByteArrayView bytes, int* bomLength, TTextEncoding fallback = TTextEncoding::Ansi);
// Text of bytes in the encoding (no byte-order mark expected: strip it first; a
// U+FEFF at the start is kept as a character). Malformed UTF-8 gives U+FFFD; an odd
// last byte of UTF-16 is dropped.
QString DecodeText(QByteArrayView bytes, TTextEncoding encoding);
// Text of UTF-8 bytes with every U+FEFF kept, also the first: only a file's leading
// mark is a byte-order mark, and whoever reads the file strips it. QString::fromUtf8
// would drop it silently. Malformed UTF-8 gives U+FFFD.
QString Utf8ToText(QByteArrayView bytes);
// Bytes of the text in the encoding, without a byte-order mark.
QByteArray EncodeText(QStringView text, TTextEncoding encoding);

// ---------------------------------------------------------------------------
// 1-based positions, as the design counts them

// Position (from 1) of the first sub at or after position offset; 0 when not found,
// when sub is empty, or when offset < 1 or lies past the end.
int DelphiPos(QStringView sub, QStringView s, int offset = 1);
// count characters from position index. An index below 1 acts as 1; a count past the
// end is cut; a count <= 0 or an index past the end gives an empty text.
QString DelphiCopy(QStringView s, int index, int count);
// Removes count characters from position index; does nothing when index < 1, index
// lies past the end or count <= 0; a count past the end is cut.
void DelphiDelete(QString& s, int index, int count);
// Inserts sub before position index; an index below 1 acts as 1, one past the end
// (or more) appends.
void DelphiInsert(QStringView sub, QString& s, int index);
// The character at position index (from 1); QChar() outside the text.
QChar CharAt(QStringView s, int index);
// count copies of ch; empty for count <= 0.
QString StringOfChar(QChar ch, int count);
// Position (from 1) of the last character of s that occurs in delims; 0 when none.
// A NUL character never matches, as in the runtime.
int LastDelimiter(QStringView delims, QStringView s);

// ---------------------------------------------------------------------------
// Trimming: every character up to U+0020 (controls as well as the blank)

QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// ---------------------------------------------------------------------------
// Casing

// Letters a to z only; every other character stays.
QString UpperCase(const QString& s);
// Letters A to Z only; every other character stays.
QString LowerCase(const QString& s);
// Unicode simple case mapping, code point by code point, so the length never
// changes (as Windows maps case: "ß" stays "ß", "İ" lowers to "i").
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);

// ---------------------------------------------------------------------------
// Comparisons. Each gives < 0, 0 or > 0; a text that is a prefix of the other is
// the smaller. None of them allocates.

// Exact: UTF-16 code units.
int CompareStr(QStringView a, QStringView b);
bool SameStr(QStringView a, QStringView b);
// ASCII case-insensitive: a to z count as A to Z (so "_" sorts after letters),
// every other code unit as itself.
int CompareText(QStringView a, QStringView b);
bool SameText(QStringView a, QStringView b);
// The case-insensitive order of sorted lists and of INI and registry names: each
// code point is replaced by its Unicode simple case folding, then the results are
// compared in UTF-16 code-unit order. Independent of any system locale, so "ą"
// (U+0105) sorts after "z" and "-" (U+002D) before digits and letters.
int AnsiCompareText(QStringView a, QStringView b);
bool AnsiSameText(QStringView a, QStringView b);
// The case-sensitive order of sorted lists: code-unit order, as CompareStr.
int AnsiCompareStr(QStringView a, QStringView b);

// ---------------------------------------------------------------------------
// Quoting

// s in single quotes, each single quote inside doubled: O'Hara -> 'O''Hara'.
QString QuotedStr(QStringView s);
// s between two quote characters, each quote character inside doubled.
QString AnsiQuotedStr(QStringView s, QChar quote);
// Reads a quoted text at the start of rest and advances rest past its closing quote.
// A doubled quote inside stands for one quote; the first single quote ends the text.
// Without a closing quote the whole rest is taken. When rest does not start with the
// quote, the result is empty and rest is unchanged.
QString AnsiExtractQuotedStr(QStringView& rest, QChar quote);
// s without its quotes (as AnsiExtractQuotedStr reads it). s comes back unchanged when
// it does not start with the quote, and also when the quoted part is empty or runs to
// the end while s does not both start and end with the quote (so "'abc" stays "'abc"
// and "''" gives "").
QString AnsiDequotedStr(const QString& s, QChar quote);

// ---------------------------------------------------------------------------
// Characters

constexpr bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
constexpr bool IsAsciiLetter(QChar c)
{
    return (c.unicode() >= u'a' && c.unicode() <= u'z') || (c.unicode() >= u'A' && c.unicode() <= u'Z');
}
constexpr bool IsHexDigit(QChar c)
{
    return IsAsciiDigit(c) || (c.unicode() >= u'a' && c.unicode() <= u'f')
        || (c.unicode() >= u'A' && c.unicode() <= u'F');
}
// The value of a hexadecimal digit (either case), -1 for any other character.
constexpr int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}
// A character that Trim removes and that non-strict delimited text treats as a blank.
constexpr bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

// The UTF-16 units of a text, read one at a time, each code point replaced by its
// simple case folding unless fold is false: the order of AnsiCompareText without
// allocating, for comparisons on hot paths.
class FoldedUnits
{
public:
    explicit FoldedUnits(QStringView s, bool fold = true) : s_(s), fold_(fold) { }

    // The next unit, or -1 at the end.
    int Next()
    {
        if (pending_ != 0) {
            const char16_t p = pending_;
            pending_ = 0;
            return p;
        }
        if (i_ >= s_.size())
            return -1;
        const char16_t c = s_[i_++].unicode();
        if (!fold_)
            return c;
        if (c < 0x80)
            return (c >= u'A' && c <= u'Z') ? c + 0x20 : c;
        char32_t cp = c;
        if (QChar::isHighSurrogate(c)) {
            if (i_ < s_.size() && QChar::isLowSurrogate(s_[i_].unicode()))
                cp = QChar::surrogateToUcs4(c, s_[i_++].unicode());
            else
                return c;
        } else if (QChar::isSurrogate(c)) {
            return c;
        }
        cp = QChar::toCaseFolded(cp);
        if (cp < 0x10000)
            return int(cp);
        pending_ = QChar::lowSurrogate(cp);
        return QChar::highSurrogate(cp);
    }

private:
    QStringView s_;
    qsizetype i_ = 0;
    char16_t pending_ = 0; // the low half of a folded supplementary character
    bool fold_;
};

} // namespace platform
