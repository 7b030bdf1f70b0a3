/*
 * Splits, trims, pads and compares texts and converts between bytes, hexadecimal and UTF-8. The
 * functions keep no state between calls; the splitting and trimming ones ask a TCharSet about one
 * character at a time. Hexadecimal output goes through BytesToHex, and digit pairs are read back
 * by HexToBin, for which HexPairsToBytes supplies the buffer.
 */
#include "core/text/textutils.h"

#include "platform/runtime/text.h"
#include "platform/runtime/variant.h"

#include <algorithm>

namespace core {

namespace {

QByteArray BytesToHex(QByteArrayView bytes)
{
    return bytes.toByteArray().toHex().toUpper();
}

QByteArray HexPairsToBytes(const QByteArray& hex)
{
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    // HexToBin may stop early, so the buffer is cut to the bytes it wrote; otherwise the
    // uninitialized tail would be returned. "41G0" allocates two bytes and keeps one.
    bytes.truncate(HexToBin(hex, bytes.data(), bytes.size()));
    return bytes;
}

} // namespace

TCharSet::TCharSet(QStringView chars)
{
    for (QChar c : chars)
        Include(c);
}

TCharSet& TCharSet::Include(QChar c)
{
    if (c.unicode() < 256)
        bits_.set(c.unicode());
    return *this;
}

QStringList SplitWords(QStringView Text, const TCharSet& Separators)
{
    QStringList words;
    qsizetype start = -1;
    // The loop goes one step past the end and counts the end as a separator, so a word that
    // reaches it is still appended. Testing the size first keeps Text[i] in range.
    for (qsizetype i = 0; i <= Text.size(); ++i) {
        const bool separator = i == Text.size() || Separators.Contains(Text[i]);
        if (!separator && start < 0)
            start = i;
        else if (separator && start >= 0) {
            words.append(Text.mid(start, i - start).toString());
            start = -1;
        }
    }
    return words;
}

QStringList SplitWordsAndSeparators(QStringView Text, const TCharSet& Separators, bool OneTokenPerSeparator)
{
    QStringList tokens;
    qsizetype i = 0;
    while (i < Text.size()) {
        const bool separator = Separators.Contains(Text[i]);
        // Starting at i + 1 makes each token at least one character long, so the outer loop
        // advances. With comma and blank as separators, "a, b" gives "a", ", ", "b", or "a", ",",
        // " ", "b" with OneTokenPerSeparator.
        qsizetype j = i + 1;
        if (!separator || !OneTokenPerSeparator)
            while (j < Text.size() && Separators.Contains(Text[j]) == separator)
                ++j;
        tokens.append(Text.mid(i, j - i).toString());
        i = j;
    }
    return tokens;
}

QString TrimChars(const QString& Text, const TCharSet& Set)
{
    qsizetype first = 0;
    qsizetype last = Text.size();
    while (first < last && Set.Contains(Text[first]))
        ++first;
    while (last > first && Set.Contains(Text[last - 1]))
        --last;
    return Text.mid(first, last - first);
}

QString RemoveChars(const QString& Text, const TCharSet& Set)
{
    QString result;
    result.reserve(Text.size());
    for (QChar c : Text)
        if (!Set.Contains(c))
            result += c;
    return result;
}

QString ShortenText(const QString& Text, int MaxLen, int Margin)
{
    // The sum is taken in 64 bits because MaxLen + Margin could overflow int. With 10 and 3, a
    // text of 13 characters stays and one of 14 becomes its first 10 plus the dots.
    if (qint64(Text.size()) > qint64(MaxLen) + Margin)
        return platform::DelphiCopy(Text, 1, MaxLen) + QStringLiteral("...");
    return Text;
}

QString PadLeftSpaces(const QString& S, int Len)
{
    return PadLeftChar(S, Len, u' ');
}

QString PadLeftChar(const QString& S, int Len, QChar Ch)
{
    if (S.size() >= Len)
        return S;
    return platform::StringOfChar(Ch, int(Len - S.size())) + S;
}

bool SameTextWithPlaceholder(const QString& Text, const QString& Pattern)
{
    const QString upper = platform::UpperCase(Pattern);
    // "%N" is sought over the whole pattern first, so in "%S of %N" the "%S" is ordinary text.
    qsizetype at = upper.indexOf(u"%N");
    if (at < 0)
        at = upper.indexOf(u"%S");
    if (at < 0)
        return platform::AnsiSameText(Text, Pattern);
    const QStringView prefix = QStringView(Pattern).left(at);
    const QStringView suffix = QStringView(Pattern).mid(at + 2);
    // Without this test the prefix and suffix could share characters: "aba" would match "ab%Nba".
    if (Text.size() < prefix.size() + suffix.size())
        return false;
    return platform::AnsiSameText(QStringView(Text).left(prefix.size()), prefix)
        && platform::AnsiSameText(QStringView(Text).right(suffix.size()), suffix);
}

bool FindCommonPart(const QString& A, const QString& B, bool IgnoreCase, int& StartPos, int& EndPos)
{
    // The simple case mapping keeps every position in place.
    const QString a = IgnoreCase ? platform::AnsiLowerCase(A) : A;
    const QString b = IgnoreCase ? platform::AnsiLowerCase(B) : B;
    StartPos = 0;
    EndPos = 0;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] == b[i]) {
            if (StartPos == 0)
                StartPos = int(i + 1);
        } else if (StartPos != 0) {
            // i counts from 0, so it equals the position, counted from 1, just before the
            // mismatch: "xabc" and "yabd" give StartPos 2 and EndPos 3.
            EndPos = int(i);
            return true;
        }
    }
    return false;
}

