/*
 * Converts text between UTF-16 and bytes in Windows-1250, UTF-8 and UTF-16, and supplies string
 * routines with 1-based positions, trimming, casing, comparison and quoting. The functions share
 * no mutable state, only two constant tables, of which the encode table is derived from the decode
 * table at compile time. DecodeText and EncodeText pick the converter by encoding and leave a
 * byte-order mark to the caller, who gets its length from DetectTextEncoding first. Case mapping
 * runs through MapCodePoints and the Unicode case-insensitive order through FoldedUnits, and both
 * take a surrogate pair as one character.
 */
#include "platform/runtime/text.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Characters of the bytes 0x80..0xFF. The five bytes the code page leaves undefined
// stand for the C1 control of the same value, as Windows decodes them.
constexpr std::array<char16_t, 128> kCp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// Byte of every UTF-16 code unit; 0 means "not in the code page" (U+0000 aside).
struct EncodeTable
{
    // Has an entry for each possible char16_t, so a lookup needs no range check. The zero
    // initialisation is what marks the units that MakeEncodeTable leaves out.
    std::array<uint8_t, 0x10000> bytes{};
};

// Inverts kCp1250High. Entry 0x25 there is U+0104, so bytes[0x0104] becomes 0x80 + 0x25 = 0xA5. No
// entry of that table lies below 0x80, so the second loop cannot overwrite the ASCII part.
constexpr EncodeTable MakeEncodeTable()
{
    EncodeTable t;
    for (int c = 0; c < 0x80; ++c)
        t.bytes[c] = uint8_t(c);
    for (int b = 0; b < 0x80; ++b)
        t.bytes[kCp1250High[b]] = uint8_t(0x80 + b);
    return t;
}

constexpr EncodeTable kEncode = MakeEncodeTable();

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

constexpr char16_t AsciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
}

// Applies a per-code-point case mapping; returns s itself (shared) when nothing changes.
template <typename Map>
QString MapCodePoints(const QString& s, Map map)
{
    // Stays empty until the first character that really changes; only then is s copied into it,
    // and later changes are written at the same index.
    QString result;
    bool changed = false;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Reads from s and not from result, so a mapped character is never mapped again.
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            const char32_t cp = QChar::surrogateToUcs4(c, s[i + 1].unicode());
            const char32_t m = map(cp);
            // A mapping down to one unit would shorten the text and shift the positions after it,
            // so it is ignored.
            if (m != cp && m >= 0x10000) { // never leaves the supplementary planes
                if (!changed) {
                    result = s;
                    changed = true;
                }
                result[i] = QChar(QChar::highSurrogate(m));
                result[i + 1] = QChar(QChar::lowSurrogate(m));
            }
            // Steps over the low half; the loop's own increment steps over the high half.
            ++i;
            continue;
        }
        // A lone surrogate is no code point, so it is kept and never reaches the map.
        if (QChar::isSurrogate(c))
            continue;
        const char32_t m = map(char32_t(c));
        // A result above U+FFFF would need two units where one stands, so the character stays as
        // it is.
        if (m != c && m < 0x10000) {
            if (!changed) {
                result = s;
                changed = true;
            }
            result[i] = QChar(char16_t(m));
        }
    }
    return changed ? result : s;
}

} // namespace

// ---------------------------------------------------------------------------
// Windows-1250

int UnicodeToCp1250(char16_t ch)
{
    // ASCII is answered without the table. This also lets U+0000 give 0, which would otherwise
    // read as missing and give -1.
    if (ch < 0x80)
        return ch;
    const uint8_t b = kEncode.bytes[ch];
    return b != 0 ? b : -1;
}

char16_t Cp1250ToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : kCp1250High[byte - 0x80];
}

