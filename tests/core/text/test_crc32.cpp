/*
 * Checks a CRC-32 register that starts at all ones and is left without the usual final inversion.
 * Streams and string lists feed the same running register, so data may arrive in pieces and from
 * mixed sources until Clear starts it afresh. Results are compared with fixed values and with a
 * slow bitwise reference that can continue from an earlier register.
 */
#include "core/text/crc32.h"

#include "platform/runtime/stringlist.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace core;

namespace {

// The register update spelled out bit by bit, independent of zlib's tables.
uint32_t ReferenceRegister(const QByteArray& bytes, uint32_t reg = 0xFFFFFFFFu)
{
    for (char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper 24 bits.
        reg ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg >> 1) ^ ((reg & 1) ? 0xEDB88320u : 0);
    }
    return reg;
}

// A stream that is not a memory buffer and hands out its data in small pieces.
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly); }
    // QIODevice tracks pos() only for random-access devices; readData relies on it to find the
    // next piece.
    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // At most 1000 bytes go out per call, so 70000 bytes take at least 70 calls; at the end n
        // is 0.
        const qint64 n = std::min<qint64>({max, 1000, data_.size() - pos()});
        std::memcpy(out, data_.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
};

void AddBytes(TCRC32& crc, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    crc.SetStream(&buffer);
    EXPECT_TRUE(buffer.atEnd());
}

TEST(CRC32Test, StartsAtAllOnesWithoutFinalInversion)
{
    TCRC32 crc;
    EXPECT_EQ(crc.CRC(), 0xFFFFFFFFu);
    AddBytes(crc, QByteArray());
    crc.SetStream(nullptr);
    crc.SetLines(nullptr);
    EXPECT_EQ(crc.CRC(), 0xFFFFFFFFu);
    AddBytes(crc, "abc");
    // This is the bitwise complement of the standard CRC-32 of "abc", 0x352441C2.
    EXPECT_EQ(crc.CRC(), 0xCADBBE3Du);
    crc.Clear();
    EXPECT_EQ(crc.CRC(), 0xFFFFFFFFu);
}

TEST(CRC32Test, SuccessiveWritesContinueTheRegister)
{
    TCRC32 crc;
    AddBytes(crc, "ab");
    AddBytes(crc, "c");
    EXPECT_EQ(crc.CRC(), 0xCADBBE3Du);

    QByteArray big(100000, Qt::Uninitialized);
    // The i / 251 term shifts the pattern slowly, so the data is not a plain 256-byte cycle.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);
    TCRC32 whole;
    AddBytes(whole, big);
    EXPECT_EQ(whole.CRC(), ReferenceRegister(big));
    TCRC32 parts;
    AddBytes(parts, big.left(33333));
    AddBytes(parts, big.mid(33333));
    EXPECT_EQ(parts.CRC(), whole.CRC());
}

TEST(CRC32Test, ReadsStreamsFromTheirCurrentPosition)
{
    const QByteArray data = "xyzabc";
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Skips "xyz", so only "abc" may reach the register.
    buffer.seek(3);
    TCRC32 crc;
    crc.SetStream(&buffer);
    EXPECT_EQ(crc.CRC(), 0xCADBBE3Du);
    EXPECT_EQ(buffer.pos(), 6);

    // Any other device is read block by block, to its end.
    QByteArray big(70000, 'q');
    big[12345] = 'Q';
    TrickleDevice device(big);
    TCRC32 fromDevice;
    fromDevice.SetStream(&device);
    EXPECT_EQ(fromDevice.CRC(), ReferenceRegister(big));
    EXPECT_TRUE(device.atEnd());
}

TEST(CRC32Test, AddsStringListsAsUtf16Text)
{
    platform::TStringList lines;
    lines.Add(u"ab"_qs);
    lines.Add(u"cd"_qs);
    TCRC32 crc;
    crc.SetLines(&lines);
    EXPECT_EQ(crc.CRC(), 0xA5D7A85Cu);
    // Each line counts as little-endian UTF-16 followed by CR LF, 8 bytes here. The length 16 must
    // be given because the literal contains zero bytes.
    EXPECT_EQ(crc.CRC(), ReferenceRegister(QByteArray("a\0b\0\r\0\n\0c\0d\0\r\0\n\0", 16)));

    platform::TStringList polish;
    // Letters such as U+017C have a non-zero high byte, which the ASCII lines above do not
    // exercise.
    polish.Add(u"Zażółć"_qs);
    TCRC32 second;
    second.SetLines(&polish);
    EXPECT_EQ(second.CRC(), 0xC0E66BE9u);

    // Lists and streams chain on one register.
    TCRC32 chained;
    AddBytes(chained, "ab");
    chained.SetLines(&lines);
    EXPECT_EQ(chained.CRC(),
              ReferenceRegister(QByteArray("a\0b\0\r\0\n\0c\0d\0\r\0\n\0", 16), ReferenceRegister("ab")));
}

} // namespace
