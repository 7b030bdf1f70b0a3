#include "render/geometry/geometry.h"

#include <gtest/gtest.h>

using namespace render;

namespace {

struct RotateCase
{
    TPoints in;
    TPoint centre;
    int32_t angle;
    TPoints out;
};

TEST(PointGeometry, RotatesAboutTheCentreWithTruncation)
{
    const RotateCase cases[] = {
        {{{1, 0}}, {0, 0}, 900, {{0, -1}}}, // counter-clockwise on screen
        {{{10, 0}}, {0, 0}, 1800, {{-10, 0}}},
        {{{10, 0}}, {0, 0}, 2700, {{0, 10}}},
        {{{110, 100}}, {100, 100}, 900, {{100, 90}}}, // about a centre
        {{{5, 7}, {-3, 2}}, {0, 0}, 0, {{5, 7}, {-3, 2}}}, // 0 leaves them alone
        {{{100, 0}}, {0, 0}, 450, {{70, -70}}}, // 70.71 truncated toward zero
        {{{-100, 0}}, {0, 0}, 450, {{-70, 70}}},
        {{{1000, 2000}, {-700, 300}}, {0, 0}, 3600, {{1000, 2000}, {-700, 300}}},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(c.angle);
        TPoints points = c.in;
        RotatePoints(points, c.centre, c.angle);
        for (size_t i = 0; i < points.size(); ++i) {
            // A full turn may lose a unit to truncation, nothing more.
            EXPECT_LE(std::abs(points[i].X - c.out[i].X), c.angle == 3600 ? 1 : 0);
            EXPECT_LE(std::abs(points[i].Y - c.out[i].Y), c.angle == 3600 ? 1 : 0);
        }
    }
    TPoint one{1, 0};
    RotatePoint(one, {0, 0}, 900);
    EXPECT_EQ(one, (TPoint{0, -1}));
}

TEST(PointGeometry, OffsetsBoundsAndCorners)
{
    TPoints points{{3, 4}, {-2, 9}, {7, -1}};
    OffsetPoints(points, {10, 20});
    EXPECT_EQ(points, (TPoints{{13, 24}, {8, 29}, {17, 19}}));

    EXPECT_EQ(PointsBoundsRect(points), (TRect{8, 19, 17, 29}));
    EXPECT_EQ(PointsBoundsRect({}), (TRect{0, 0, 0, 0}));
    const TPoint single[] = {{5, 6}};
    EXPECT_EQ(PointsBoundsRect(single), (TRect{5, 6, 5, 6}));

    TPoints corners;
    RectToPoints({0, 0, 10, 5}, true, corners);
    EXPECT_EQ(corners, (TPoints{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}));
    RectToPoints({0, 0, 10, 5}, false, corners);
    EXPECT_EQ(corners.size(), 4u);

    TPoint centre;
    PointsCenter(TPoints{{0, 0}, {11, 7}}, centre);
    EXPECT_EQ(centre, (TPoint{5, 3}));
    PointsCenter(TPoints{{-11, -7}, {0, 0}}, centre);
    EXPECT_EQ(centre, (TPoint{-6, -4})); // -11 + 11 div 2
    EXPECT_EQ(ScaleXY(1.5, 2).scaleY, 2.0);
    EXPECT_EQ(MakeSize(3, 4), (TSize{3, 4}));
}

TEST(PointGeometry, DirectionAngles)
{
    struct Case
    {
        TPoint to;
        int32_t angle;
    } const cases[] = {
        {{10, 0}, 0},      {{0, -10}, 900},    {{-10, 0}, 1800},  {{0, 10}, 2700}, {{10, 10}, 3150},
        {{10, -10}, 450},  {{-10, -10}, 1350}, {{-10, 10}, 2250}, {{0, 0}, -1},    {{1000, -1}, 1},
        {{1000, 1}, 3599}, {{100000, 1}, 0}, // a hair below the axis rounds onto it, not to 3600
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.X << "," << c.to.Y);
        EXPECT_EQ(PointsAngle({0, 0}, c.to), c.angle);
    }
}

TEST(PointGeometry, PointInPolygonByTheEvenOddRule)
{
    const TPoints square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case
    {
        TPoint p;
        bool inside;
    } const cases[] = {
        {{0, 5}, true}, {{5, 0}, true},   {{10, 5}, false}, {{5, 10}, false},
        {{5, 5}, true}, {{-1, 5}, false}, {{11, 5}, false}, {{5, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        EXPECT_EQ(PointInPolygon(c.p, square), c.inside);
    }
    EXPECT_FALSE(PointInPolygon({0, 0}, {}));

    // A bow tie: the crossing edges count once each, so the middle of each wing is
    // inside and the points above and below the crossing are not.
    const TPoints bowTie{{0, 0}, {20, 20}, {20, 0}, {0, 20}};
    EXPECT_TRUE(PointInPolygon({3, 10}, bowTie));
    EXPECT_TRUE(PointInPolygon({17, 10}, bowTie));
    EXPECT_FALSE(PointInPolygon({10, 3}, bowTie));
    EXPECT_FALSE(PointInPolygon({10, 17}, bowTie));

    // The crossing uses MulDiv's rounding: on the slanted edge of this triangle the
    // exact crossing is x = 2.5, which MulDiv puts at 2 (half away from zero from the
    // far end), so x = 2 is already outside and x = 1 inside.
    const TPoints triangle{{0, 0}, {5, 10}, {0, 10}};
    EXPECT_TRUE(PointInPolygon({1, 5}, triangle));
    EXPECT_FALSE(PointInPolygon({2, 5}, triangle));
    EXPECT_FALSE(PointInPolygon({3, 5}, triangle));
}

} // namespace
