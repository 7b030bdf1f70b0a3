/*
 * Checks how a scaler turns logical units into device pixels and back. With a paint device the
 * ratio is a percentage combined with the device's dpi; with a null device it is a plain factor.
 * The cases cover points, rectangles and sizes, then the rounding of ratio arguments and the
 * moment a changed precision takes hold.
 */
#include "render/canvas/scaler.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace render;

namespace {

// Qt stores resolution in whole dots per metre, so 600 dpi becomes 23622 and 96 dpi becomes 3780.
QImage DeviceAt(int dpi)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

TEST(Scaler, ConvertsLogicalUnitsForTheDevice)
{
    const QImage printer = DeviceAt(600);
    const TVKD2Scaler scaler(100, 100, &printer);
    // A unit is 0.01 mm here: 2540 units make one inch, hence 600 pixels at 100 percent.
    EXPECT_EQ(scaler.LogToPix(TPoint{2540, 1270}), (TPoint{600, 300}));
    EXPECT_EQ(scaler.PixToLog(TPoint{600, 300}), (TPoint{2540, 1270}));
    EXPECT_EQ(scaler.LogToPix(TRect{0, 0, 2540, 254}), (TRect{0, 0, 600, 60}));
    EXPECT_EQ(scaler.PixtoLog(TRect{0, 0, 600, 60}), (TRect{0, 0, 2540, 254}));
    EXPECT_EQ(scaler.LogToPix(TSize{254, 2540}), (TSize{60, 600}));

    const QImage screen = DeviceAt(96);
    const TVKD2Scaler half(50, 50, &screen);
    EXPECT_EQ(half.LogToPix(TPoint{2540, 0}).X, 48);
    const TPointF exact = half.LogToPixF(TPoint{100, 0});
    EXPECT_NEAR(exact.X, 100 * 4800.0 / 254000.0, 1e-6);
}

TEST(Scaler, PlainRatioWithoutDevice)
{
    TVKD2Scaler scaler(1.5f, 1.5f, static_cast<const QPaintDevice*>(nullptr));
    EXPECT_EQ(scaler.LogToPix(TPoint{100, 100}), (TPoint{150, 150}));
    EXPECT_EQ(scaler.LogToPix(TPoint{1, -1}), (TPoint{2, -2})); // 1.5 rounds away from zero
    EXPECT_TRUE(scaler.Isproportional());
    const TPoint points[] = {{2, 4}, {-2, 0}};
    EXPECT_EQ(scaler.MulDivPoints(points), (TPoints{{3, 6}, {-3, 0}}));
    // Dividing rounds to nearest: 4 / 1.5 = 2.67 gives 3, and -2 / 1.5 = -1.33 gives -1.
    EXPECT_EQ(scaler.PixToLog(std::span<const TPoint>(points)), (TPoints{{1, 3}, {-1, 0}}));

    scaler.Update(1.0, 2.0, static_cast<const QPaintDevice*>(nullptr));
    EXPECT_FALSE(scaler.Isproportional());
    EXPECT_EQ(scaler.LogToPix(TSize{10, 10}), (TSize{10, 20}));
}

TEST(Scaler, ArgumentsRoundHalfToEvenAndZeroDenominatorsBecomeTheNumerator)
{
    TVKD2Scaler scaler(1, 1, static_cast<const QPaintDevice*>(nullptr));
    scaler.SetArgs(2.5L, 0.4L, 3.5L, 1.5L);
    platform::Extended nx, dx, ny, dy;
    scaler.GetArgs(nx, dx, ny, dy);
    EXPECT_EQ(nx, 2); // 2.5 to even
    EXPECT_EQ(dx, 2); // 0.4 rounds to 0, replaced by the numerator
    EXPECT_EQ(ny, 4);
    EXPECT_EQ(dy, 2);
}

TEST(Scaler, PrecisionTakesEffectAtTheNextUpdate)
{
    const QImage printer = DeviceAt(600);
    TVKD2Scaler scaler(100, 100, &printer);
    scaler.SetPrecisionMM(100); // 0.1 mm units
    // Still 0.01 mm units: 2.54 mm is 60 pixels. After Update the same 254 units are a whole inch.
    EXPECT_EQ(scaler.LogToPix(TPoint{254, 0}).X, 60);
    scaler.Update(100, 100, &printer);
    EXPECT_EQ(scaler.LogToPix(TPoint{254, 0}).X, 600);
}

} // namespace