void AddVariant(const platform::Variant& V, QList<platform::Variant>& Arr)
{
    Arr.append(V);
}

QStringList StrArrayFromOpenArray(std::initializer_list<QString> Values)
{
    return QStringList(Values);
}

std::vector<int32_t> IntArrayFromOpenArray(std::initializer_list<int32_t> Values)
{
    return std::vector<int32_t>(Values);
}

int64_t HexToInt64Def(QStringView Text, int64_t Default)
{
    // Unsigned accumulation: overflow wraps as the design lets it.
    uint64_t value = 0;
    for (QChar c : Text) {
        const int digit = platform::HexDigitValue(c.unicode());
        // A bad character does not end the reading: "1G2" with Default 5 goes 1, then 5, then 5 *
        // 16 + 2 = 82.
        value = digit < 0 ? uint64_t(Default) : value * 16 + uint64_t(digit);
    }
    return int64_t(value);
}

qsizetype HexToBin(QByteArrayView Text, char* Buffer, qsizetype BufSize)
{
    qsizetype count = 0;
    while (count < BufSize && 2 * count + 1 < Text.size()) {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        const int high = platform::HexDigitValue(static_cast<unsigned char>(Text[2 * count]));
        const int low = platform::HexDigitValue(static_cast<unsigned char>(Text[2 * count + 1]));
        if (high < 0 || low < 0)
            break;
        Buffer[count++] = char(high * 16 + low);
    }
    return count;
}

QString BufferToHex(const void* Buffer, qsizetype Size)
{
    if (!Buffer || Size <= 0)
        return QString();
    return QString::fromLatin1(BytesToHex(QByteArrayView(static_cast<const char*>(Buffer), Size)));
}

QByteArray StrToUTF8Hex(const QString& S)
{
    return BytesToHex(S.toUtf8());
}

QByteArray AnsiStrToUTF8Hex(const QByteArray& S)
{
    // The byte B9, "ą" in Windows-1250, decodes to U+0105 and so gives "C485".
    return StrToUTF8Hex(platform::DecodeCp1250(S));
}

QString UTF8HexToStr(const QByteArray& Hex)
{
    return platform::Utf8ToText(HexPairsToBytes(Hex));
}

QString UTF8HexToWideStr(const QByteArray& Hex)
{
    return UTF8HexToStr(Hex);
}

QByteArray StrToUTF8(const QString& S)
{
    return S.toUtf8();
}

} // namespace core