// Writes at most one byte for each unit it reads, so text.size() bytes are always enough. No
// terminating zero is written. The read index and dst advance separately, because a surrogate pair
// takes two units and gives one byte.
qsizetype EncodeCp1250To(QStringView text, char* Out)
{
    const char16_t* src = text.utf16();
    const qsizetype n = text.size();
    char* dst = Out;
    qsizetype i = 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Stored texts are mostly ASCII: eight code units at a time while they all are.
    constexpr uint64_t kNonAscii = 0xFF80FF80FF80FF80u;
    // The bound keeps both 8-byte loads, units i to i + 7, inside the text.
    while (i + 8 <= n) {
        uint64_t lo = 0;
        uint64_t hi = 0;
        // memcpy lets the load start at any unit, since src + i need not be aligned for a
        // uint64_t.
        std::memcpy(&lo, src + i, 8);
        std::memcpy(&hi, src + i + 4, 8);
        // The mask covers every bit above the low seven of each unit. U+0104 leaves 0x0100 and
        // sends the block to the slow path, while "A" (0x0041) leaves 0. OR-ing the halves tests
        // eight units at once.
        if (((lo | hi) & kNonAscii) == 0) {
            for (int k = 0; k < 4; ++k) {
                // On a little-endian machine unit k sits at bit 16 * k. For "ABCD" lo is
                // 0x0044004300420041, and a shift by 16 leaves 0x42, "B", in the low byte.
                dst[k] = char(lo >> (16 * k));
                dst[4 + k] = char(hi >> (16 * k));
            }
            i += 8;
            dst += 8;
            continue;
        }
        // A block with a non-ASCII unit is converted one character at a time. A pair that starts
        // at its last unit leaves i one past end, which is fine because the outer loop continues
        // from i.
        const qsizetype end = i + 8;
        while (i < end) {
            const char16_t c = src[i];
            const uint8_t b = kEncode.bytes[c];
            // A table byte of 0 is a real result for U+0000 only; for other units it means no
            // mapping.
            if (b != 0 || c == 0) {
                *dst++ = char(b);
                ++i;
                continue;
            }
            i += QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]) ? 2 : 1;
            *dst++ = '?';
        }
    }
#endif
    // Takes the last units, fewer than eight, on little-endian machines and the whole text on
    // others.
    while (i < n) {
        const char16_t c = src[i];
        const uint8_t b = kEncode.bytes[c];
        if (b != 0 || c == 0) {
            *dst++ = char(b);
            ++i;
            continue;
        }
        // One character, one "?": a surrogate pair is a single character.
        i += QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]) ? 2 : 1;
        *dst++ = '?';
    }
    return dst - Out;
}

// The buffer is sized for one byte per unit, then cut to what was written: "a" and a surrogate
// pair are three units but two bytes, "a?".
QByteArray EncodeCp1250(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(EncodeCp1250To(text, out.data()));
    return out;
}

QString DecodeCp1250(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    // The bytes must be read as unsigned: with a signed char a byte from 0x80 up would be negative
    // and index before the table.
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(Cp1250ToUnicode(src[i]));
    return out;
}

// ---------------------------------------------------------------------------
// Encodings

QByteArray TextEncodingPreamble(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::UTF8:
        return QByteArray("\xEF\xBB\xBF", 3);
    case TTextEncoding::Unicode:
        return QByteArray("\xFF\xFE", 2);
    case TTextEncoding::BigEndianUnicode:
        return QByteArray("\xFE\xFF", 2);
    case TTextEncoding::Ansi:
        break;
    }
    return QByteArray();
}

// The three marks differ in their first byte, so the order in which they are tried does not
// matter. bytes is not changed; the caller skips bomLength bytes itself. bomLength may be null.
TTextEncoding DetectTextEncoding(QByteArrayView bytes, int* bomLength, TTextEncoding fallback)
{
    for (TTextEncoding e : {TTextEncoding::UTF8, TTextEncoding::Unicode, TTextEncoding::BigEndianUnicode}) {
        const QByteArray bom = TextEncodingPreamble(e);
        if (bytes.startsWith(bom)) {
            if (bomLength)
                *bomLength = int(bom.size());
            return e;
        }
    }
    if (bomLength)
        *bomLength = 0;
    return fallback;
}

QString DecodeText(QByteArrayView bytes, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Ansi:
        return DecodeCp1250(bytes);
    case TTextEncoding::UTF8:
        return Utf8ToText(bytes);
    case TTextEncoding::Unicode:
    case TTextEncoding::BigEndianUnicode: {
        const bool le = encoding == TTextEncoding::Unicode;
        const qsizetype n = bytes.size() / 2;
        QString out(n, Qt::Uninitialized);
        QChar* dst = out.data();
        const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
        for (qsizetype i = 0; i < n; ++i) {
            // The two bytes swap roles with the byte order: U+0104 is 04 01 in little-endian and
            // 01 04 in big-endian. Building the unit from lo and hi makes the result independent
            // of the machine's own order.
            const unsigned lo = src[2 * i + (le ? 0 : 1)];
            const unsigned hi = src[2 * i + (le ? 1 : 0)];
            dst[i] = QChar(char16_t(lo | (hi << 8)));
        }
        return out;
    }
    }
    return QString();
}

