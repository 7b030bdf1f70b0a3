/*
 * Checks a list that keeps a few items in itself and moves to a vector when they no longer fit or
 * a caller asks for one. Readers must see the same items in the same order wherever they are kept.
 * The last test checks this on real elements, whose points and attributes are read both as vectors
 * and through their XML line.
 */
#include "modules/graph/smalllist.h"

#include "modules/graph/definitionlines.h"
#include "modules/graph/tecla3graph.h"
#include "platform/runtime/stringlist.h"

#include <gtest/gtest.h>

using modules::TSmallList;

namespace {

std::vector<int> Items(const TSmallList<int, 3>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

TEST(SmallList, KeepsItemsInOrderInsideAndBeyondItsOwnRoom)
{
    // The list has room for 3: the counts cover it empty, partly filled, just full, one beyond and
    // well beyond.
    for (int count : {0, 1, 3, 4, 10}) {
        SCOPED_TRACE(count);
        TSmallList<int, 3> list;
        std::vector<int> expected;
        for (int i = 0; i < count; ++i) {
            list.push_back(i * 7);
            expected.push_back(i * 7);
        }
        EXPECT_EQ(list.size(), size_t(count));
        EXPECT_EQ(list.empty(), count == 0);
        EXPECT_EQ(Items(list), expected);
        EXPECT_EQ(list.AsVector(), expected);
    }
}

TEST(SmallList, TheVectorHandedOutFollowsLaterChanges)
{
    TSmallList<int, 3> list;
    list.push_back(1);
    // Taken while the single item would still fit inside. From here on the vector must be the
    // list's real storage, or the later additions and changes would not reach this reference.
    const std::vector<int>& seen = list.AsVector();
    list.push_back(2);
    list.push_back(3);
    list.push_back(4);
    for (int& item : list)
        item *= 10;
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40}));
    // Asking again must give the same object, not a new copy.
    EXPECT_EQ(&list.AsVector(), &seen);
}

TEST(SmallList, ReserveBeyondItsRoomKeepsTheItems)
{
    TSmallList<int, 3> list;
    list.push_back(5);
    list.reserve(2); // fits: stays inside
    list.reserve(100);
    EXPECT_GE(list.AsVector().capacity(), 100u);
    list.push_back(6);
    EXPECT_EQ(Items(list), (std::vector<int>{5, 6}));
}

// The element keeps a few points and attributes itself; what callers see is the same.
TEST(SmallList, ElementPointsAndAttributesReadTheSameWhereverKept)
{
    for (int count : {2, 4, 5, 9}) {
        SCOPED_TRACE(count);
        modules::TTecla3Polygon polygon(interfaces::f3m_VKD2);
        modules::TTecla3Pen pen(interfaces::f3m_VKD2, {1, 2, 0});
        core::TPoints expected;
        std::vector<modules::TTecla3Graph*> attributes;
        for (int i = 0; i < count; ++i) {
            polygon.AddPointLog({i, -i});
            expected.push_back({i, -i});
            polygon.AddGraphAttributes(&pen);
            attributes.push_back(&pen);
        }
        EXPECT_EQ(polygon.PointCount(), size_t(count));
        modules::TDefinitionLines before;
        // Written before PointsLog is called for the first time, so the line comes from the points
        // as the element itself keeps them.
        polygon.SaveToStrings(before, false);
        EXPECT_EQ(polygon.PointsLog(), expected);
        EXPECT_EQ(polygon.Attributes(), attributes);
        // Adds a point after the vector was handed out; both the vector and the line written next
        // must have it.
        polygon.AddPointLog({100, 100});
        expected.push_back({100, 100});
        EXPECT_EQ(polygon.PointsLog(), expected);
        modules::TDefinitionLines after;
        polygon.SaveToStrings(after, false);
        EXPECT_EQ(after.Lines().value(0),
                  before.Lines().value(0).replace(QStringLiteral("</XY>"), QStringLiteral(",100,100</XY>")));
    }
}

} // namespace
