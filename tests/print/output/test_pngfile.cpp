#include "print/output/pngfile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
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

} // namespace

// Written and read back: the same pixels, alpha where the image has it, the
// resolution, and grey in the file only where every pixel is grey.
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
        int colourType; // 0 grey, 2 RGB, 6 RGBA
    } cases[] = {
        {Filled(QImage(1, 1, QImage::Format_RGB32), 1), "one pixel of paper", 0},
        {Filled(QImage(331, 1, QImage::Format_RGB32), 2), "one row of paper", 0},
        {Filled(QImage(1, 97, QImage::Format_RGB32), 3), "one column", 2},
        {Filled(QImage(57, 43, QImage::Format_ARGB32), 5), "alpha", 6},
        {Filled(QImage(64, 32, QImage::Format_RGB888), 6), "another format", 2},
        {Filled(QImage(97, 61, QImage::Format_Grayscale8), 7), "grey only", 0},
        {Filled(QImage(97, 61, QImage::Format_Grayscale8), 7).convertToFormat(QImage::Format_RGB32), "grey in RGB", 0},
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
