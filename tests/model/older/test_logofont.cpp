/*
 * Takes the logo font through one full cycle: registration, lookup in Qt's font database, drawing,
 * and removal. The steps build on each other, because the family lookup, the raw font and the
 * painted letter all need the registration to be still in force when they run.
 */
#include "model/older/attributes.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace model;

namespace {

TEST(LogoFont, ShipsWithTheProgramUnderItsFamilyName)
{
    ASSERT_TRUE(RegisterLogoFont());
    EXPECT_TRUE(RegisterLogoFont()); // once is enough; the second call only answers
    EXPECT_TRUE(QFontDatabase::families().contains(QString::fromLatin1(LogoFontFamily)));

    QFont font(QString::fromLatin1(LogoFontFamily));
    font.setPixelSize(40);
    // Qt may answer a missing family with a substitute font, so a valid raw font proves little by
    // itself. The family name and the four letters checked next show which font was really loaded.
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), QString::fromLatin1(LogoFontFamily));
    for (const QChar c : QStringLiteral("ZUVL"))
        EXPECT_TRUE(raw.supportsCharacter(c)) << c.toLatin1();

    // The mark draws ink.
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(QPoint(5, 45), QStringLiteral("L"));
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 100);

    UnregisterLogoFont();
    EXPECT_FALSE(QFontDatabase::families().contains(QString::fromLatin1(LogoFontFamily)));
}

} // namespace
