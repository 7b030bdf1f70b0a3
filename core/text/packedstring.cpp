#include "core/text/packedstring.h"

#include "core/text/textutils.h"
#include "platform/runtime/text.h"

#include <QSysInfo>
#include <QtEndian>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace core {

namespace {

constexpr bool kLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

// zlib counts in uInt; larger inputs are fed in slices of this size.
constexpr qsizetype kMaxZlibChunk = qsizetype(1) << 30;

// The text's UTF-16LE bytes: on a little-endian machine the text's own storage.
QByteArray Utf16LeBytes(const QString& text)
{
    const qsizetype size = text.size() * 2;
    if constexpr (kLittleEndian) {
        return QByteArray::fromRawData(reinterpret_cast<const char*>(text.utf16()), size);
    } else {
        QByteArray bytes(size, Qt::Uninitialized);
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
        return bytes;
    }
}

QByteArray Deflate(const QByteArray& input, int level = Z_BEST_COMPRESSION)
{
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK)
        throw platform::Exception(QString::fromLatin1(zError(Z_MEM_ERROR)));
    QByteArray out(qsizetype(deflateBound(&zs, uLong(input.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    qsizetype inLeft = input.size();
    qsizetype outLeft = out.size();
    int rc = Z_OK;
    while (rc == Z_OK) {
        const qsizetype inChunk = std::min(inLeft, kMaxZlibChunk);
        const qsizetype outChunk = std::min(outLeft, kMaxZlibChunk);
        zs.avail_in = uInt(inChunk);
        zs.avail_out = uInt(outChunk);
        rc = deflate(&zs, inChunk == inLeft ? Z_FINISH : Z_NO_FLUSH);
        inLeft -= inChunk - qsizetype(zs.avail_in);
        outLeft -= outChunk - qsizetype(zs.avail_out);
    }
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw platform::Exception(QString::fromLatin1(zError(rc)));
    out.truncate(out.size() - outLeft);
    return out;
}

// The value of each Base64 character; -1 for every other byte.
constexpr auto kBase64Digits = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 26; ++i) {
        t[size_t('A' + i)] = int8_t(i);
        t[size_t('a' + i)] = int8_t(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        t[size_t('0' + i)] = int8_t(52 + i);
    t[size_t('+')] = 62;
    t[size_t('/')] = 63;
    return t;
}();

inline int Base64Digit(char c)
{
    return kBase64Digits[uchar(c)];
}

// A UTF-16 code unit stands for its Windows-1250 byte, and no character beyond ASCII
// has a byte of the alphabet: all of them are skipped.
inline int Base64Digit(char16_t c)
{
    return c < 0x80 ? kBase64Digits[c] : -1;
}

// The bytes of a Base64 text as QByteArray::fromBase64 gives them (characters outside
// the alphabet, "=" among them, skipped), through a table, four characters at a time
// while they all belong to the alphabet: stored documents are megabytes of Base64,
// and the library's chain of comparisons per character cost as much as inflating
// them.
template <class Char>
QByteArray FromBase64(const Char* text, qsizetype size)
{
    QByteArray out(size / 4 * 3 + 3, Qt::Uninitialized);
    char* dst = out.data();
    uint32_t bits = 0;
    int count = 0;
    qsizetype i = 0;
    while (i < size) {
        if (count == 0 && i + 4 <= size) {
            const int a = Base64Digit(text[i]);
            const int b = Base64Digit(text[i + 1]);
            const int c = Base64Digit(text[i + 2]);
            const int d = Base64Digit(text[i + 3]);
            if ((a | b | c | d) >= 0) {
                const uint32_t quad = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
                dst[0] = char(quad >> 16);
                dst[1] = char(quad >> 8);
                dst[2] = char(quad);
                dst += 3;
                i += 4;
                continue;
            }
        }
        const int digit = Base64Digit(text[i++]);
        if (digit < 0)
            continue;
        bits = (bits << 6) | uint32_t(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            *dst++ = char(bits >> count);
            bits &= (1u << count) - 1;
        }
    }
    out.truncate(dst - out.constData());
    return out;
}

// The inflater of each thread, reset between texts instead of made anew: its state
// is several kilobytes allocated and first touched per text otherwise.
class TInflater
{
public:
    TInflater() { FReady = inflateInit(&FStream) == Z_OK; }
    ~TInflater()
    {
        if (FReady)
            inflateEnd(&FStream);
    }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // The stream, reset; null when zlib could not set it up.
    z_stream* Fresh()
    {
        if (!FReady || inflateReset(&FStream) != Z_OK)
            return nullptr;
        return &FStream;
    }

private:
    z_stream FStream{};
    bool FReady = false;
};

// 4. Inflates straight into the text's storage, growing it as needed, then gives the
// spare room back (in place). The storage may grow one character past MaxBytes, so
// that a stream of exactly that size is told apart from a longer one: nothing when the
// stream is longer. With all the input at hand the inflater is asked to finish: when
// the room suffices it then keeps no sliding window, which would cost a copy of the
// whole text.
std::optional<QString> InflateToText(const char* packed, qsizetype packedSize, qsizetype maxBytes)
{
    maxBytes &= ~qsizetype(1); // whole characters: the storage is counted in them
    const qsizetype limit = maxBytes + 2;
    thread_local TInflater inflater;
    z_stream* zs = inflater.Fresh();
    if (!zs)
        throw EZDecompressionError(QString::fromLatin1(zError(Z_MEM_ERROR)));
    // Text compresses several times over; start from a generous guess.
    qsizetype capacity = std::clamp<qsizetype>(packedSize * 8, 4096, limit);
    capacity &= ~qsizetype(1);
    QString text(capacity / 2, Qt::Uninitialized);
    zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed));
    zs->avail_in = 0;
    qsizetype inLeft = packedSize;
    qsizetype produced = 0;
    const char* error = nullptr;
    for (;;) {
        if (produced == capacity) {
            if (capacity == limit)
                break;
            capacity = std::min(capacity * 2, limit);
            text.resize(capacity / 2);
        }
        if (zs->avail_in == 0 && inLeft > 0) {
            zs->avail_in = uInt(std::min(inLeft, kMaxZlibChunk));
            inLeft -= qsizetype(zs->avail_in);
        }
        const qsizetype room = std::min(capacity - produced, kMaxZlibChunk);
        zs->next_out = reinterpret_cast<Bytef*>(text.data()) + produced;
        zs->avail_out = uInt(room);
        const int rc = inflate(zs, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        produced += room - qsizetype(zs->avail_out);
        if (rc == Z_STREAM_END)
            break;
        // Out of room: grow it and go on.
        if (rc == Z_OK || (rc == Z_BUF_ERROR && zs->avail_out == 0))
            continue;
        // A damaged stream, or one that ends before its end mark ("buffer error").
        error = zError(rc);
        break;
    }
    if (error)
        throw EZDecompressionError(QString::fromLatin1(error));
    if (produced > maxBytes)
        return std::nullopt;
    text.truncate(produced / 2);
    text.squeeze();
    if constexpr (!kLittleEndian)
        qFromLittleEndian<quint16>(text.utf16(), text.size(), text.data());
    return text;
}

QString InflateToText(const char* packed, qsizetype packedSize)
{
    std::optional<QString> text = InflateToText(packed, packedSize, MaxUnpackedStringBytes);
    if (!text)
        throw EZDecompressionError(QStringLiteral("Rozpakowany tekst jest zbyt duży."));
    return *std::move(text);
}

QString InflateToText(const QByteArray& packed)
{
    return InflateToText(packed.constData(), packed.size());
}

// The packed bytes of a text, as UnpackString reads them.
QByteArray PackedBytes(QStringView Packed, bool Hex)
{
    if (!Hex)
        return FromBase64(Packed.utf16(), Packed.size());
    const QByteArray digits = platform::EncodeCp1250(Packed);
    QByteArray bytes(digits.size() / 2, Qt::Uninitialized);
    if (HexToBin(digits, bytes.data(), bytes.size()) < bytes.size())
        throw platform::Exception(QStringLiteral("HexToBin Error"));
    return bytes;
}

} // namespace

QByteArray PackString(const QString& Text, bool Hex)
{
    // 1.
    if (Text.isEmpty())
        return QByteArray();
    // 2.
    const QByteArray packed = Deflate(Utf16LeBytes(Text));
    // 3.-4.
    return Hex ? packed.toHex().toUpper() : packed.toBase64();
}

QByteArray PackStringWithinRatio(const QString& Text, bool Hex)
{
    if (Text.isEmpty())
        return QByteArray();
    const QByteArray bytes = Utf16LeBytes(Text);
    QByteArray packed = Deflate(bytes);
    // Stored blocks hold the bytes as they are, a few bytes more: any reader inflates
    // them, and no budget refuses them for their ratio.
    if (bytes.size() > std::max(UnpackRatioFloorBytes, packed.size() * MaxUnpackRatio))
        packed = Deflate(bytes, Z_NO_COMPRESSION);
    return Hex ? packed.toHex().toUpper() : packed.toBase64();
}

QString UnpackString(const QByteArray& Packed, bool Hex)
{
    // 1.
    if (Packed.isEmpty())
        return QString();
    QByteArray bytes;
    if (Hex) {
        // 2.
        bytes.resize(Packed.size() / 2);
        if (HexToBin(Packed, bytes.data(), bytes.size()) < bytes.size())
            throw platform::Exception(QStringLiteral("HexToBin Error"));
    } else {
        // 3.
        bytes = FromBase64(Packed.constData(), Packed.size());
    }
    // 4.-5.
    return InflateToText(bytes);
}

QString UnpackString(QStringView Packed, bool Hex)
{
    if (Hex || Packed.isEmpty())
        return UnpackString(platform::EncodeCp1250(Packed), Hex);
    return InflateToText(FromBase64(Packed.utf16(), Packed.size()));
}

QString UnpackString(QStringView Packed, bool Hex, TUnpackBudget& Budget)
{
    if (Packed.isEmpty())
        return QString();
    const QByteArray bytes = PackedBytes(Packed, Hex);
    const qsizetype byRatio = std::max(UnpackRatioFloorBytes, bytes.size() * MaxUnpackRatio);
    const qsizetype allowed = std::min({MaxUnpackedStringBytes, std::max<qsizetype>(Budget.Left(), 0), byRatio});
    std::optional<QString> text = InflateToText(bytes.constData(), bytes.size(), allowed);
    if (!text) {
        if (allowed == MaxUnpackedStringBytes)
            throw EZDecompressionError(QStringLiteral("Rozpakowany tekst jest zbyt duży."));
        if (allowed == byRatio)
            throw EUnpackLimitError(
                QStringLiteral("Spakowana wartość rozpakowuje się do ponad %1-krotności swojego rozmiaru.")
                    .arg(MaxUnpackRatio));
        throw EUnpackLimitError(QStringLiteral("Spakowane dane pliku rozpakowują się do ponad %1 MB.")
                                    .arg(QString::number(double(Budget.Total()) / (1024 * 1024), 'g', 6)));
    }
    Budget.Take(text->size() * 2);
    return *std::move(text);
}

bool TryUnpackString(const QString& Text, QString& Result, bool Hex)
{
    try {
        Result = UnpackString(QStringView(Text), Hex);
        return true;
    } catch (const platform::Exception&) {
        Result.clear();
        return false;
    }
}

} // namespace core
