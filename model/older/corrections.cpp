/*
 * Keeps sets of corrected field rectangles, reads them from XML and turns them into move-and-scale
 * entries for a design's elements. A set finds a correction by symbol through a hash that is
 * rebuilt when its list changes or when a process-wide counter shows that some held correction got
 * another symbol. Loading takes child objects from the class register and treats unregistered
 * names as parameters of the set. AddFieldCorrectPositions joins the two sides: per field it looks
 * up the correction, measures the field's elements and appends one entry per element found.
 */
#include "model/older/corrections.h"

#include "model/older/classesregister.h"
#include "model/older/classinfo_p.h"
#include "model/older/fielddefinition.h"
#include "model/older/formuldesign.h"
#include "model/older/idbasiclist.h"
#include "model/older/xmlnode.h"

#include "platform/runtime/diagnostics.h"

#include <memory>
#include <algorithm>
#include <utility>
#include <vector>

namespace model {

// Both classes get a null creator, so a register cannot make them from an element name; the set's
// LoadFromNode reports a name registered for such a class as misplaced.
VKD2_ABSTRACT_IMPL(TVKD2CustomFieldCorrect)

VKD2_ABSTRACT_IMPL(TVKD2CustomFieldsCorrect)

namespace {

// A design brings its own register. Without one the process-wide graph register is used, which is
// nil before start-up and after shut-down, so the result may be nil.
TVKD2ClassesRegister* RegisterOf(IVKD2GraphDesign* ADesign)
{
    return ADesign ? ADesign->GraphRegister() : GraphClassesRegister();
}

QString NamedMessage(const char* AText, const QString& AName)
{
    return QString::fromUtf8(AText).replace(QStringLiteral("%s"), AName);
}

// Union of two rectangles as the framework forms it: an empty one adds nothing.
TRect UnionRect(const TRect& a, const TRect& b)
{
    // Zero width or height already counts as empty: a rectangle with Left 5 and Right 5 leaves the
    // other operand unchanged, however tall it is.
    const auto empty = [](const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; };
    if (empty(a))
        return empty(b) ? TRect{} : b;
    if (empty(b))
        return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

// One counter serves all sets, so a symbol changed in one set also makes the others rebuild their
// index at the next look-up. That costs time but cannot give a wrong answer.
uint64_t& SymbolGenerationCounter()
{
    static uint64_t generation = 0;
    return generation;
}

// The elements of a design by ID, gathered once for a pass over every field: the
// design's own look-up walks its figures and pages for each ID. Gathered in the order
// that look-up searches (the figures, then the pages; in each, its own elements before
// those nested in them, one nested element wholly before the next), the first element
// of an ID kept; an ID not gathered is asked of the design.
class TElementIndex
{
public:
    explicit TElementIndex(IVKD2GraphDesign& ADesign) : FDesign(ADesign)
    {
        // For another kind of design nothing is gathered, and every look-up falls through to the
        // design itself.
        auto* design = dynamic_cast<TVKD2FormulDesign*>(&ADesign);
        if (!design)
            return;
        for (int i = 0; i < design->FigureDefCount(); ++i)
            Gather(design->FigureDefinition(i));
        for (int i = 0; i < design->PageDefCount(); ++i)
            Gather(design->PageDefinition(i));
        // By ID, the first gathered first among equal IDs; one array is kinder to the
        // cache than a node per element.
        std::stable_sort(FByID.begin(), FByID.end(),
                         [](const TEntry& a, const TEntry& b) { return a.first < b.first; });
    }

    TVKD2BasicGraph* ElementByID(int AID) const
    {
        // The lower bound lands on the first entry of an equal run, which the stable sort left as
        // the first gathered. With an ordinary sort, an ID used twice could resolve to a different
        // element than the design's own look-up gives.
        const auto found = std::lower_bound(FByID.begin(), FByID.end(), AID,
                                            [](const TEntry& a, int id) { return a.first < id; });
        return found != FByID.end() && found->first == AID ? found->second : FDesign.ElementByID(AID);
    }

private:
    using TEntry = std::pair<int, TVKD2BasicGraph*>;

    // Two passes keep the search order: all direct elements first, then the nested ones. If a
    // holder has elements 5 and 7, and 5 contains another 7, the direct 7 is gathered first and
    // wins.
    void Gather(TVKD2BasicGraph* AHolder)
    {
        if (!AHolder)
            return;
        const int count = AHolder->ElementCount();
        for (int i = 0; i < count; ++i)
            if (TVKD2BasicGraph* element = AHolder->GetElements(i))
                FByID.emplace_back(element->ID(), element);
        for (int i = 0; i < count; ++i)
            if (TVKD2BasicGraph* element = AHolder->GetElements(i); element && element->ElementCount() > 0)
                Gather(element);
    }

    // The index holds a reference and raw pointers, so it must not outlive the design, and the
    // elements must stay in place while it is used.
    IVKD2GraphDesign& FDesign;
    std::vector<TEntry> FByID;
};

std::unique_ptr<TVKD2FieldsCorrectList>& UserList()
{
    static std::unique_ptr<TVKD2FieldsCorrectList> list;
    return list;
}

} // namespace

// ---------------------------------------------------------------------------
// TVKD2CustomFieldCorrect

void TVKD2CustomFieldCorrect::SetFieldSymbol(const QString& Value)
{
    StoreFieldSymbol(Value);
}

uint64_t TVKD2CustomFieldCorrect::SymbolGeneration()
{
    return SymbolGenerationCounter();
}

// An equal value returns early, so writing the same symbol again does not make the sets rebuild
// their indexes.
void TVKD2CustomFieldCorrect::StoreFieldSymbol(const QString& Value)
{
    if (Value == FFieldSymbol)
        return;
    FFieldSymbol = Value;
    // A correction nobody holds yet is in no set's index; one that is held may be.
    if (RefCount() > 0)
        ++SymbolGenerationCounter();
}

// A destination of another type, or null, is left untouched without any message.
void TVKD2CustomFieldCorrect::AssignTo(TVKD2BasicGraph* Dest) const
{
    if (auto* dest = dynamic_cast<TVKD2CustomFieldCorrect*>(Dest)) {
        dest->StoreFieldSymbol(FFieldSymbol);
        dest->FRectNew = FRectNew;
    }
}

// The long attribute SYMBOL wins over the short S, even when it is present but empty. A child that
// is refused turns the result to false but does not stop the loop, so the parameters after it are
// still read.
bool TVKD2CustomFieldCorrect::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    TVKD2BasicGraphNoAbstract::LoadFromNode(XMLParser, ActualNode);
    if (ActualNode.HasAttribute(QStringLiteral("SYMBOL")))
        StoreFieldSymbol(ActualNode.Attribute(QStringLiteral("SYMBOL")));
    else if (ActualNode.HasAttribute(QStringLiteral("S")))
        StoreFieldSymbol(ActualNode.Attribute(QStringLiteral("S")));
    bool result = true;
    TVKD2ClassesRegister* reg = RegisterOf(FFormulDesign);
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement())
        if (!LoadParamsFromNode(child, reg))
            result = false;
    return result;
}