QString Utf8ToText(QByteArrayView bytes)
{
    // Qt's own decoder drops a mark only at the very start.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    // ConvertInitialBom keeps the mark as U+FEFF. Stateless makes a sequence cut off at the end
    // count as malformed instead of waiting for a further call.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QByteArray EncodeText(QStringView text, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Ansi:
        return EncodeCp1250(text);
    case TTextEncoding::UTF8:
        return text.toUtf8();
    case TTextEncoding::Unicode:
    case TTextEncoding::BigEndianUnicode: {
        const bool le = encoding == TTextEncoding::Unicode;
        QByteArray out;
        out.resize(text.size() * 2);
        char* dst = out.data();
        // Units are written one by one without looking at surrogates, so pairs and lone halves
        // come back unchanged from DecodeText.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            dst[2 * i + (le ? 0 : 1)] = char(c & 0xFF);
            dst[2 * i + (le ? 1 : 0)] = char(c >> 8);
        }
        return out;
    }
    }
    return QByteArray();
}

// ---------------------------------------------------------------------------
// 1-based positions

int DelphiPos(QStringView sub, QStringView s, int offset)
{
    // The lower bound matters because indexOf counts a negative start from the end of the text.
    // With offset 3, "b" in "abcb" is searched from index 2, found at 3 and reported as 4.
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    return int(s.indexOf(sub, offset - 1)) + 1; // -1 (not found) becomes 0
}

QString DelphiCopy(QStringView s, int index, int count)
{
    // An index below 1 moves the start but does not shorten count: index -1 and count 2 on "abc"
    // give "ab".
    qsizetype start = index < 1 ? 0 : qsizetype(index) - 1;
    if (count <= 0 || start >= s.size())
        return QString();
    // Comparing count with what remains avoids adding it to start, so a very large count simply
    // means "to the end".
    const qsizetype len = std::min<qsizetype>(count, s.size() - start);
    return s.mid(start, len).toString();
}

void DelphiDelete(QString& s, int index, int count)
{
    // Unlike DelphiCopy, an index below 1 is not moved to 1; the text stays untouched.
    if (index < 1 || index > s.size() || count <= 0)
        return;
    const qsizetype start = index - 1;
    s.remove(start, std::min<qsizetype>(count, s.size() - start));
}

void DelphiInsert(QStringView sub, QString& s, int index)
{
    if (sub.isEmpty())
        return;
    // The position is clamped to 0..size, so index 10 in "abc" becomes 9 and then 3, which
    // appends.
    qsizetype at = index < 1 ? 0 : qsizetype(index) - 1;
    if (at > s.size())
        at = s.size();
    s.insert(at, sub.data(), sub.size());
}

QChar CharAt(QStringView s, int index)
{
    if (index < 1 || index > s.size())
        return QChar();
    return s[index - 1];
}

QString StringOfChar(QChar ch, int count)
{
    return count > 0 ? QString(count, ch) : QString();
}

