/*
 * Checks a list of untyped pointers that keeps itself in order when sorted and works by pointer
 * identity when not. The fixture owns the items and the list holds just their addresses, so probes
 * on the stack can stand in for equal items. The order comes from a comparison function, from the
 * pointer values if none is set, or from a descendant's override. The duplicates setting decides
 * whether an equal item is inserted, passed over or refused with an exception.
 */
#include "core/lists/sortedlist.h"

#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

using namespace core;
using platform::TDuplicates;
using testsupport::MessageOf;

namespace {

struct TItem
{
    int key;
};

int CompareKeys(void* a, void* b)
{
    // The sign of the difference gives the order. This needs keys whose difference fits in an int,
    // as with the 0 to 9 used here.
    return static_cast<TItem*>(a)->key - static_cast<TItem*>(b)->key;
}

// Items live in a deque so that their addresses stay put.
class SortedListTest : public ::testing::Test
{
protected:
    // Each call makes a new item, so two items with the same key are equal to the comparison but
    // differ as pointers.
    TItem* Make(int key)
    {
        store_.push_back(TItem{key});
        return &store_.back();
    }
    void Fill(TSortedList& list, std::initializer_list<int> keys)
    {
        for (int key : keys)
            list.Add(Make(key));
    }
    static std::vector<int> Keys(const TSortedList& list)
    {
        std::vector<int> keys;
        for (int i = 0; i < list.Count(); ++i)
            keys.push_back(static_cast<TItem*>(list.Items(i))->key);
        return keys;
    }