// ---------------------------------------------------------------------------
// TVKD2CustomFieldsCorrect

TVKD2CustomFieldsCorrect::TVKD2CustomFieldsCorrect(IVKD2GraphDesign* ADesigner)
    : TVKD2BasicGraphNoAbstract(ADesigner), FFieldList(new TVKD2BasicGraphList)
{ }

// The symbol index holds bare pointers and owns nothing; the list is the only thing to free here.
TVKD2CustomFieldsCorrect::~TVKD2CustomFieldsCorrect()
{
    delete FFieldList;
}

QString TVKD2CustomFieldsCorrect::ID() const
{
    if (!FID.isEmpty())
        return FID;
    // Works on a copy, so the title keeps its blanks: "My form" gives "My_form". The ID is formed
    // at each call, so a set without a stored ID changes its ID along with its title.
    return QString(FTitle).replace(u' ', u'_');
}

QString TVKD2CustomFieldsCorrect::FormulSymbol() const
{
    return FFormulDesign ? FFormulDesign->FormulSymbol() : QString();
}

QString TVKD2CustomFieldsCorrect::FormulVersion() const
{
    return FFormulDesign ? FFormulDesign->FormulVersion() : QString();
}

int TVKD2CustomFieldsCorrect::Add(TVKD2CustomFieldCorrect* AFieldCorrect)
{
    // A refused correction is not freed here; the caller still has to deal with it, as AssignTo
    // does. The symbol look-up must run before the list grows, because it may rebuild the index
    // that is extended below.
    if (!AFieldCorrect || AFieldCorrect->FieldSymbol().isEmpty()
        || FieldCorrectByFieldSymbol(AFieldCorrect->FieldSymbol()))
        return -1;
    const int index = FFieldList->Add(AFieldCorrect);
    // The look-up above left the index current; the new symbol is not in it yet.
    FBySymbol.insert(AFieldCorrect->FieldSymbol(), AFieldCorrect);
    return index;
}

TVKD2CustomFieldCorrect* TVKD2CustomFieldsCorrect::FieldCorrect(int Index) const
{
    return static_cast<TVKD2CustomFieldCorrect*>(FFieldList->Items(Index));
}

