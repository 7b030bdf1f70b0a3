#include "print/output/png.h"

#include <QImage>
#include <cstdint>
#include <gtest/gtest.h>

// Our PNG writer read back by Qt's reader (libpng, which checks every chunk's CRC):
// the same pixels, alpha where the image has it, and the resolution. Noise that does
// not compress spreads over several IDAT chunks; rows repeat and edges are one pixel.
TEST(PngEncode, ReadsBackToTheSamePixels)
{
    const auto fill = [](QImage image, uint32_t seed) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const bool paper = (y / 5) % 3 == 0; // runs of equal rows
                image.setPixel(
                    x, y, paper ? 0xffffffffu : (seed >> 8) | (image.hasAlphaChannel() ? seed << 24 : 0xff000000u));
            }
        return image;
    };
    const struct
    {
        QImage image;
        const char* what;
    } cases[] = {
        {fill(QImage(1, 1, QImage::Format_RGB32), 1), "one pixel"},
        {fill(QImage(331, 1, QImage::Format_RGB32), 2), "one row"},
        {fill(QImage(1, 97, QImage::Format_RGB32), 3), "one column"},
        {fill(QImage(701, 613, QImage::Format_RGB32), 4), "several IDAT chunks"},
        {fill(QImage(57, 43, QImage::Format_ARGB32), 5), "alpha"},
        {fill(QImage(64, 32, QImage::Format_RGB888), 6), "another format"},
        {fill(QImage(97, 61, QImage::Format_Grayscale8), 7), "grey only"},
        {[&] {
             QImage almost = fill(QImage(97, 61, QImage::Format_Grayscale8), 7).convertToFormat(QImage::Format_RGB32);
             almost.setPixel(96, 60, qRgb(10, 10, 11)); // one pixel not grey, the last
             return almost;
         }(),
         "grey but for one pixel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = c.image;
        image.setDotsPerMeterX(5906);
        image.setDotsPerMeterY(3937);
        const QByteArray png = print::EncodePng(image);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        QImage back;
        ASSERT_TRUE(back.loadFromData(png, "PNG"));
        const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        EXPECT_EQ(back.convertToFormat(format), image.convertToFormat(format));
        EXPECT_EQ(back.hasAlphaChannel(), image.hasAlphaChannel());
        EXPECT_EQ(back.dotsPerMeterX(), 5906);
        EXPECT_EQ(back.dotsPerMeterY(), 3937);
    }
    EXPECT_GT(print::EncodePng(cases[3].image).count("IDAT"), 1);
    // The colour type in the header: grey for the grey image only.
    EXPECT_EQ(print::EncodePng(cases[6].image).at(25), 0);
    EXPECT_EQ(print::EncodePng(cases[7].image).at(25), 2);
    EXPECT_TRUE(print::EncodePng(QImage()).isEmpty());
}
