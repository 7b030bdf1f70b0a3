/*
 * Checks that points compare by both coordinates in order, and that joining point lists keeps
 * their sequence, empty ones included.
 */
#include "core/base/types.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(TypesTest, PointsCompareAndConcatenate)
{
    EXPECT_TRUE(PointsEqual({1, 2}, {1, 2}));
    EXPECT_FALSE(PointsEqual({1, 2}, {2, 1}));
    EXPECT_EQ(ConcatPoints({{1, 1}}, {{2, 2}, {3, 3}}), (TPoints{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(ConcatPoints({}, {}), TPoints{});
}

} // namespace