const QHash<QString, TVKD2CustomFieldCorrect*>& TVKD2CustomFieldsCorrect::SymbolIndex() const
{
    const uint64_t generation = TVKD2CustomFieldCorrect::SymbolGeneration();
    // Both tests are needed. The flag covers changes of this set's list, the counter covers
    // symbols changed inside held corrections; a new set starts at generation 0, which can equal
    // the counter before anything has been indexed.
    if (FIndexValid && FIndexGeneration == generation)
        return FBySymbol;
    FBySymbol.clear();
    FBySymbol.reserve(Count());
    // Walked last to first, so that the first correction of a symbol is the one kept.
    for (int i = Count() - 1; i >= 0; --i)
        FBySymbol.insert(FieldCorrect(i)->FieldSymbol(), FieldCorrect(i));
    FIndexGeneration = generation;
    FIndexValid = true;
    return FBySymbol;
}

TVKD2CustomFieldCorrect* TVKD2CustomFieldsCorrect::FieldCorrectByFieldSymbol(const QString& ASymbol) const
{
    return SymbolIndex().value(ASymbol, nullptr);
}

// The index is dropped even if the correction turns out to be absent, which costs no more than a
// rebuild.
bool TVKD2CustomFieldsCorrect::RemoveFieldCorect(TVKD2CustomFieldCorrect* AFieldCorrect)
{
    // Before the release: the correction may go with it.
    FieldListChanged();
    return FFieldList->Remove(AFieldCorrect) >= 0;
}

int TVKD2CustomFieldsCorrect::Count() const
{
    return FFieldList->Count();
}

void TVKD2CustomFieldsCorrect::Clear()
{
    TVKD2BasicGraphNoAbstract::Clear();
    // The old pointers stay in the hash until the next look-up, but the cleared flag makes that
    // look-up empty and refill it before reading.
    FieldListChanged();
    FFieldList->Clear();
}

void TVKD2CustomFieldsCorrect::AssignTo(TVKD2BasicGraph* Dest) const
{
    auto* dest = dynamic_cast<TVKD2CustomFieldsCorrect*>(Dest);
    // Assigning a set to itself must stop here, since clearing the destination would destroy the
    // corrections about to be copied.
    if (!dest || dest == this)
        return;
    dest->FID = FID;
    dest->FTitle = FTitle;
    dest->FieldListChanged();
    dest->FFieldList->Clear();
    for (int i = 0; i < Count(); ++i) {
        TVKD2CustomFieldCorrect* source = FieldCorrect(i);
        // Each copy is made for the destination's design, not the source's, and CreateSame keeps
        // the concrete type of the source correction.
        auto* copy = static_cast<TVKD2CustomFieldCorrect*>(source->CreateSame(dest->FFormulDesign));
        copy->Assign(*source);
        // Add refuses empty and repeated symbols, which a loaded set may contain. Of two
        // corrections for one symbol only the first is copied, so the destination can end up with
        // fewer entries than the source.
        if (dest->Add(copy) < 0)
            FreeIfUnheld(copy);
    }
}

bool TVKD2CustomFieldsCorrect::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    if (ActualNode.HasAttribute(QStringLiteral("ID")))
        FID = ActualNode.Attribute(QStringLiteral("ID"));
    if (ActualNode.HasAttribute(QStringLiteral("TITLE")))
        FTitle = ActualNode.Attribute(QStringLiteral("TITLE"));
    else if (ActualNode.HasAttribute(QStringLiteral("T")))
        FTitle = ActualNode.Attribute(QStringLiteral("T"));
    TVKD2ClassesRegister* reg = RegisterOf(FFormulDesign);
    TUnknownElements unknown;
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement()) {
        const QString name = child.NodeName();
        // No object means one of three things: there is no register, the name is unknown to it, or
        // its class has no creator. Only the last is a misplaced element; the other two are tried
        // as a parameter first.
        TVKD2Basic* object = reg ? reg->CreateByKeyName(name) : nullptr;
        if (!object) {
            if (!reg || !reg->ClassByKeyName(name)) {
                if (!LoadParamsFromNode(child, reg))
                    unknown.Add(name);
            } else {
                AddErr(NamedMessage("Niewłaściwe miejsce elementu %s.", name));
            }
            continue;
        }
        // The design has to be set before the object reads its node, because a correction picks
        // its register from the design while loading.
        if (auto* graph = dynamic_cast<TVKD2BasicGraph*>(object))
            graph->SetFormulDesign(FFormulDesign);
        const bool read = object->LoadFromNode(XMLParser, child);
        if (read) {
            // Appended as read: a second correction of one symbol stays, the first
            // is the one found.
            if (auto* correct = dynamic_cast<TVKD2CustomFieldCorrect*>(object)) {
                FieldListChanged();
                FFieldList->Add(correct);
            }
            else
                AddErr(NamedMessage("Niewłaściwe miejsce elementu %s.", name));
        }
        // The list holds a reference to what it took, so a count of zero marks an object that
        // failed to read or did not belong here.
        if (object->RefCount() == 0)
            delete object;
    }
    // Unknown names are gathered during the loop and reported once it ends, after the
    // misplaced-element messages.
    unknown.Report([&](const QString& name) { return NamedMessage("Nieznany element %s.", name); },
                   [&](const QString& text) { AddErr(text); });
    // Problems show up only through AddErr; the result does not tell a caller whether all children
    // were understood.
    return true;
}

