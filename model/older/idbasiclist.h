#pragma once

#include <QHash>
#include <vector>

namespace model {

class TVKD2IDBasic;

// An ordered list of ID objects with an index by the ID each was filed under; of
// several items filed under one ID, the one added last is found. The list holds one
// model reference to each item and frees an item whose count falls to 0.
class TVKD2IDBasicList
{
public:
    TVKD2IDBasicList();
    // Clear.
    virtual ~TVKD2IDBasicList();
    TVKD2IDBasicList(const TVKD2IDBasicList&) = delete;
    TVKD2IDBasicList& operator=(const TVKD2IDBasicList&) = delete;

    // Appends the item under its current ID and takes a reference; answers its index.
    virtual int Add(TVKD2IDBasic* IDBasic);
    // Releases every item, last first, and empties the list.
    virtual void Clear();

    int Count() const { return int(FItems.size()); }
    TVKD2IDBasic* GetItems(int Index) const;
    // Releases the old item and files the new one, with a reference, under its ID.
    void SetItems(int Index, TVKD2IDBasic* Value);
    void Delete(int Index);
    int IndexOf(const TVKD2IDBasic* IDBasic) const;
    TVKD2IDBasic* ItemByID(int AID) const;
    // Removes and releases the item; answers its former index, -1 when absent.
    int Remove(TVKD2IDBasic* IDBasic);

private:
    struct Entry
    {
        int id;
        TVKD2IDBasic* item;
    };
    void CheckIndex(int Index) const;
    void File(int id, TVKD2IDBasic* item);
    void Unfile(int id, TVKD2IDBasic* item);

    std::vector<Entry> FItems;
    // ID -> the items filed under it, the latest last.
    QHash<int, std::vector<TVKD2IDBasic*>> FByID;
};

} // namespace model
