/*
 * Works out what changed in a document since the last notice and tells the attached observers. The
 * first observer makes the document create the object, whose constructor takes a baseline of
 * hashes; each notice then takes fresh ones, turns the differences into one change and makes the
 * fresh ones the next baseline before it calls anybody. Attaching and detaching are allowed during
 * a notice: emptied places stay until the outermost notice ends, and the document drops the object
 * only when no observer is left and no notice runs.
 */
#include "calc/document/observers.h"

#include "calc/callback/polaformul.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/tecla3field_.h"
#include "core/base/diagnostics.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <bit>
#include <functional>
#include <exception>

namespace calc::document {

namespace {

// The shifts of h make the order count, so the same values mixed in another order give another
// print. Callers cast small integers to uint64_t because a plain int would suit this overload and
// the long double one equally and not compile.
uint64_t Mix(uint64_t h, uint64_t v)
{
    return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

uint64_t Mix(uint64_t h, const QString& s)
{
    return Mix(h, uint64_t(qHash(s)) ^ uint64_t(s.size()));
}

// All of an amount's digits: its nearest double and what that leaves.
uint64_t Mix(uint64_t h, long double v)
{
    // Where long double has a 64-bit mantissa, 9007199254740993 becomes the double
    // 9007199254740992 with 1 left over, so it prints differently from its neighbour. Where both
    // types are equally wide the rest is 0.
    const double d = double(v);
    return Mix(Mix(h, std::bit_cast<uint64_t>(d)), std::bit_cast<uint64_t>(double(v - d)));
}

} // namespace

TDocumentObservers::TDocumentObservers(TTecla3Fields& Document) : FDocument(Document)
{
    TakePrints(FMarks, FErrors, FFormats);
    FModified = FDocument.GetModifiedFlag();
}

// The observer is not owned and must be removed before it dies. Null and an observer already in
// the list are ignored, so FAttached counts each one once.
void TDocumentObservers::Add(interfaces::IDocumentObserver* Observer)
{
    if (!Observer || std::find(FObservers.begin(), FObservers.end(), Observer) != FObservers.end())
        return;
    FObservers.push_back(Observer);
    ++FAttached;
}

void TDocumentObservers::Remove(interfaces::IDocumentObserver* Observer)
{
    const auto it = std::find(FObservers.begin(), FObservers.end(), Observer);
    // During a notice the list may hold emptied places, which a search for null would find;
    // without the null test FAttached would then be lowered for nobody.
    if (!Observer || it == FObservers.end())
        return;
    --FAttached;
    // Erasing B from A, B, C while B is being told would move C to B's index, and the loop in
    // Notify would step past it.
    if (FNotifying > 0)
        *it = nullptr;
    else
        FObservers.erase(it);
}

uint64_t TDocumentObservers::Print(TTecla3Field& Field, bool WithNotes)
{
    // The value as the field keeps it: formatting it would cost more than the rest.
    uint64_t h = uint64_t(Field.ValueType());
    switch (Field.ValueType()) {
    case interfaces::vt_Currency:
        h = Mix(h, Field.GetAsKwota());
        break;
    case interfaces::vt_Float:
        h = Mix(h, Field.GetAsProcent());
        break;
    case interfaces::vt_Int:
        h = Mix(h, uint64_t(Field.GetAsNumer()));
        break;
    case interfaces::vt_Date:
        h = Mix(h, std::bit_cast<uint64_t>(double(Field.GetAsData())));
        break;
    case interfaces::vt_Bool:
        h = Mix(h, uint64_t(Field.GetAsBool()));
        break;
    case interfaces::vt_Bits:
        h = Mix(h, uint64_t(std::hash<TBitsValue>()(Field.GetAsBits())));
        break;
    default:
        h = Mix(h, Field.GetAsTekst());
        break;
    }
    // The displayed text where one is set; otherwise it follows from the value, the
    // texts and flags below and the document's formats (compared apart).
    const bool shown = Field.GetJestTekstWyswietlany();
    if (shown)
        h = Mix(h, Field.GetTekstWyswietlany());
    h = Mix(h, Field.GetInputText());
    h = Mix(h, Field.GetInvalidTextValue());
    // One bit for each flag, from bit 0 up: displayed text set and field hidden, with the rest
    // off, gives 1 + 8 = 9. A further flag needs a bit of its own.
    h = Mix(h, uint64_t(shown) | uint64_t(Field.GetEmptyValue()) << 1 | uint64_t(Field.GetCalcLock()) << 2
                   | uint64_t(Field.GetHide()) << 3 | uint64_t(Field.GetNoEdit()) << 4
                   | uint64_t(Field.GetTabStop()) << 5 | uint64_t(Field.GetCzyZeraWidoczne()) << 6
                   | uint64_t(Field.GetWartoscPelna()) << 7);
    if (const int32_t errors = Field.ErrorCount(); errors > 0) {
        h = Mix(h, uint64_t(errors));
        if (auto* data = dynamic_cast<TTecla3Field_*>(&Field)) {
            for (int32_t i = 0; i < errors; ++i) {
                const TFieldError e = data->GetErrs(i);
                h = Mix(Mix(h, uint64_t(e.ranga) << 8 | e.rbSys), e.tx);
            }
        } else {
            // An alias answers its main field's errors.
            for (int32_t i = 0; i < errors; ++i)
                if (const auto e = Field.GetErrors(i))
                    h = Mix(Mix(h, uint64_t(e->Range())), e->Text());
        }
    }
    if (WithNotes)
        h = Mix(h, Field.GetNotes());
    return h;
}

uint64_t TDocumentObservers::FormatsPrint()
{
    TTecla3Fields& d = FDocument;
    uint64_t h = Mix(0, d.GetDateFormat());
    // Each separator is one 16-bit unit in its own 16 bits, with the cross type above them:
    // decimal "," and thousand "." fill the low half as 0x002E002C.
    h = Mix(h, uint64_t(d.GetDecimalSeparator().unicode()) | uint64_t(d.GetThousandSeparator().unicode()) << 16
                   | uint64_t(d.GetDateSeparator().unicode()) << 32 | uint64_t(d.GetDefaultCrossType()) << 48);
    return Mix(h, uint64_t(d.GetUseThousandsSeparator()) | uint64_t(d.GetTerminatesAmountWithoutDecimal()) << 1
                      | uint64_t(d.GetUpperCaseOutputText()) << 2
                      | uint64_t(d.GetAlwaysNullVisibleInCurrencyResult()) << 3
                      | uint64_t(d.GetAlwaysNullVisibleInNumbersResult()) << 4 | uint64_t(d.GetZakKwotBezDec()) << 5
                      | uint64_t(d.GetCrossedFieldsBlank()) << 6);
}

uint64_t TDocumentObservers::ErrorsPrint()
{
    uint64_t h = 0;
    if (calc::TPolaFormul_implement* pf = FDocument.PolaFormul())
        for (int32_t i = 0; i < pf->ErrCount(); ++i) {
            const calc::TRListaBledowPF e = pf->GetTRListaBledow(i);
            h = Mix(Mix(h, uint64_t(e.nrPola) << 8 | e.ranga), e.tresc);
        }
    if (FDocument.FExtErrors)
        for (const auto& e : *FDocument.FExtErrors)
            h = Mix(Mix(Mix(h, uint64_t(e->Range())), e->ID()), e->Text());
    return Mix(h, uint64_t(FDocument.ErrorCount()));
}

void TDocumentObservers::TakePrints(std::vector<TMark>& Marks, uint64_t& Errors, uint64_t& Formats)
{
    const bool withNotes = !FDocument.FNotesList.empty();
    const int32_t count = FDocument.FieldCount();
    Marks.clear();
    // A negative count cast to size_t would ask for a huge reserve.
    Marks.reserve(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        if (TTecla3Field* field = FDocument.Field(i))
            Marks.push_back({field->Symbol(), Print(*field, withNotes)});
    Errors = ErrorsPrint();
    Formats = FormatsPrint();
}

interfaces::TDocumentChange TDocumentObservers::Compare(std::vector<TMark>& Marks, uint64_t Errors, uint64_t Formats)
{
    interfaces::TDocumentChange change;
    // A field drawn in several frames stands in the list once per frame.
    QSet<QString> named;
    auto add = [&](const QString& symbol) {
        if (!named.contains(symbol)) {
            named.insert(symbol);
            change.Fields << symbol;
        }
    };
    // Same symbols in the same order. The sizes are compared first, which keeps the index into
    // FMarks in range.
    bool sameList = Marks.size() == FMarks.size();
    for (size_t i = 0; sameList && i < Marks.size(); ++i)
        sameList = Marks[i].Symbol == FMarks[i].Symbol;
    if (Formats != FFormats) {
        // Every field shows in the new formats.
        change.FieldListChanged = !sameList;
        for (const TMark& mark : Marks)
            add(mark.Symbol);
    } else if (sameList) {
        for (size_t i = 0; i < Marks.size(); ++i)
            if (Marks[i].Print != FMarks[i].Print)
                add(Marks[i].Symbol);
    } else {
        change.FieldListChanged = true;
        // Fields are matched by symbol here, since positions have shifted. Going from A, B, C to
        // A, C, D with A and C unchanged names only D; the lost B shows only in FieldListChanged.
        // For a repeated symbol the last print is kept.
        QHash<QString, uint64_t> before;
        before.reserve(qsizetype(FMarks.size()));
        for (const TMark& mark : FMarks)
            before.insert(mark.Symbol, mark.Print);
        for (const TMark& mark : Marks) {
            const auto it = before.constFind(mark.Symbol);
            if (it == before.constEnd() || *it != mark.Print)
                add(mark.Symbol);
        }
    }
    change.ErrorsChanged = Errors != FErrors;
    change.Modified = FDocument.GetModifiedFlag();
    change.ModifiedChanged = change.Modified != FModified;
    // The new baseline is set only after all comparisons. If something throws earlier, the old one
    // stays and the next notice still covers those changes.
    FMarks.swap(Marks);
    FErrors = Errors;
    FFormats = Formats;
    FModified = change.Modified;
    return change;
}

void TDocumentObservers::Notify(interfaces::TDocumentEventKind Kind) noexcept
{
    interfaces::TDocumentChange change;
    try {
        std::vector<TMark> marks;
        uint64_t errors = 0, formats = 0;
        TakePrints(marks, errors, formats);
        change = Compare(marks, errors, formats);
    } catch (const std::exception& e) {
        core::LogFailure(core::lcCore(), QStringLiteral("document observers: ") + QString::fromUtf8(e.what()));
        change.FieldListChanged = true;
    } catch (...) {
        core::LogFailure(core::lcCore(), QStringLiteral("document observers: the change could not be found"));
        change.FieldListChanged = true;
    }
    change.Kind = Kind;
    // Those attached now are told; one that comes meanwhile hears the next notice.
    const size_t count = FObservers.size();
    // A counter, because an observer may set off another notice from its call. The inner notice
    // then reaches the later observers before the outer one does, and only the outermost tidies
    // the list.
    ++FNotifying;
    // Walks by index because an observer attached meanwhile may make the vector reallocate.
    for (size_t i = 0; i < count && i < FObservers.size(); ++i) {
        interfaces::IDocumentObserver* observer = FObservers[i];
        if (!observer)
            continue;
        try {
            observer->DocumentChanged(FDocument, change);
        } catch (const std::exception& e) {
            core::LogFailure(core::lcCore(), QStringLiteral("a document observer failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            core::LogFailure(core::lcCore(), QStringLiteral("a document observer failed"));
        }
    }
    if (--FNotifying == 0)
        std::erase(FObservers, nullptr);
}

// --- The document's side --------------------------------------------------------------

void TTecla3Fields::AddObserver(interfaces::IDocumentObserver* Observer)
{
    if (!Observer)
        return;
    // Made after the null test, so that no object is left without an observer.
    if (!FObservers)
        FObservers = std::make_unique<TDocumentObservers>(*this);
    FObservers->Add(Observer);
}

void TTecla3Fields::RemoveObserver(interfaces::IDocumentObserver* Observer)
{
    if (!FObservers)
        return;
    FObservers->Remove(Observer);
    // During a notice Idle is false, so the object is not destroyed while its Notify is still
    // running.
    if (FObservers->Idle())
        FObservers.reset();
}

// FObservers must not be null on entry. At a reference count of zero no reference is taken, since
// releasing it would bring the count back to zero.
void TTecla3Fields::NotifyAttachedObservers(interfaces::TDocumentEventKind Kind) noexcept
{
    // An observer may drop the last reference to the document while it is told.
    const platform::IntfPtr<TTecla3Fields> keep(RefCount() > 0 ? this : nullptr);
    FObservers->Notify(Kind);
    // Does the drop that RemoveObserver had to put off when the last observer left during the
    // notice.
    if (FObservers && FObservers->Idle())
        FObservers.reset();
}

} // namespace calc::document
