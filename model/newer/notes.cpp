#include "model/newer/notes.h"

namespace model {

platform::IntfPtr<IVKD5Note> TVKD5NotesList::Items(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FItems[size_t(Index)];
}

int32_t TVKD5NotesList::Add(IVKD5Note* ANote)
{
    FItems.emplace_back(ANote);
    return Count() - 1;
}

} // namespace model
