#include "render/geometry/rotation.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using core::TPoint;
using render::RotateAbout;

namespace {

struct RotationCase
{
    TPoint point;
    TPoint centre;
    int32_t angle;
    TPoint expected;
};

TEST(Rotation, TurnsPointsByTenthsOfADegreeAndTruncatesTowardZero)
{
    const RotationCase cases[] = {
        // Quarter, half and three-quarter turns, counter-clockwise with y pointing down.
        {{1, 0}, {0, 0}, 900, {0, -1}},
        {{0, 1}, {0, 0}, 900, {1, 0}},
        {{1, 0}, {0, 0}, 1800, {-1, 0}},
        {{1, 0}, {0, 0}, 2700, {0, 1}},
        {{1, 0}, {0, 0}, -900, {0, 1}},
        {{1, 0}, {0, 0}, 4500, {0, -1}},
        // Angles whose results lie well between integers: truncation, not rounding,
        // and toward zero on both sides of the axis.
        {{1001, 0}, {0, 0}, 300, {866, -500}},
        {{-1001, 0}, {0, 0}, 300, {-866, 500}},
        {{1000, 0}, {0, 0}, 450, {707, -707}},
        {{0, 1000}, {0, 0}, 450, {707, 707}},
        // In extended precision the cosine of a quarter turn is a hair below zero, the
        // sine of a half turn a hair above it and the sine of 30 degrees a hair above
        // one half, so a result that should land on an integer can fall just short and
        // truncate to the one below. Both models draw exactly this.
        {{110, 20}, {10, 20}, 900, {9, -80}},
        {{250, -40}, {50, 60}, 1800, {-150, 159}},
        {{2000, 1000}, {1000, 1000}, 300, {1866, 499}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.point.X << ", " << c.point.Y << ") about (" << c.centre.X << ", "
                                        << c.centre.Y << ") by " << c.angle);
        TPoint p = c.point;
        RotateAbout({&p, 1}, c.centre, c.angle);
        EXPECT_EQ(p.X, c.expected.X);
        EXPECT_EQ(p.Y, c.expected.Y);
    }
}

TEST(Rotation, ZeroAngleAndFullCircleLeaveEveryPointExactly)
{
    const std::vector<TPoint> original = {{0, 0}, {1, -1}, {-12345, 67890}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
    for (int32_t angle : {0, 3600}) {
        SCOPED_TRACE(angle);
        std::vector<TPoint> points = original;
        RotateAbout(points, {INT_MIN, INT_MAX}, angle);
        EXPECT_EQ(points, original);
    }
}

TEST(Rotation, TurnsEveryPointOfTheArrayAboutTheSameCentre)
{
    std::vector<TPoint> square = {{10, 10}, {20, 10}, {20, 30}, {10, 30}};
    RotateAbout(square, {10, 10}, 1800);
    EXPECT_EQ(square, (std::vector<TPoint>{{10, 10}, {0, 9}, {0, -10}, {10, -10}}));

    std::vector<TPoint> none;
    RotateAbout(none, {0, 0}, 900);
    EXPECT_TRUE(none.empty());
}

} // namespace
