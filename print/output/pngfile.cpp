#include "print/output/pngfile.h"

#include "print/output/wholefile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace print {

namespace {

// The grey picture of an opaque 32-bit image whose every pixel is grey, in one pass
// that stops at the first pixel that is not; null otherwise. A page is grey nearly
// always, and Qt's general conversion (through colour spaces) took as long as drawing it.
QImage GreyCopy(const QImage& AImage)
{
    if (AImage.format() != QImage::Format_RGB32)
        return {};
    QImage grey(AImage.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    const int width = AImage.width();
    for (int y = 0; y < AImage.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(AImage.constScanLine(y));
        uchar* to = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = from[x];
            const int g = qGreen(pixel);
            if (qRed(pixel) != g || qBlue(pixel) != g)
                return {};
            to[x] = uchar(g);
        }
    }
    grey.setDotsPerMeterX(AImage.dotsPerMeterX());
    grey.setDotsPerMeterY(AImage.dotsPerMeterY());
    return grey;
}

} // namespace

bool SavePng(const QImage& AImage, const QString& AFileName, QString& AError)
{
    QByteArray bytes;
    if (!AImage.isNull()) {
        QImage written = GreyCopy(AImage);
        if (written.isNull()) {
            const bool grey = AImage.format() != QImage::Format_RGB32 && !AImage.hasAlphaChannel() && AImage.allGray();
            written = grey ? AImage.convertToFormat(QImage::Format_Grayscale8) : AImage;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(written))
            bytes.clear();
    }
    if (bytes.isEmpty()) {
        AError = QStringLiteral("Nie można zapisać obrazu %1").arg(AFileName);
        return false;
    }
    return SaveWholeFile(AFileName, bytes, AError);
}

} // namespace print
