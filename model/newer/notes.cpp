/*
 * Keeps an ordered list of notes in which a bad position reads as null but raises EListError in a
 * change. CheckIndex runs before FItems is touched, so a rejected call leaves the list as it was.
 */
#include "model/newer/notes.h"

#include "platform/runtime/exception.h"

#include <utility>

namespace model {

platform::IntfPtr<IVKD5Note> TVKD5NotesList::Items(int32_t Index)
{
    // Last depends on this check: on an empty list it asks for index -1.
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FItems[size_t(Index)];
}

int32_t TVKD5NotesList::Add(IVKD5Note* ANote)
{
    FItems.emplace_back(ANote);
    return Count() - 1;
}

namespace {

void CheckIndex(int32_t Index, int32_t Count)
{
    if (Index < 0 || Index >= Count)
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

} // namespace

void TVKD5NotesList::Delete(int32_t Index)
{
    CheckIndex(Index, Count());
    FItems.erase(FItems.begin() + Index);
}

void TVKD5NotesList::Exchange(int32_t Index1, int32_t Index2)
{
    CheckIndex(Index1, Count());
    CheckIndex(Index2, Count());
    std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
}

int32_t TVKD5NotesList::IndexOf(IVKD5Note* ANote)
{
    // Compares object identity, so a different note with equal text does not match.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Get() == ANote)
            return int32_t(i);
    return -1;
}

void TVKD5NotesList::Insert(int32_t Index, IVKD5Note* ANote)
{
    // With three notes, index 3 appends and 4 raises.
    CheckIndex(Index, Count() + 1);
    FItems.emplace(FItems.begin() + Index, ANote);
}

int32_t TVKD5NotesList::Remove(IVKD5Note* ANote)
{
    const int32_t index = IndexOf(ANote);
    if (index >= 0)
        Delete(index);
    return index;
}

} // namespace model