// ---------------------------------------------------------------------------
// TVKD2FieldsCorrectList

int TVKD2FieldsCorrectList::Count(const QString& AFormulSymbol, const QString& AFormulVersion) const
{
    int n = 0;
    // Both comparisons are exact and case-sensitive. A set without a design answers empty strings
    // and so counts only when both arguments are empty.
    for (int i = 0; i < Count(); ++i)
        if (FieldsCorrect(i)->FormulSymbol() == AFormulSymbol && FieldsCorrect(i)->FormulVersion() == AFormulVersion)
            ++n;
    return n;
}

TVKD2CustomFieldsCorrect* TVKD2FieldsCorrectList::FieldsCorrect(int Index) const
{
    return static_cast<TVKD2CustomFieldsCorrect*>(FList.Items(Index));
}

TVKD2CustomFieldsCorrect* TVKD2FieldsCorrectList::FieldsCorrectByID(const QString& AID) const
{
    // Compares the effective ID, so a set with no stored ID is also found by its title with
    // underscores. If two sets share an ID, the earlier one hides the later.
    for (int i = 0; i < Count(); ++i)
        if (FieldsCorrect(i)->ID() == AID)
            return FieldsCorrect(i);
    return nullptr;
}

// The reference is valid until FreeUserFieldsCorrectList; a call after that makes a new, empty
// list.
TVKD2FieldsCorrectList& UserFieldsCorrectList()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    std::unique_ptr<TVKD2FieldsCorrectList>& list = UserList();
    if (!list)
        list = std::make_unique<TVKD2FieldsCorrectList>();
    return *list;
}

void FreeUserFieldsCorrectList()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    UserList().reset();
}

// ---------------------------------------------------------------------------
// Applying a set

void AddFieldCorrectPositions(IVKD2GraphDesign& ADesign, TVKD2DataFieldsDefinitions& AFields,
                              const TVKD2CustomFieldsCorrect& ASet, TVKD2IDBasicList& AEntries)
{
    TPaintParams params;
    const TElementIndex elements(ADesign);
    for (int f = 0; f < AFields.Count(); ++f) {
        // 1.
        TVKD2FieldDefinition* field = AFields.FieldDefinition(f);
        const TVKD2CustomFieldCorrect* correct = ASet.FieldCorrectByFieldSymbol(field->Symbol());
        if (!correct)
            continue;
        // 2.
        const TRect k = correct->RectNew();
        // A field with no graphic elements keeps this value, and step 4 then has nothing to add.
        TRect r = k;
        for (int i = 0; i < field->GraphicElementCount(); ++i) {
            TVKD2BasicGraph* element = elements.ElementByID(field->GetGraphicElementID(i));
            if (!element)
                continue;
            const TRect er = element->GetRect(&params, false);
            r = i == 0 ? er : UnionRect(r, er);
        }
        // 3.
        const int dw = r.Right - r.Left + 1;
        const int dh = r.Bottom - r.Top + 1;
        const double scaleWidth = dw == 0 ? 1.0 : double(k.Right - k.Left) / double(dw);
        const double scaleHeight = dh == 0 ? 1.0 : double(k.Bottom - k.Top) / double(dh);
        // 4.
        for (int i = 0; i < field->GraphicElementCount(); ++i) {
            // A second pass is needed because the scale is known only once all the field's
            // elements have been measured. The entries of one field differ only in their ID;
            // scales and both corner points are shared.
            TVKD2BasicGraph* element = elements.ElementByID(field->GetGraphicElementID(i));
            if (!element)
                continue;
            auto* entry = new TCorrectPositionElement;
            entry->SetID(element->ID());
            entry->ScaleHeight = scaleHeight;
            entry->ScaleWidth = scaleWidth;
            entry->OrgPosition = TPoint{r.Left, r.Top};
            entry->NewPosition = TPoint{k.Left, k.Top};
            AEntries.Add(entry);
        }
    }
}

} // namespace model