    std::deque<TItem> store_;
};

TEST_F(SortedListTest, StartsSortedAcceptingDuplicates)
{
    TSortedList list;
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(list.Duplicates(), TDuplicates::dupAccept);
    EXPECT_FALSE(list.CompareProc());
}

TEST_F(SortedListTest, AcceptedDuplicateGoesBeforeItsEquals)
{
    TSortedList list;
    list.SetCompareProc(CompareKeys);
    Fill(list, {3, 1, 2, 2});
    EXPECT_EQ(Keys(list), (std::vector<int>{1, 2, 2, 3}));

    // In 1,2,2,3 the first equal item is at 1, so the new one takes that place and the others move
    // up. That makes five items, and 9 then lands at 5.
    TItem* another = Make(2);
    EXPECT_EQ(list.Add(another), 1);
    EXPECT_EQ(list.Items(1), another);
    EXPECT_EQ(list.Add(Make(9)), 5) << "an index equal to Count appends";
}

TEST_F(SortedListTest, FindGivesTheFirstEqualOrTheInsertionPlace)
{
    TSortedList list;
    list.SetCompareProc(CompareKeys);
    Fill(list, {1, 2, 2, 2, 3, 5});
    // In 1,2,2,2,3,5 the key 4 is missing and belongs before the 5, so it gives index 5, the same
    // index at which 5 itself is found. Only the returned flag tells the two apart.
    const struct
    {
        int key;
        bool found;
        int index;
    } cases[] = {{0, false, 0}, {1, true, 0}, {2, true, 1}, {3, true, 4}, {4, false, 5}, {5, true, 5}, {6, false, 6}};
    for (const auto& c : cases) {
        TItem probe{c.key};
        // Find can't yield -7, so a search that left the index unwritten would show up, also when
        // nothing is found.
        int index = -7;
        EXPECT_EQ(list.Find(&probe, index), c.found) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
}

TEST_F(SortedListTest, IgnoredAndRefusedDuplicatesLeaveTheListUnchanged)
{
    TSortedList ignoring;
    ignoring.SetCompareProc(CompareKeys);
    ignoring.SetDuplicates(TDuplicates::dupIgnore);
    Fill(ignoring, {1, 2, 3});
    TItem* two = Make(2);
    // The result -1 means the list didn't take the pointer, even though an equal item is in it.
    EXPECT_EQ(ignoring.Add(two), -1);
    EXPECT_EQ(ignoring.Count(), 3);
    EXPECT_EQ(ignoring.IndexOf(two), -1);

    TSortedList refusing;
    refusing.SetCompareProc(CompareKeys);
    refusing.SetDuplicates(TDuplicates::dupError);
    Fill(refusing, {1, 2, 3});
    EXPECT_EQ(MessageOf<platform::EListError>([&] { refusing.Add(Make(2)); }), u"Powtórzony element listy.");
    EXPECT_EQ(Keys(refusing), (std::vector<int>{1, 2, 3}));
}

TEST_F(SortedListTest, RemoveOnASortedListTakesAnEqualItem)
{
    TSortedList list;
    list.SetCompareProc(CompareKeys);
    TItem* first = Make(2);
    list.Add(Make(1));
    list.Add(first);
    TItem probe{2};
    EXPECT_EQ(list.Remove(&probe), 1);
    EXPECT_EQ(list.IndexOf(first), -1) << "the equal item went, though it is not the probe";
    // The only item with key 2 has gone, so the same probe now finds nothing and the item with key
    // 1 stays.
    EXPECT_EQ(list.Remove(&probe), -1);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(SortedListTest, UnsortedListWorksByIdentity)
{
    TSortedList list;
    list.SetSorted(false);
    // The comparison is set to show that it plays no part here: a and b have equal keys, yet are
    // told apart by address.
    list.SetCompareProc(CompareKeys);
    TItem* a = Make(5);
    TItem* b = Make(5);
    EXPECT_EQ(list.Add(Make(9)), 0);
    EXPECT_EQ(list.Add(a), 1);
    EXPECT_EQ(list.Add(b), 2);
    EXPECT_EQ(list.Add(a), 3);

    TItem probe{5};
    int index = 0;
    EXPECT_FALSE(list.Find(&probe, index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(list.Find(b, index));
    EXPECT_EQ(index, 2);

    // The list is 9,a,b,a. Taking out the a at 1 leaves 9,b,a, so the second a is then found at 2.
    EXPECT_EQ(list.Remove(a), 1) << "the first identical pointer";
    EXPECT_EQ(list.IndexOf(a), 2);
    EXPECT_EQ(list.Remove(&probe), -1);
}

TEST_F(SortedListTest, SortOrdersByTheComparison)
{
    TSortedList list;
    list.SetSorted(false);
    list.SetCompareProc(CompareKeys);
    Fill(list, {7, 3, 9, 1, 3, 8, 2, 6, 5, 4, 0, 3});
    // Sorting on request works with the Sorted setting off, and the three equal keys all survive.
    list.Sort();
    EXPECT_EQ(Keys(list), (std::vector<int>{0, 1, 2, 3, 3, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SortedListTest, PointerOrderIsSignedWithoutACompareProc)
{
    // These made-up addresses are never dereferenced, because without a comparison function only
    // their values count. Taken as unsigned, -1 would be the largest and come last; cut to 32
    // bits, 1 << 40 would become 0.
    auto ptr = [](intptr_t v) { return reinterpret_cast<void*>(v); };
    TSortedList list;
    list.Add(ptr(5));
    list.Add(ptr(-1));
    list.Add(ptr(intptr_t(1) << 40)); // beyond 32 bits
    list.Add(ptr(2));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(0), ptr(-1));
    EXPECT_EQ(list.Items(1), ptr(2));
    EXPECT_EQ(list.Items(2), ptr(5));
    EXPECT_EQ(list.Items(3), ptr(intptr_t(1) << 40));
}

// Compare is the list's ordering hook: a descendant may replace it.
class TDescendingList : public TSortedList
{
public:
    // Swapping the arguments reverses the order. No comparison function has to be set, since this
    // override doesn't consult one.
    int Compare(void* a, void* b) const override { return CompareKeys(b, a); }
};

TEST_F(SortedListTest, DescendantCompareRulesAddAndSort)
{
    TDescendingList list;
    Fill(list, {2, 9, 4});
    EXPECT_EQ(Keys(list), (std::vector<int>{9, 4, 2}));
}

TEST_F(SortedListTest, IndexOutOfBoundsRaises)
{
    TSortedList list;
    list.Add(Make(1));
    EXPECT_THROW(list.Items(1), platform::EListError);
    EXPECT_THROW(list.Items(-1), platform::EListError);
    EXPECT_THROW(list.Delete(1), platform::EListError);
    // The refused Delete(1) took nothing away, so the one item is still there to be deleted.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
