#include "print/output/pngfile.h"

#include "print/output/wholefile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace print {

bool SavePng(const QImage& AImage, const QString& AFileName, QString& AError)
{
    QByteArray bytes;
    if (!AImage.isNull()) {
        const bool grey = !AImage.hasAlphaChannel() && AImage.allGray();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(grey ? AImage.convertToFormat(QImage::Format_Grayscale8) : AImage))
            bytes.clear();
    }
    if (bytes.isEmpty()) {
        AError = QStringLiteral("Nie można zapisać obrazu %1").arg(AFileName);
        return false;
    }
    return SaveWholeFile(AFileName, bytes, AError);
}

} // namespace print
