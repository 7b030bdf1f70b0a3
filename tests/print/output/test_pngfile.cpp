#include "print/output/pngfile.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

QImage Filled(QImage image, uint32_t seed)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const bool paper = (y / 5) % 3 == 0; // runs of equal rows
            image.setPixel(x, y,
                           paper ? 0xffffffffu : (seed >> 8) | (image.hasAlphaChannel() ? seed << 24 : 0xff000000u));
        }
    return image;
}

// The colour type byte of the PNG header.
int ColourType(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? int(uint8_t(f.read(26).at(25))) : -1;
}

// A PNG file taken apart: its header's fields, its palette and its pixel data as
// compressed and as inflated (each row behind its filter byte).
struct TPngParts
{
    int width = 0, height = 0, bitDepth = 0, colourType = -1;
    QByteArray palette, compressed, rows;
};

TPngParts PngParts(const QString& file)
{
    TPngParts parts;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return parts;
    const QByteArray bytes = f.readAll();
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(bytes.constData() + at));
        const QByteArray type = bytes.mid(at + 4, 4), data = bytes.mid(at + 8, length);
        if (type == "IHDR" && data.size() == 13) {
            parts.width = int(qFromBigEndian<quint32>(data.constData()));
            parts.height = int(qFromBigEndian<quint32>(data.constData() + 4));
            parts.bitDepth = uint8_t(data.at(8));
            parts.colourType = uint8_t(data.at(9));
        } else if (type == "PLTE") {
            parts.palette = data;
        } else if (type == "IDAT") {
            parts.compressed += data;
        }
        at += 12 + length;
    }
    // qUncompress wants the inflated size in front of the zlib stream.
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(parts.height * (parts.width + 1)), sized.data());
    parts.rows = qUncompress(sized + parts.compressed);
    return parts;
}

} // namespace

// Written and read back: the same pixels, alpha where the image has it, the
// resolution, and greys in the file only where every pixel is grey.
TEST(PngFile, ReadsBackToTheSamePixels)
{
    const auto almostGrey = [] {
        QImage almost = Filled(QImage(97, 61, QImage::Format_Grayscale8), 7).convertToFormat(QImage::Format_RGB32);
        almost.setPixel(96, 60, qRgb(10, 10, 11)); // one pixel not grey, the last
        return almost;
    };
    const auto greyButFirst = [] {
        QImage almost = Filled(QImage(97, 61, QImage::Format_Grayscale8), 7).convertToFormat(QImage::Format_RGB32);
        almost.setPixel(0, 0, qRgb(200, 201, 200));
        return almost;
    };
    const struct
    {
        QImage image;
        const char* what;
        int colourType; // 2 RGB, 3 indices into a table of greys, 6 RGBA
    } cases[] = {
        {Filled(QImage(1, 1, QImage::Format_RGB32), 1), "one pixel of paper", 3},
        {Filled(QImage(331, 1, QImage::Format_RGB32), 2), "one row of paper", 3},
        {Filled(QImage(1, 97, QImage::Format_RGB32), 3), "one column", 2},
        {Filled(QImage(57, 43, QImage::Format_ARGB32), 5), "alpha", 6},
        {Filled(QImage(64, 32, QImage::Format_RGB888), 6), "another format", 2},
        {Filled(QImage(97, 61, QImage::Format_Grayscale8), 7), "grey only", 3},
        {Filled(QImage(97, 61, QImage::Format_Grayscale8), 7).convertToFormat(QImage::Format_RGB32), "grey in RGB", 3},
        {Filled(QImage(97, 61, QImage::Format_Grayscale8), 7).convertToFormat(QImage::Format_RGB888), "grey in 24 bits",
         3},
        {almostGrey(), "grey but for one pixel", 2},
        {greyButFirst(), "grey but for the first pixel", 2},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = c.image;
        image.setDotsPerMeterX(5906);
        image.setDotsPerMeterY(3937);
        const QString file = dir.filePath(QString::fromUtf8(c.what) + QStringLiteral(".png"));
        QString error;
        ASSERT_TRUE(print::SavePng(image, file, error)) << error.toStdString();
        EXPECT_EQ(ColourType(file), c.colourType);
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), "png");
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull());
        const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        EXPECT_EQ(back.convertToFormat(format), image.convertToFormat(format));
        EXPECT_EQ(back.hasAlphaChannel(), image.hasAlphaChannel());
        EXPECT_EQ(back.dotsPerMeterX(), 5906);
        EXPECT_EQ(back.dotsPerMeterY(), 3937);
    }
}

