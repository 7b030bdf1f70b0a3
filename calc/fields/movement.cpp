/*
 * Finds the first, last, next and previous stop for moving between fields. Each search makes one
 * full pass through ForEachTabStop, which skips fields without a tab stop, and keeps the best
 * order index seen so far, so the document's list need not be sorted by that index. Without a
 * document nothing is visited: the first and last searches then answer Self, the other two null.
 */
#include "calc/fields/movement_p.h"

#include "calc/fields/tecla3field.h"
#include "calc/fields/tecla3fields.h"

namespace calc {

namespace {

// Walks the document's fields with a tab stop after bringing the list up to date.
template <class F>
void ForEachTabStop(TTecla3Fields* document, F&& visit)
{
    if (!document)
        return;
    document->UpdatePolaFormul();
    const int32_t count = document->FieldCount();
    for (int32_t i = 0; i < count; ++i) {
        TTecla3Field* field = document->Field(i);
        if (field && field->GetTabStop())
            visit(field, field->OrderIndex());
    }
}

} // namespace

TTecla3Field* FirstDataField(TTecla3Fields* Document, TTecla3Field* Self, int32_t SelfIndex)
{
    TTecla3Field* candidate = Self;
    int32_t ci = SelfIndex;
    ForEachTabStop(Document, [&](TTecla3Field* f, int32_t i) {
        // With SelfIndex 5 and visited indexes 7, 3, 3 the first 3 wins: the strict comparison
        // keeps the second one out.
        if (ci == 0 || (0 < i && i < ci)) {
            candidate = f;
            ci = i;
        }
    });
    return candidate;
}

TTecla3Field* LastDataField(TTecla3Fields* Document, TTecla3Field* Self, int32_t SelfIndex)
{
    TTecla3Field* candidate = Self;
    int32_t ci = SelfIndex;
    ForEachTabStop(Document, [&](TTecla3Field* f, int32_t i) {
        if (ci == 0 || (i > 0 && i > ci)) {
            candidate = f;
            ci = i;
        }
    });
    return candidate;
}

TTecla3Field* NextDataField(TTecla3Fields* Document, TTecla3Field* Self, int32_t SelfIndex, bool EqualSubFields)
{
    TTecla3Field* best = nullptr;
    int32_t bi = 0;
    ForEachTabStop(Document, [&](TTecla3Field* f, int32_t i) {
        const bool after = i > SelfIndex || (EqualSubFields && i == SelfIndex && f->GetPoleGlowne() == Self);
        // The <= lets a later field of equal index win: from 2, the indexes 5, 3, 3 give the
        // second 3.
        if (i > 0 && after && (!best || i <= bi)) {
            best = f;
            bi = i;
        }
    });
    return best;
}

TTecla3Field* PrevDataField(TTecla3Fields* Document, int32_t SelfIndex)
{
    TTecla3Field* best = nullptr;
    int32_t bi = 0;
    ForEachTabStop(Document, [&](TTecla3Field* f, int32_t i) {
        if (0 < i && i < SelfIndex && (!best || i > bi)) {
            best = f;
            bi = i;
        }
    });
    return best;
}

} // namespace calc
