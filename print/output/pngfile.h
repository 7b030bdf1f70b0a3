#pragma once
// Page images as PNG files.
#include <QString>

class QImage;

namespace print {

// Writes the image as a PNG file through Qt's image writer at zlib's default level,
// whole (SaveWholeFile): an opaque image whose every pixel is grey (a page of black text
// and grey lines, a third of the bytes to compress) as 8-bit indices into a table of
// greys, with unfiltered rows; otherwise RGB, or RGBA for an image with an alpha
// channel; its resolution kept. False with the reason in AError, the file as it was.
bool SavePng(const QImage& AImage, const QString& AFileName, QString& AError);

} // namespace print
