/*
 * Keeps untyped pointers in a vector and, while FSorted is on, places and finds them by bisection
 * over Compare, which asks the caller's comparer or falls back to the addresses. Add and Remove
 * take their positions from Find, so the bisection decides both order and duplicates. It relies on
 * the items already being in Compare's order: after sorting is switched on or the comparer is
 * changed over existing items, Sort must run before the next Find, Add or Remove.
 */
#include "core/lists/sortedlist.h"

#include "platform/runtime/exception.h"

#include <QString>
#include <algorithm>
#include <cstdint>

namespace core {

namespace {

[[noreturn]] void IndexError(int index)
{
    throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

TSortedList::TSortedList() = default;

void* TSortedList::Items(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return FItems[size_t(index)];
}

int TSortedList::Add(void* Item)
{
    if (!FSorted) {
        FItems.push_back(Item);
        return Count() - 1;
    }
    int index = 0;
    if (Find(Item, index)) {
        if (FDuplicates == platform::TDuplicates::dupIgnore)
            return -1;
        if (FDuplicates == platform::TDuplicates::dupError)
            throw platform::EListError(QStringLiteral("Powtórzony element listy."));
    }
    FItems.insert(FItems.begin() + index, Item);
    return index;
}

int TSortedList::Remove(void* Item)
{
    int index = -1;
    if (FSorted) {
        if (!Find(Item, index))
            return -1;
    } else {
        index = IndexOf(Item);
        if (index < 0)
            return -1;
    }
    FItems.erase(FItems.begin() + index);
    return index;
}

void TSortedList::Delete(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    FItems.erase(FItems.begin() + index);
}

void TSortedList::Clear()
{
    FItems.clear();
}

int TSortedList::IndexOf(void* Item) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

bool TSortedList::Find(void* Item, int& Index) const
{
    if (!FSorted) {
        Index = IndexOf(Item);
        return Index >= 0;
    }
    bool result = false;
    int lo = 0;
    int hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = Compare(FItems[size_t(mid)], Item);
        if (c < 0) {
            lo = mid + 1;
        } else {
            // Equal items may also stand further left, so the search goes on there; outside
            // dupAccept, lo = mid ends the loop at once. For 20 in [20, 20, 20] the first mid is
            // 1: dupAccept ends with Index 0, the other modes with 1.
            hi = mid - 1;
            if (c == 0) {
                result = true;
                if (FDuplicates != platform::TDuplicates::dupAccept)
                    lo = mid;
            }
        }
    }
    Index = lo;
    return result;
}

bool TSortedList::Find(void* Item) const
{
    int index = 0;
    return Find(Item, index);
}

void TSortedList::Sort()
{
    if (Count() > 1)
        QuickSort(0, Count() - 1);
}

int TSortedList::Compare(void* a, void* b) const
{
    if (FCompareProc)
        return FCompareProc(a, b);
    // Full pointer width: cutting pointers to 32 bits would not keep an order here.
    const auto x = reinterpret_cast<intptr_t>(a);
    const auto y = reinterpret_cast<intptr_t>(b);
    if (x == y)
        return 0;
    return x > y ? 1 : -1;
}

void TSortedList::QuickSort(int L, int R)
{
    int I = 0;
    do {
        I = L;
        int J = R;
        void* const P = FItems[size_t((L + R) / 2)];
        do {
            // The scans have no bounds check. They stop at the pivot or at an item already
            // swapped, which holds only if Compare keeps a consistent order and gives 0 for an
            // item against itself.
            while (Compare(FItems[size_t(I)], P) < 0)
                ++I;
            while (Compare(FItems[size_t(J)], P) > 0)
                --J;
            if (I <= J) {
                if (I != J)
                    std::swap(FItems[size_t(I)], FItems[size_t(J)]);
                ++I;
                --J;
            }
        } while (I <= J);
        // Only the left part recurses; the outer loop goes on with I..R.
        if (L < J)
            QuickSort(L, J);
        L = I;
    } while (I < R);
}

} // namespace core
