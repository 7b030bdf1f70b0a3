/*
 * Keeps the items in order in a vector and files the same pointers in a hash by ID, so look-up by
 * position and by ID both work. Each change updates both structures along with the reference
 * count. Every entry remembers the ID it was filed under, so unfiling still finds the right group
 * after an item's own ID has changed.
 */
#include "model/older/idbasiclist.h"

#include "model/older/basic.h"

#include "platform/runtime/exception.h"

#include <algorithm>

namespace model {

TVKD2IDBasicList::TVKD2IDBasicList() = default;

TVKD2IDBasicList::~TVKD2IDBasicList()
{
    Clear();
}

void TVKD2IDBasicList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

void TVKD2IDBasicList::File(int id, TVKD2IDBasic* item)
{
    FByID[id].push_back(item);
}

void TVKD2IDBasicList::Unfile(int id, TVKD2IDBasic* item)
{
    const auto it = FByID.find(id);
    if (it == FByID.end())
        return;
    auto& items = it.value();
    // Searches from the back, so of [a, b, a] the entry at position 2 goes; next().base() turns
    // the reverse iterator into a forward one on that same element.
    const auto found = std::find(items.rbegin(), items.rend(), item);
    if (found != items.rend())
        items.erase(std::next(found).base());
    if (items.empty())
        FByID.erase(it);
}

int TVKD2IDBasicList::Add(TVKD2IDBasic* IDBasic)
{
    // A null item is accepted and filed under ID 0.
    const int id = IDBasic ? IDBasic->ID() : 0;
    FItems.push_back({id, IDBasic});
    File(id, IDBasic);
    BasicAddRef(IDBasic);
    return Count() - 1;
}

void TVKD2IDBasicList::Clear()
{
    while (!FItems.empty()) {
        TVKD2IDBasic* item = FItems.back().item;
        FItems.pop_back();
        BasicRelease(item, true);
    }
    FByID.clear();
}

TVKD2IDBasic* TVKD2IDBasicList::GetItems(int Index) const
{
    CheckIndex(Index);
    return FItems[size_t(Index)].item;
}

void TVKD2IDBasicList::SetItems(int Index, TVKD2IDBasic* Value)
{
    CheckIndex(Index);
    Entry& entry = FItems[size_t(Index)];
    TVKD2IDBasic* old = entry.item;
    Unfile(entry.id, old);
    entry.id = Value ? Value->ID() : 0;
    entry.item = Value;
    File(entry.id, Value);
    BasicAddRef(Value);
    // Released only after the new reference is taken, so setting an item over itself cannot drop
    // its count to 0.
    BasicRelease(old, true);
}

void TVKD2IDBasicList::Delete(int Index)
{
    CheckIndex(Index);
    // A copy, because the erase below would invalidate a reference into the vector.
    const Entry entry = FItems[size_t(Index)];
    FItems.erase(FItems.begin() + Index);
    Unfile(entry.id, entry.item);
    BasicRelease(entry.item, true);
}

int TVKD2IDBasicList::IndexOf(const TVKD2IDBasic* IDBasic) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].item == IDBasic)
            return int(i);
    return -1;
}

TVKD2IDBasic* TVKD2IDBasicList::ItemByID(int AID) const
{
    const auto it = FByID.constFind(AID);
    return it == FByID.cend() || it->empty() ? nullptr : it->back();
}

int TVKD2IDBasicList::Remove(TVKD2IDBasic* IDBasic)
{
    const int index = IndexOf(IDBasic);
    if (index >= 0)
        Delete(index);
    return index;
}

} // namespace model
