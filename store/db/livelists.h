#pragma once

#include "platform/runtime/diagnostics.h"

#include <algorithm>
#include <vector>

namespace store {

// The live instances of one table class of the document database, so that the
// manager's getters hand out the object that exists before making another. The list
// holds no references: an object enters it in its constructor and leaves it in its
// destructor (a TLiveListEntry member does both). Tag tells apart two lists of one
// class (data-stream tables and default data-stream tables). Process-wide, main
// thread only; the lists empty themselves as the objects go.
template <class T, class Tag = T>
class TLiveList
{
public:
    static TLiveList& Instance()
    {
        static TLiveList list;
        return list;
    }

    void Add(T* Obj)
    {
        platform::CheckMainThread("TLiveList::Add");
        FItems.push_back(Obj);
    }
    void Remove(T* Obj)
    {
        platform::CheckMainThread("TLiveList::Remove");
        const auto it = std::find(FItems.begin(), FItems.end(), Obj);
        if (it != FItems.end())
            FItems.erase(it);
    }
    // The first live object, in the order they entered, for which Match holds; null
    // when none does.
    template <class Pred>
    T* Find(Pred&& Match) const
    {
        platform::CheckMainThread("TLiveList::Find");
        for (T* obj : FItems)
            if (Match(*obj))
                return obj;
        return nullptr;
    }
    int Count() const { return int(FItems.size()); }
    T* Items(int Index) const { return FItems.at(size_t(Index)); }

private:
    TLiveList() = default;
    std::vector<T*> FItems;
};

// A member of a table object that enters the object into its live list on
// construction and takes it out on destruction. Declared after the fields that
// Find's predicates read, so the object leaves the list before they go.
template <class T, class Tag = T>
class TLiveListEntry
{
public:
    explicit TLiveListEntry(T* Obj) : FObj(Obj) { TLiveList<T, Tag>::Instance().Add(Obj); }
    ~TLiveListEntry() { TLiveList<T, Tag>::Instance().Remove(FObj); }
    TLiveListEntry(const TLiveListEntry&) = delete;
    TLiveListEntry& operator=(const TLiveListEntry&) = delete;

private:
    T* FObj;
};

} // namespace store
