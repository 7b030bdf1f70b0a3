#pragma once
// Page images as PNG files.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace print {

// The image as the bytes of a PNG file: 8 bits a channel, RGB (RGBA for an image with
// an alpha channel, grey for an opaque image whose every pixel is grey), its
// resolution kept. Made for speed rather than size: each row is filtered against the
// one above and compressed at zlib's fastest level, which suits pages that are mostly
// paper. Empty for a null image.
QByteArray EncodePng(const QImage& AImage);
// The image as a PNG file, written whole (SaveWholeFile). False with the reason in
// AError.
bool SavePng(const QImage& AImage, const QString& AFileName, QString& AError);

} // namespace print
