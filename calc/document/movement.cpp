// The movement order of a document's fields: which fields the input focus visits
// (tab stops) and in what order (movement indexes), from the module's movement queue.

#include "calc/document/tecla3document.h"
#include "calc/fields/tecla3field_.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace calc::document {

using platform::IntfPtr;

namespace {

bool Movable(TTecla3Field& Field)
{
    return !Field.GetHide() && !Field.GetNoEdit();
}

// The sub-fields of a field in order; an alias has none of its own.
std::vector<TTecla3Field*> SubFieldsOf(TTecla3Field& Field)
{
    std::vector<TTecla3Field*> subs;
    const int32_t count = Field.SubFieldCount(false);
    if (TSubFieldList* list = count > 0 ? Field.GetSubFieldList() : nullptr)
        for (int32_t i = 0; i < count; ++i)
            subs.push_back(list->Items(i));
    return subs;
}

// The movable fields by movement key: each movable field without a main field under
// its number, followed by its sub-fields under the number, "_" and the sub-field's
// position from 1 (both written with five digits). A key met again keeps its first
// field. The key is held as number << 16 | position, which orders as those texts do.
std::vector<std::pair<uint32_t, TTecla3Field*>> MovementKeys(TTecla3Fields& Document)
{
    std::vector<std::pair<uint32_t, TTecla3Field*>> keys;
    const int32_t count = Document.FieldCount();
    keys.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TTecla3Field* f = Document.Field(i);
        if (!f || !Movable(*f) || f->GetPoleGlowne())
            continue;
        const uint32_t key = uint32_t(f->GetnrPola()) << 16;
        keys.emplace_back(key, f);
        const std::vector<TTecla3Field*> subs = SubFieldsOf(*f);
        for (size_t s = 0; s < subs.size() && s < 0xFFFF; ++s)
            keys.emplace_back(key | uint32_t(s + 1), subs[s]);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keys.erase(std::unique(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               keys.end());
    return keys;
}

} // namespace

void TTecla3Fields::WypelnijKolejkePoruszania()
{
    if (!FKolejkaPoruszania.empty())
        return;
    QStringList entries;
    if (FTecla3DLL) {
        QString text = FTecla3DLL->GetFieldTabsQueue(CallBackForModule());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        entries = text.split(u'\n', Qt::SkipEmptyParts);
    }
    if (entries.isEmpty()) {
        // The fields' own entries; a sub-field's entry (12_1) reads as 0.
        const auto keys = MovementKeys(*this);
        FKolejkaPoruszania.reserve(keys.size());
        for (const auto& entry : keys)
            FKolejkaPoruszania.push_back((entry.first & 0xFFFFu) ? 0 : uint16_t(entry.first >> 16));
        return;
    }
    FKolejkaPoruszania.reserve(size_t(entries.size()));
    for (const QString& entry : entries) {
        // A sub-field's entry (12_1) and a line that is no number read as 0.
        bool ok = false;
        const int value = entry.trimmed().toInt(&ok);
        FKolejkaPoruszania.push_back(ok ? uint16_t(value) : 0);
    }
}

void TTecla3Fields::BuildMovementOrder()
{
    if (FUstawianieTabStop)
        return;
    FUstawianieTabStop = true;
    // The placed set: numbers of the fields put into the order. Every field outside it
    // loses its tab stop at the end, also when a step fails.
    std::vector<bool> placed(65536, false);
    struct TFinish
    {
        TTecla3Fields& doc;
        std::vector<bool>& placed;
        ~TFinish()
        {
            const int32_t count = doc.FieldCount();
            for (int32_t i = 0; i < count; ++i)
                if (TTecla3Field* f = doc.Field(i); f && !placed[f->GetnrPola()])
                    f->SetTabStop(false);
            doc.FUstawianieTabStop = false;
        }
    } finish{*this, placed};

    // 1. Taken again when fields joined or left the list since: a field that left it
    // is no more to be visited, one that joined is.
    const uint32_t listVersion = FPolaFormul ? FPolaFormul->ListVersion() : 0;
    if (FKolejkaPoruszaniaAllFields && listVersion != FMovementListVersion)
        FKolejkaPoruszaniaAllFields.reset();
    if (!FKolejkaPoruszaniaAllFields) {
        FKolejkaPoruszaniaAllFields = std::make_unique<std::vector<std::pair<uint32_t, IntfPtr<TTecla3Field>>>>();
        for (const auto& [key, field] : MovementKeys(*this))
            FKolejkaPoruszaniaAllFields->emplace_back(key, field);
    }
    // 2.
    const bool autoSubFields = FTecla3DLL && FTecla3DLL->AutoWchodzenieWPodpola(CallBackForModule());
    WypelnijKolejkePoruszania();
    const int32_t count = FieldCount();
    // The main field of each number (the field whose symbol is the number), and where
    // each number stands in the list, for the look-ups below.
    std::vector<TTecla3Field*> byNumber(65536, nullptr);
    // (number, position) in the order of numbers, each number's in list order.
    std::vector<std::pair<uint16_t, int32_t>> positions;
    positions.reserve(size_t(count));
    // The last list position of each field object: a field drawn in two frames stands
    // in the list twice.
    QHash<TTecla3Field*, int32_t> lastPosition;
    lastPosition.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        TTecla3Field* f = Field(i);
        f->SetKolPorIndex(0);
        const uint16_t number = f->GetnrPola();
        if (!byNumber[number] && f->Symbol() == QString::number(number))
            byNumber[number] = f;
        positions.emplace_back(number, i);
        lastPosition.insert(f, i);
    }
    std::stable_sort(positions.begin(), positions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // 3. The queue's numbers as texts, in text order ("100" before "12").
    const std::vector<uint16_t>& queue = FKolejkaPoruszania;
    std::vector<bool> queued(65536, false);
    for (const uint16_t n : queue)
        queued[n] = true;
    const auto inQueue = [&](uint16_t n) { return bool(queued[n]); };
    // A symbol is queued when it is a number of the queue written as the queue's
    // texts are (sub-fields and aliases have other symbols).
    const auto symbolInQueue = [&](const QString& symbol) {
        bool ok = false;
        const uint32_t n = symbol.toUInt(&ok);
        return ok && n <= 65535 && queued[n] && QString::number(n) == symbol;
    };
    const auto ready = [&](TTecla3Field* f) { return f && Movable(*f); };
    size_t j = 0;
    // 4. The order: the queue's fields where the first of them stands among the movable
    // fields; the fields the queue does not name in their own place.
    std::vector<TTecla3Field*> order;
    for (const auto& [key, held] : *FKolejkaPoruszaniaAllFields) {
        TTecla3Field* f2 = held.Get();
        if (!Movable(*f2) || placed[f2->GetnrPola()])
            continue;
        placed[f2->GetnrPola()] = true;
        if (inQueue(f2->GetnrPola())) {
            while (j < queue.size()) {
                TTecla3Field* f = byNumber[queue[j]];
                if (!ready(f) && queue[j] == f2->GetnrPola())
                    f = f2;
                if (!ready(f)) {
                    ++j;
                    continue;
                }
                order.push_back(f);
                placed[f->GetnrPola()] = true;
                f->SetTabStop(true);
                ++j;
                if (autoSubFields) {
                    for (TTecla3Field* s : SubFieldsOf(*f)) {
                        // A sub-field the queue names later by its own number waits for it.
                        const uint16_t sn = s->GetnrPola();
                        if (sn != f->GetnrPola() && inQueue(sn)
                            && QString::number(sn) >= QString::number(f->GetnrPola()))
                            continue;
                        s->SetTabStop(true);
                        order.push_back(s);
                        placed[sn] = true;
                    }
                }
                if (f->GetnrPola() == f2->GetnrPola())
                    break;
            }
        } else {
            f2->SetTabStop(false);
            bool subQueued = false;
            for (TTecla3Field* s : SubFieldsOf(*f2))
                subQueued = subQueued || inQueue(s->GetnrPola());
            if (subQueued)
                f2->SetTabStop(true);
            else
                order.push_back(f2);
        }
    }
    // 5. The movement indexes, dense from 1 in the order's sequence.
    // The next field object of the same number after the last entry holding f, so that
    // the walk below always moves on.
    const auto fieldNext = [&](TTecla3Field* f) -> TTecla3Field* {
        const auto at = lastPosition.constFind(f);
        if (at == lastPosition.cend())
            return nullptr;
        for (auto next = std::upper_bound(positions.begin(), positions.end(), std::make_pair(f->GetnrPola(), *at));
             next != positions.end() && next->first == f->GetnrPola(); ++next)
            if (TTecla3Field* other = Field(next->second); other != f)
                return other;
        return nullptr;
    };
    int32_t index = 0;
    for (TTecla3Field* f3 : order) {
        if (f3->GetKolPorIndex() != 0) {
            for (TTecla3Field* s : SubFieldsOf(*f3))
                if (s->GetPoleGlowne() == f3) {
                    f3 = s;
                    break;
                }
            while (f3 && f3->GetKolPorIndex() != 0)
                f3 = fieldNext(f3);
            if (!f3)
                continue;
        }
        if (TTecla3Field* p = f3->GetPoleGlowne(); p && p->OrderIndex() == 0 && p->ValueType() != interfaces::vt_Bits)
            p->SetKolPorIndex(++index);
        if (f3->GetKolPorIndex() == 0)
            f3->SetKolPorIndex(++index);
        const std::vector<TTecla3Field*> subs = SubFieldsOf(*f3);
        if (subs.empty())
            continue;
        const QString own = f3->Symbol();
        bool subQueued = false;
        for (TTecla3Field* s : subs) {
            const QString symbol = s->Symbol();
            subQueued = subQueued || (symbol != own && symbolInQueue(symbol));
        }
        if (!subQueued)
            for (TTecla3Field* s : subs)
                s->SetKolPorIndex(++index);
    }
    // 6.
    FByloUstawTabStop = true;
    FMovementListVersion = listVersion;
}

bool TTecla3Fields::MovementOrderStale() const
{
    return !FByloUstawTabStop || !FPolaFormul || FPolaFormul->ListVersion() != FMovementListVersion;
}

} // namespace calc::document
