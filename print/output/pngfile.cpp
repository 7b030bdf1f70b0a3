#include "print/output/pngfile.h"

#include "print/output/wholefile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>

namespace print {

namespace {

// A grey picture is written as 8-bit indices into a table of its 256 greys, the index
// being the amount of ink (255 - grey), rather than as 8-bit grey: the same pixels and
// bytes, but libpng leaves palette rows unfiltered where for grey it tries every filter
// on every row, which took a third of the time of writing a page. The table must not
// be the identity (index i, grey i): Qt writes such an image as grey.
constexpr int kGreys = 256;

QImage InkImage(const QSize& ASize)
{
    QImage ink(ASize, QImage::Format_Indexed8);
    if (ink.isNull())
        return {};
    QList<QRgb> table(kGreys);
    for (int i = 0; i < kGreys; ++i)
        table[i] = qRgb(255 - i, 255 - i, 255 - i);
    ink.setColorTable(table);
    return ink;
}

// The grey picture of an opaque 32-bit image whose every pixel is grey, in one pass
// that stops at the first pixel that is not; null otherwise. A page is grey nearly
// always, and Qt's general conversion (through colour spaces) took as long as drawing it.
QImage InkFromRgb32(const QImage& AImage)
{
    QImage ink = InkImage(AImage.size());
    if (ink.isNull())
        return {};
    const int width = AImage.width();
    for (int y = 0; y < AImage.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(AImage.constScanLine(y));
        uchar* to = ink.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = from[x];
            const int g = qGreen(pixel);
            if (qRed(pixel) != g || qBlue(pixel) != g)
                return {};
            to[x] = uchar(255 - g);
        }
    }
    return ink;
}

// The same for an image of any other format that is opaque and grey.
QImage InkFromOther(const QImage& AImage)
{
    if (AImage.hasAlphaChannel() || !AImage.allGray())
        return {};
    const QImage grey = AImage.convertToFormat(QImage::Format_Grayscale8);
    QImage ink = InkImage(AImage.size());
    if (grey.isNull() || ink.isNull())
        return {};
    const int width = AImage.width();
    for (int y = 0; y < AImage.height(); ++y) {
        const uchar* from = grey.constScanLine(y);
        uchar* to = ink.scanLine(y);
        for (int x = 0; x < width; ++x)
            to[x] = uchar(255 - from[x]);
    }
    return ink;
}

// What is written: the grey picture where the image is grey, the image itself otherwise.
QImage Written(const QImage& AImage)
{
    QImage ink = AImage.format() == QImage::Format_RGB32 ? InkFromRgb32(AImage) : InkFromOther(AImage);
    if (ink.isNull())
        return AImage;
    ink.setDotsPerMeterX(AImage.dotsPerMeterX());
    ink.setDotsPerMeterY(AImage.dotsPerMeterY());
    return ink;
}

} // namespace

bool SavePng(const QImage& AImage, const QString& AFileName, QString& AError)
{
    QByteArray bytes;
    if (!AImage.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Qt's writer at its default: zlib's default level.
        QImageWriter writer(&buffer, "png");
        if (!writer.write(Written(AImage)))
            bytes.clear();
    }
    if (bytes.isEmpty()) {
        AError = QStringLiteral("Nie można zapisać obrazu %1").arg(AFileName);
        return false;
    }
    return SaveWholeFile(AFileName, bytes, AError);
}

} // namespace print