// A page as drawn (antialiased text and lines in every grey on paper): in the file
// 8-bit indices into a table of greys, every row unfiltered and deflated at zlib's
// default level, as other programs write a grey page; read back, the same grey pixels.
TEST(PngFile, WritesAGreyPageAsUnfilteredRowsOfGreys)
{
    QImage page(600, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int g = 0; g < 256; ++g) // every grey, in a band of columns
            painter.fillRect(g * 2, 0, 2, 40, QColor(g, g, g));
        painter.setPen(QPen(Qt::black, 1.3));
        for (int i = 0; i < 20; ++i)
            painter.drawLine(QPointF(10 + i * 29.3, 60), QPointF(30 + i * 27.1, 290));
        painter.drawEllipse(QRectF(320.5, 80.25, 200, 150));
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(17);
        font.setStyleStrategy(QFont::NoSubpixelAntialias); // grey edges, whatever the platform
        painter.setFont(font);
        painter.setPen(QColor(40, 40, 40));
        painter.drawText(QRectF(20, 120, 560, 160), QStringLiteral("Zeznanie roczne, zażółć gęślą jaźń 12 345,67 zł"));
    }
    ASSERT_TRUE(page.allGray());
    page.setDotsPerMeterX(5906);
    page.setDotsPerMeterY(5906);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("strona.png"));
    QString error;
    ASSERT_TRUE(print::SavePng(page, file, error)) << error.toStdString();

    const TPngParts parts = PngParts(file);
    EXPECT_EQ(parts.width, page.width());
    EXPECT_EQ(parts.height, page.height());
    EXPECT_EQ(parts.bitDepth, 8);
    EXPECT_EQ(parts.colourType, 3);
    ASSERT_EQ(parts.palette.size(), 3 * 256);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts.palette.at(3 * i), parts.palette.at(3 * i + 1));
        EXPECT_EQ(parts.palette.at(3 * i), parts.palette.at(3 * i + 2));
    }
    ASSERT_GE(parts.compressed.size(), 2);
    EXPECT_EQ(uint8_t(parts.compressed.at(1)) >> 6, 2) << "zlib's default level";
    ASSERT_EQ(parts.rows.size(), qsizetype(page.height()) * (page.width() + 1));
    int filtered = 0;
    for (int y = 0; y < page.height(); ++y)
        filtered += parts.rows.at(qsizetype(y) * (page.width() + 1)) != 0 ? 1 : 0;
    EXPECT_EQ(filtered, 0);

    const QImage back(file);
    ASSERT_EQ(back.size(), page.size());
    int different = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            different += back.pixel(x, y) != page.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(different, 0);
    EXPECT_EQ(back.dotsPerMeterX(), 5906);
}

// A null image, or a folder that is not there: a message naming the file, and the
// file that was there stays as it was.
TEST(PngFile, FailureLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("strona.png"));
    QString error;
    ASSERT_TRUE(print::SavePng(Filled(QImage(8, 8, QImage::Format_RGB32), 1), file, error));
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    before.close();

    EXPECT_FALSE(print::SavePng(QImage(), file, error));
    EXPECT_EQ(error, QStringLiteral("Nie można zapisać obrazu ") + file);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), kept);

    const QString nowhere = dir.filePath(QStringLiteral("brak/strona.png"));
    error.clear();
    EXPECT_FALSE(print::SavePng(Filled(QImage(8, 8, QImage::Format_RGB32), 1), nowhere, error));
    EXPECT_TRUE(error.contains(nowhere)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("strona.png")}));
}