int LastDelimiter(QStringView delims, QStringView s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const QChar c = s[i];
        // NUL is excluded before the search, so it does not match even when delims contains one.
        if (c.unicode() != 0 && delims.contains(c))
            return int(i) + 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Trimming

QString Trim(const QString& s)
{
    // The bounds l and r close in on the part to keep. In a text of blanks only, l runs up to r,
    // the second loop stops at once and the result is empty.
    qsizetype l = 0;
    qsizetype r = s.size();
    while (l < r && IsBlankOrControl(s[l]))
        ++l;
    while (r > l && IsBlankOrControl(s[r - 1]))
        --r;
    // With nothing to trim s itself is returned, which shares its data instead of copying it.
    return (l == 0 && r == s.size()) ? s : s.mid(l, r - l);
}

QString TrimLeft(const QString& s)
{
    qsizetype l = 0;
    while (l < s.size() && IsBlankOrControl(s[l]))
        ++l;
    return l == 0 ? s : s.mid(l);
}

QString TrimRight(const QString& s)
{
    qsizetype r = s.size();
    while (r > 0 && IsBlankOrControl(s[r - 1]))
        --r;
    return r == s.size() ? s : s.left(r);
}

// ---------------------------------------------------------------------------
// Casing

QString UpperCase(const QString& s)
{
    return MapCodePoints(s, [](char32_t c) -> char32_t { return (c >= U'a' && c <= U'z') ? c - 0x20 : c; });
}

QString LowerCase(const QString& s)
{
    return MapCodePoints(s, [](char32_t c) -> char32_t { return (c >= U'A' && c <= U'Z') ? c + 0x20 : c; });
}

// QChar leaves a character unchanged when its full mapping is special (several
// characters); the simple mappings of those few are restored here.
QString AnsiUpperCase(const QString& s)
{
    return MapCodePoints(s, [](char32_t c) -> char32_t {
        const char32_t m = QChar::toUpper(c);
        // The isLower test keeps capitals away from the title mapping: U+01C4 is its own upper
        // case, but its title form is U+01C5.
        if (m != c || !QChar::isLower(c))
            return m;
        return QChar::toTitleCase(c); // Greek with ypogegrammeni: the simple upper is the title form
    });
}

QString AnsiLowerCase(const QString& s)
{
    return MapCodePoints(s, [](char32_t c) -> char32_t { return c == 0x0130 ? U'i' : QChar::toLower(c); });
}

// ---------------------------------------------------------------------------
// Comparisons

int CompareStr(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The length decides only after an equal common part: "ab" against "abc" gives 0 - 1 = -1.
    // Comparing the sizes avoids narrowing their difference to int.
    return Sign(int(a.size() > b.size()) - int(a.size() < b.size()));
}

bool SameStr(QStringView a, QStringView b)
{
    return a.size() == b.size() && CompareStr(a, b) == 0;
}

// Folds towards upper case, so "_" (0x5F) follows "A" to "Z", whereas AnsiCompareText folds to
// lower case and puts it before them. A list sorted by one must not be searched with the other.
int CompareText(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = AsciiUpper(a[i].unicode());
        const char16_t y = AsciiUpper(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return int(a.size() > b.size()) - int(a.size() < b.size());
}

bool SameText(QStringView a, QStringView b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(QStringView a, QStringView b)
{
    // Common ASCII prefix first: most names are ASCII and this is the hot path of
    // sorted lists.
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // A non-ASCII unit cannot be decided here, since it may fold to an ASCII letter: the
        // Kelvin sign U+212A folds to "k".
        if (x >= 0x80 || y >= 0x80)
            break;
        if (x >= u'A' && x <= u'Z')
            x += 0x20;
        if (y >= u'A' && y <= u'Z')
            y += 0x20;
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i == n)
        return int(a.size() > b.size()) - int(a.size() < b.size());
    // The units before i are all ASCII, so i never falls between the halves of a surrogate pair.
    FoldedUnits fa(a.mid(i));
    FoldedUnits fb(b.mid(i));
    for (;;) {
        const int x = fa.Next();
        const int y = fb.Next();
        if (x != y)
            return x < y ? -1 : 1; // the end (-1) sorts first
        // Both texts ended at the same step, so they are equal. This test also ends the loop, as
        // Next keeps giving -1.
        if (x < 0)
            return 0;
    }
}

bool AnsiSameText(QStringView a, QStringView b)
{
    return AnsiCompareText(a, b) == 0;
}

int AnsiCompareStr(QStringView a, QStringView b)
{
    return CompareStr(a, b);
}

// ---------------------------------------------------------------------------
// Quoting

QString AnsiQuotedStr(QStringView s, QChar quote)
{
    QString out;
    // Room for the outer quotes; doubled quotes inside may still make the string grow.
    out.reserve(s.size() + 2);
    out += quote;
    for (QChar c : s) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

QString QuotedStr(QStringView s)
{
    return AnsiQuotedStr(s, u'\'');
}

QString AnsiExtractQuotedStr(QStringView& rest, QChar quote)
{
    if (rest.isEmpty() || rest.front() != quote)
        return QString();
    QString out;
    qsizetype i = 1;
    const qsizetype n = rest.size();
    while (i < n) {
        const QChar c = rest[i];
        if (c == quote) {
            // Two quotes in a row are consumed together, so the second is not taken for the
            // closing one. 'a''b'c gives a'b and leaves c in rest.
            if (i + 1 < n && rest[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            ++i; // the closing quote
            rest = rest.mid(i);
            return out;
        }
        out += c;
        ++i;
    }
    rest = rest.mid(n); // no closing quote: the rest was taken
    return out;
}

QString AnsiDequotedStr(const QString& s, QChar quote)
{
    QStringView rest(s);
    QString result = AnsiExtractQuotedStr(rest, quote);
    // An empty result or an empty rest leaves it open whether a closing quote was found, so both
    // ends of s are checked. 'abc comes back whole because it ends in c; 'ab'c leaves c in rest
    // and gives ab.
    if ((result.isEmpty() || rest.isEmpty()) && !s.isEmpty() && (s.front() != quote || s.back() != quote))
        return s;
    return result;
}

} // namespace platform
