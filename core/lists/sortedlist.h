#pragma once

#include "platform/runtime/object.h"
#include "platform/runtime/stringlist.h"

#include <functional>
#include <vector>

namespace core {

// Orders two items of a TSortedList: < 0, 0 or > 0.
using TCompareProc = std::function<int(void* Key1, void* Key2)>;

// A list of untyped pointers, kept in the order of Compare while Sorted. The items
// are the caller's (never freed by the list).
class TSortedList : public platform::TObject
{
public:
    // Sorted, duplicates accepted, pointer order.
    TSortedList();

    int Count() const { return int(FItems.size()); }
    // Raises EListError "List index out of bounds (%d)" outside 0..Count - 1.
    void* Items(int index) const;
    // Unsorted: appends. Sorted: inserts at Find's index (before equal items); an equal
    // item present gives -1 with dupIgnore and raises EListError "Powtórzony element
    // listy." with dupError (the list unchanged). The new item's index.
    int Add(void* Item);
    // Unsorted: removes the first identical pointer. Sorted: removes the item that Find
    // reaches, an equal one that need not be identical. The former index, or -1.
    int Remove(void* Item);
    // Raises EListError outside 0..Count - 1.
    void Delete(int index);
    void Clear();
    // Index of the identical pointer, or -1.
    int IndexOf(void* Item) const;

    // Unsorted: Index is the identical pointer's position or -1. Sorted: a bisection;
    // Index is the place of an equal item (with dupAccept the first of a run of equal
    // items) or the place where Item would be inserted.
    bool Find(void* Item, int& Index) const;
    bool Find(void* Item) const;

    // The runtime's quicksort of every item by Compare (middle pivot).
    void Sort();

    // CompareProc when set; otherwise the pointers compared as signed integers.
    virtual int Compare(void* a, void* b) const;

    const TCompareProc& CompareProc() const { return FCompareProc; }
    void SetCompareProc(TCompareProc Value) { FCompareProc = std::move(Value); }
    platform::TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(platform::TDuplicates Value) { FDuplicates = Value; }
    // Stored only: switching it on does not sort the items already present.
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value) { FSorted = Value; }

private:
    void QuickSort(int L, int R);

    std::vector<void*> FItems;
    TCompareProc FCompareProc;
    platform::TDuplicates FDuplicates = platform::TDuplicates::dupAccept;
    bool FSorted = true;
};

} // namespace core
