#include "print/output/png.h"

#include "print/output/wholefile.h"

#include <cstdint>
#include <vector>
#include <zlib.h>

namespace print {

namespace {

void AppendUInt32(QByteArray& AOut, uint32_t AValue)
{
    const char bytes[4] = {char(AValue >> 24), char(AValue >> 16), char(AValue >> 8), char(AValue)};
    AOut.append(bytes, 4);
}

// A chunk: length, type, data and the CRC of type and data.
void AppendChunk(QByteArray& AOut, const char* AType, const char* AData, size_t ASize)
{
    AppendUInt32(AOut, uint32_t(ASize));
    const qsizetype start = AOut.size();
    AOut.append(AType, 4);
    AOut.append(AData, qsizetype(ASize));
    AppendUInt32(AOut, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(AOut.constData() + start), uInt(ASize + 4))));
}

} // namespace

QByteArray EncodePng(const QImage& AImage)
{
    if (AImage.isNull())
        return {};
    const bool alpha = AImage.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage image = AImage.format() == format ? AImage : AImage.convertToFormat(format);
    const int width = image.width();
    const int height = image.height();
    // A page of black text and grey lines is written as grey: a third of the bytes to
    // compress, for the same pixels.
    bool grey = !alpha;
    for (int y = 0; grey && y < height; ++y) {
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qRed(pixels[x]) != qGreen(pixels[x]) || qRed(pixels[x]) != qBlue(pixels[x])) {
                grey = false;
                break;
            }
    }
    const size_t channels = alpha ? 4 : grey ? 1 : 3;
    const size_t rowBytes = size_t(width) * channels;

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    char header[13];
    const uint32_t size[2] = {uint32_t(width), uint32_t(height)};
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            header[i * 4 + b] = char(size[i] >> (24 - 8 * b));
    header[8] = 8; // bits a channel
    header[9] = alpha ? 6 : grey ? 0 : 2; // RGBA, grey or RGB
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filtering, no interlace
    AppendChunk(out, "IHDR", header, sizeof header);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        char phys[9];
        const uint32_t dpm[2] = {uint32_t(image.dotsPerMeterX()), uint32_t(image.dotsPerMeterY())};
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 4; ++b)
                phys[i * 4 + b] = char(dpm[i] >> (24 - 8 * b));
        phys[8] = 1; // per metre
        AppendChunk(out, "pHYs", phys, sizeof phys);
    }

    z_stream z{};
    // The fastest level: on a page of paper and text it takes a fifth of the time of
    // the default level for a file some 1.5 times as large.
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::vector<unsigned char> previous(rowBytes, 0), current(rowBytes), filtered(rowBytes + 1);
    std::vector<char> buffer(256 * 1024);
    filtered[0] = 2; // "up": each byte less the byte above it
    // Compressed data leaves in whole buffers, one IDAT chunk each, and what is left
    // at the end.
    const auto compress = [&](int AFlush) {
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, AFlush);
            if (const size_t made = buffer.size() - z.avail_out; made > 0)
                AppendChunk(out, "IDAT", buffer.data(), made);
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < height; ++y) {
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        unsigned char* to = current.data();
        if (grey) {
            for (int x = 0; x < width; ++x)
                *to++ = static_cast<unsigned char>(qBlue(pixels[x]));
        } else {
            for (int x = 0; x < width; ++x) {
                const QRgb p = pixels[x];
                *to++ = static_cast<unsigned char>(qRed(p));
                *to++ = static_cast<unsigned char>(qGreen(p));
                *to++ = static_cast<unsigned char>(qBlue(p));
                if (alpha)
                    *to++ = static_cast<unsigned char>(qAlpha(p));
            }
        }
        for (size_t i = 0; i < rowBytes; ++i)
            filtered[i + 1] = static_cast<unsigned char>(current[i] - previous[i]);
        std::swap(previous, current);
        z.next_in = filtered.data();
        z.avail_in = uInt(filtered.size());
        compress(Z_NO_FLUSH);
    }
    compress(Z_FINISH);
    deflateEnd(&z);
    AppendChunk(out, "IEND", nullptr, 0);
    return out;
}

bool SavePng(const QImage& AImage, const QString& AFileName, QString& AError)
{
    const QByteArray bytes = EncodePng(AImage);
    if (bytes.isEmpty()) {
        AError = QStringLiteral("Nie można zapisać obrazu %1").arg(AFileName);
        return false;
    }
    return SaveWholeFile(AFileName, bytes, AError);
}

} // namespace print
