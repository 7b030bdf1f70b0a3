/*
 * Paints other elements of a design in new places: TVKD2Repeat paints a list of them at several
 * offsets, while TVKD2Draw fits a duplicate of one element into a rectangle and can rotate it.
 * Both keep the IDs of their targets and look the elements up through FindDrawn when they are
 * first needed. Both can hide themselves by comparing a text with a filter list, and they share
 * one nesting counter that ends a loop of elements drawing each other. The bgs_transform flag
 * marks the preparation as done; clearing it makes the next Transform prepare again.
 */
#include "model/older/repeatelements.h"

#include "model/older/attributes.h"
#include "model/older/classinfo_p.h"
#include "platform/runtime/stringlist.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"

#include <algorithm>

namespace model {

VKD2_GRAPH_IMPL(TVKD2Repeat)

VKD2_GRAPH_IMPL(TVKD2Draw)

namespace {

// A figure that draws itself through a repeat or draw element would be painted
// without end; deeper nesting than any real form needs is refused.
constexpr int kMaxDrawNesting = 32;
// One counter serves both element kinds, so a loop that passes from a repeat to a draw and back is
// caught too.
int gDrawNesting = 0;

// Counts a paint call for as long as the guard lives, so the count is also restored on an early
// return or an exception. Copying is forbidden because a copy would count down without having
// counted up. TooDeep is asked before a guard is made: with the limit of 32, the 32nd nested paint
// still runs and the 33rd is refused.
class NestingGuard
{
public:
    NestingGuard() { ++gDrawNesting; }
    ~NestingGuard() { --gDrawNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    static bool TooDeep() { return gDrawNesting >= kMaxDrawNesting; }
};

void ReportTooDeep(TVKD2BasicGraph& AElement)
{
    // The error is noted on the element itself, and painting goes on with the others.
    AElement.AddErr(QStringLiteral("Element %1 rysuje sam siebie.").arg(AElement.ID()));
}

bool IsEmptyRect(const TRect& r)
{
    // Reversed sides count as empty too, not just sides of equal value.
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

// The runtime's UnionRect: an empty rectangle does not count.
TRect UnionRect(const TRect& a, const TRect& b)
{
    // Two empty rectangles give one with all sides 0, whatever their own positions were.
    if (IsEmptyRect(a))
        return IsEmptyRect(b) ? TRect{} : b;
    if (IsEmptyRect(b))
        return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

TRect OffsetRect(TRect r, TPoint d)
{
    return TRect{r.Left + d.X, r.Top + d.Y, r.Right + d.X, r.Bottom + d.Y};
}

TPoints PairsOf(const TVariants& Values)
{
    TPoints points;
    // A last value without a partner is dropped: 1, 2, 3 gives the single point (1, 2).
    for (size_t i = 0; i + 1 < Values.size(); i += 2)
        points.push_back(TPoint{Values[i].AsInteger(), Values[i + 1].AsInteger()});
    return points;
}

TVariants PointValues(const TPoints& points)
{
    // The reverse of PairsOf: the point (1, 2) becomes the values 1, 2.
    TVariants values;
    for (const TPoint& p : points) {
        values.emplace_back(int32_t(p.X));
        values.emplace_back(int32_t(p.Y));
    }
    return values;
}

// A visible-filter list from the first value, read as comma text.
void SetFilter(std::unique_ptr<platform::TStringList>& AFilters, const QString& AText)
{
    // The list is created even for an empty text. A filter that exists is different from no
    // filter, which is a null pointer.
    if (!AFilters)
        AFilters = std::make_unique<platform::TStringList>();
    AFilters->SetCommaText(AText);
}

bool HiddenByFilter(const platform::TStringList* AFilters, const QString& AText)
{
    // No filter hides nothing. With the filter 1,2 the text 2 stays visible and the text 3 is
    // hidden.
    return AFilters && AFilters->IndexOf(AText) < 0;
}

void ApplyHidden(TVKD2BasicGraph& AElement, bool AHidden)
{
    // When nothing changes, bgs_transform is left alone, so finished preparation is not thrown
    // away.
    if (AHidden == AElement.Has(bgs_hide))
        return;
    AElement.Exclude(bgs_transform);
    AElement.Exclude(bgs_hide);
    if (AHidden)
        AElement.Include(bgs_hide);
}

// The design's figure with the ID, else its element with the ID.
TVKD2BasicGraph* FindDrawn(IVKD2GraphDesign* ADesign, int AID)
{
    if (!ADesign)
        return nullptr;
    // An entry of another type does not count as a figure, and the search goes on among the
    // elements.
    if (TVKD2BasicGraph* figure = ADesign->FiguresList().ItemByID(AID))
        if (dynamic_cast<TVKD2FigureDefinition*>(figure))
            return figure;
    return ADesign->ElementByID(AID);
}

} // namespace

// ---------------------------------------------------------------------------
// TVKD2Repeat

TVKD2Repeat::TVKD2Repeat(IVKD2GraphDesign* ADesigner)
    : TVKD2GraphicElement(ADesigner), FDrawElements(new TVKD2BasicGraphList)
{ }

TVKD2Repeat::~TVKD2Repeat()
{
    delete FDrawElements;
}

QString TVKD2Repeat::VisibleFilter() const
{
    return FVisibleFilters ? FVisibleFilters->CommaText() : QString();
}

void TVKD2Repeat::SetVisibleFilter(const QString& Value)
{
    SetFilter(FVisibleFilters, Value);
}

bool TVKD2Repeat::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2GraphicElement::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case 1:
        FDrawElementsID.clear();
        for (const platform::Variant& v : Values)
            FDrawElementsID.push_back(v.AsInteger());
        return true;
    case 2:
        FXY = PairsOf(Values);
        return true;
    case 3:
        SetVisibleFilter(Values.front().AsString());
        return true;
    case 4:
        FFilterName = Values.front().AsString();
        return true;
    default:
        return false;
    }
}

bool TVKD2Repeat::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    // The writer counts up from 1, so these four come first and the base class answers for the
    // other indexes.
    if (Index < 1 || Index > 4)
        return TVKD2GraphicElement::GetParamValues(Index, ASymbol, Values, IsNull);
    ASymbol = KeyName(Index);
    Values.clear();
    IsNull = false;
    switch (Index) {
    case 1:
        for (const int id : FDrawElementsID)
            Values.emplace_back(int32_t(id));
        break;
    case 2:
        Values = PointValues(FXY);
        break;
    case 3:
        // Marked as null, a missing filter is left out on writing, so reading the text back does
        // not create one.
        IsNull = !FVisibleFilters;
        if (!IsNull)
            Values.emplace_back(VisibleFilter());
        break;
    default:
        IsNull = FFilterName.isEmpty();
        if (!IsNull)
            Values.emplace_back(FFilterName);
        break;
    }
    return true;
}

void TVKD2Repeat::ResolveElements(bool ADuplicate) const
{
    // 1.
    for (const int id : FDrawElementsID) {
        // Elements already found are skipped, so the method can be called again and adds only what
        // is still missing. An ID that finds nothing is tried anew on the next call.
        if (FDrawElements->ItemByID(id))
            continue;
        TVKD2BasicGraph* found = FindDrawn(FFormulDesign, id);
        if (!found)
            continue;
        // Once the list holds duplicates, an element found later must be duplicated as well, or
        // the list would mix own copies with elements of the design.
        if (FDupElem)
            found = found->GetDuplicate(true);
        FDrawElements->Add(found);
    }
    // 2.
    if (ADuplicate && !FDupElem) {
        // Replaces the design's elements with own copies, so that turning or scaling them does not
        // change the design. The flag set afterwards makes this happen once; otherwise each call
        // would copy the copies.
        for (int i = 0; i < FDrawElements->Count(); ++i)
            FDrawElements->SetItems(i, FDrawElements->Items(i)->GetDuplicate(true));
        FDupElem = true;
    }
}

void TVKD2Repeat::Clear()
{
    TVKD2GraphicElement::Clear();
    // Clears the elements but keeps them in the list.
    for (int i = 0; i < FDrawElements->Count(); ++i)
        FDrawElements->Items(i)->Clear();
}

TVKD2BasicGraph* TVKD2Repeat::ElementByID(int AID)
{
    // Differing counts mean that some ID is not resolved yet. While an ID finds nothing, this
    // lookup is repeated on each call.
    if (int(FDrawElementsID.size()) != FDrawElements->Count())
        ResolveElements(false);
    // Direct members take precedence over elements nested inside them.
    if (TVKD2BasicGraph* own = FDrawElements->ItemByID(AID))
        return own;
    for (int i = 0; i < FDrawElements->Count(); ++i)
        if (TVKD2BasicGraph* found = FDrawElements->Items(i)->ElementByID(AID))
            return found;
    return nullptr;
}

int TVKD2Repeat::ElementCount() const
{
    if (int(FDrawElementsID.size()) != FDrawElements->Count())
        ResolveElements(false);
    // Counts the IDs and not the elements found, so callers must be ready for null from
    // GetElements.
    return int(FDrawElementsID.size());
}

TVKD2BasicGraph* TVKD2Repeat::GetElements(int index) const
{
    if (int(FDrawElementsID.size()) != FDrawElements->Count())
        ResolveElements(false);
    // IDs that found nothing leave the list shorter than the count.
    return index >= 0 && index < FDrawElements->Count() ? FDrawElements->Items(index) : nullptr;
}

void TVKD2Repeat::SetText(const QString& Value)
{
    // The text is not shown; it only decides whether the repeat is visible.
    ApplyHidden(*this, HiddenByFilter(FVisibleFilters.get(), Value));
}

TVKD2BasicGraph* TVKD2Repeat::GetDuplicate(bool)
{
    // The argument is ignored and a copy is always requested. The cast relies on the base class
    // then returning a TVKD2Repeat.
    auto* copy = static_cast<TVKD2Repeat*>(TVKD2GraphicElement::GetDuplicate(true));
    copy->FXY = FXY;
    // Only the IDs are handed over here; the copy looks up its elements by them when it needs
    // them.
    copy->FDrawElementsID = FDrawElementsID;
    if (FVisibleFilters) {
        copy->FVisibleFilters = std::make_unique<platform::TStringList>();
        copy->FVisibleFilters->Assign(*FVisibleFilters);
    }
    return copy;
}

TPoints TVKD2Repeat::GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect)
{
    ResolveElements(false);
    TPoints result;
    for (int i = 0; i < FDrawElements->Count(); ++i) {
        const TPoints points = FDrawElements->Items(i)->GetPoints(APaintParams, AUseTransformate, AOnlyRect);
        for (size_t j = 0; j < FXY.size(); ++j) {
            // Each offset starts from a fresh copy of the points, so the offsets do not add up.
            TPoints moved = points;
            OffsetPoints(moved, FXY[j]);
            if (j == 0)
                result = std::move(moved);
            else
                result.insert(result.end(), moved.begin(), moved.end());
        }
    }
    return result;
}

TRect TVKD2Repeat::GetRect(TPaintParams* APaintParams, bool AUseTransformate)
{
    ResolveElements(false);
    TRect result{};
    for (int i = 0; i < FDrawElements->Count(); ++i) {
        const TRect r = FDrawElements->Items(i)->GetRect(APaintParams, AUseTransformate);
        for (size_t j = 0; j < FXY.size(); ++j)
            result = j == 0 ? OffsetRect(r, FXY[j]) : UnionRect(result, OffsetRect(r, FXY[j]));
    }
    return result;
}

void TVKD2Repeat::MovePosition(TPoint DXY)
{
    TVKD2GraphicElement::MovePosition(DXY);
    ResolveElements(false);
    // Only the offsets move, since the elements may belong to the design. Moving by (5, 0) turns
    // the offsets (0, 0) and (100, 0) into (5, 0) and (105, 0).
    OffsetPoints(FXY, DXY);
}

void TVKD2Repeat::Rotate(TPoint ARotatePoint, int AAngle)
{
    TVKD2GraphicElement::Rotate(ARotatePoint, AAngle);
    // The elements themselves are turned below, so they must be own copies first.
    ResolveElements(true);
    // The offsets turn around the first of them, which therefore stays where it is.
    if (!FXY.empty())
        RotatePoints(FXY, FXY.front(), AAngle);
    for (int i = 0; i < FDrawElements->Count(); ++i) {
        TVKD2BasicGraph* element = FDrawElements->Items(i);
        // Each element turns around its own top left corner, so the corner has to be measured
        // before the rotation.
        const TRect r = element->GetRect(nullptr, true);
        element->Rotate(TPoint{r.Left, r.Top}, AAngle);
    }
}

void TVKD2Repeat::ScaleSize(const TVKD2Scaler& AScaler)
{
    TVKD2GraphicElement::ScaleSize(AScaler);
    // ScaleSize changes the elements, so this too needs own copies. Offsets and elements go
    // through the same scaler, which keeps gaps and sizes in proportion.
    ResolveElements(true);
    FXY = AScaler.MulDivPoints(FXY);
    for (int i = 0; i < FDrawElements->Count(); ++i)
        FDrawElements->Items(i)->ScaleSize(AScaler);
}

bool TVKD2Repeat::Transform(TPaintParams* APaintParams)
{
    const bool result = TVKD2GraphicElement::Transform(APaintParams);
    // The flag is set only when there are IDs to look up, and the base class's result is returned
    // either way.
    if (!Has(bgs_transform) && !FDrawElementsID.empty()) {
        ResolveElements(false);
        Include(bgs_transform);
    }
    return result;
}

void TVKD2Repeat::Paint(TPaintParams* APaintParams)
{
    // 1.
    if (!CheckPaint(APaintParams))
        return;
    // Comes before the checks below, because a new text can change bgs_hide and can clear
    // bgs_transform, which Transform then reads.
    UpdateTextAndParam(APaintParams);
    Transform(APaintParams);
    // 2.
    if (Has(bgs_hide) || FDrawElements->Count() == 0 || FXY.empty() || !APaintParams || !APaintParams->MetaGraphic)
        return;
    // Asked after the test for hidden or empty repeats, so those neither count as a level nor
    // report an error.
    if (NestingGuard::TooDeep()) {
        ReportTooDeep(*this);
        return;
    }
    const NestingGuard guard;
    // 3.
    TVKD2MetaGraphic& meta = *APaintParams->MetaGraphic;
    for (const TPoint& offset : FXY) {
        // The elements paint at their own coordinates while the recording's origin is shifted.
        // DecXY takes the shift back, so the next offset starts from the same origin, and a repeat
        // inside a repeat adds its offsets to the outer ones.
        meta.IncXY(offset);
        for (int i = 0; i < FDrawElements->Count(); ++i)
            FDrawElements->Items(i)->Paint(APaintParams);
        meta.DecXY(offset);
    }
}

// ---------------------------------------------------------------------------
// TVKD2Draw

TVKD2Draw::TVKD2Draw(IVKD2GraphDesign* ADesigner) : TVKD2SimpleGraphElement(ADesigner)
{ }

TVKD2Draw::~TVKD2Draw()
{
    // Both pointers hold counted references, taken in Transform and ResolveElement, and each needs
    // its own release.
    FreeDuplicate();
    BasicRelease(FElement, true);
}

void TVKD2Draw::SetAngle(int Value)
{
    FAngle = Value;
    // The fitted duplicate still has the old angle, so it must be made again.
    Exclude(bgs_transform);
}

QString TVKD2Draw::VisibleFilter() const
{
    return FVisibleFilters ? FVisibleFilters->CommaText() : QString();
}

void TVKD2Draw::SetVisibleFilter(const QString& Value)
{
    SetFilter(FVisibleFilters, Value);
}

bool TVKD2Draw::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    // Layers are the only attributes accepted; false tells the caller that others were refused.
    if (!dynamic_cast<TVKD2CustomLayer*>(AAttribute))
        return false;
    return TVKD2SimpleGraphElement::AddAttribute(AAttribute);
}

bool TVKD2Draw::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2SimpleGraphElement::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case 1:
        FElementID = Values.front().AsInteger();
        return true;
    case 2:
        SetXY(PairsOf(Values));
        return true;
    case 3:
        SetAngle(Values.front().AsInteger());
        return true;
    case 4:
        SetVisibleFilter(Values.front().AsString());
        // The stored text is tested again, so that visibility follows the new filter whichever of
        // the two came first.
        SetText(FText);
        return true;
    case 5:
        FFilterName = Values.front().AsString();
        return true;
    default:
        return false;
    }
}

bool TVKD2Draw::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index < 1 || Index > 5)
        return TVKD2SimpleGraphElement::GetParamValues(Index, ASymbol, Values, IsNull);
    ASymbol = KeyName(Index);
    Values.clear();
    IsNull = false;
    switch (Index) {
    case 1:
        Values.emplace_back(int32_t(FElementID));
        break;
    case 2:
        Values = PointValues(FXY);
        break;
    case 3:
        Values.emplace_back(int32_t(FAngle));
        break;
    case 4:
        IsNull = !FVisibleFilters;
        if (!IsNull)
            Values.emplace_back(VisibleFilter());
        break;
    default:
        IsNull = FFilterName.isEmpty();
        if (!IsNull)
            Values.emplace_back(FFilterName);
        break;
    }
    return true;
}

void TVKD2Draw::SetText(const QString& Value)
{
    // Kept so that a later filter and a duplicate can be tested against the same text.
    FText = Value;
    ApplyHidden(*this, HiddenByFilter(FVisibleFilters.get(), Value));
}

TVKD2BasicGraph* TVKD2Draw::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2SimpleGraphElement::GetDuplicate(ACopy);
    // The base class may return this very element, and then there is nothing to copy.
    if (result == this)
        return result;
    auto* copy = static_cast<TVKD2Draw*>(result);
    copy->FAngle = FAngle;
    copy->FElementID = FElementID;
    copy->FFilterName = FFilterName;
    if (FVisibleFilters) {
        copy->FVisibleFilters = std::make_unique<platform::TStringList>();
        copy->FVisibleFilters->Assign(*FVisibleFilters);
    }
    // Must follow the copying of the filter, because SetText tests the text against the copy's own
    // list.
    copy->SetText(FText);
    // The copy has no fitted duplicate yet: it must fit its own.
    copy->SetState(TVKD2BasicGraphStates(State() & ~bgs_transform));
    return copy;
}

TPoints TVKD2Draw::GetPoints(TPaintParams*, bool AUseTransformate, bool)
{
    TPoints corners;
    // Two points span the rectangle; with fewer there is no shape to return.
    if (FXY.size() < 2)
        return corners;
    RectToPoints(TRect{FXY[0].X, FXY[0].Y, FXY[1].X, FXY[1].Y}, false, corners);
    // Turns around the first point, the same corner that Transform uses, so these corners match
    // the painted drawing.
    if (AUseTransformate && FAngle % 3600 != 0)
        RotatePoints(corners, FXY[0], FAngle);
    return corners;
}

TRect TVKD2Draw::GetRect(TPaintParams* APaintParams, bool AUseTransformate)
{
    if (FXY.size() < 2)
        return TRect{};
    // A rotated drawing reports the box around its turned corners: 100 wide and 50 high becomes 50
    // wide and 100 high at the angle 900.
    if (AUseTransformate && FAngle % 3600 != 0)
        return PointsBoundsRect(GetPoints(APaintParams, true, false));
    return TRect{FXY[0].X, FXY[0].Y, FXY[1].X, FXY[1].Y};
}

void TVKD2Draw::FreeDuplicate()
{
    BasicRelease(FDupElement, true);
    // Paint takes null to mean that there is nothing to draw, and a second release must not meet
    // the old pointer.
    FDupElement = nullptr;
}

void TVKD2Draw::ResolveElement()
{
    // A changed FElementID shows up as a difference from the held element's ID. The duplicate was
    // made from the old element, so it goes as well.
    if (FElement && FElement->ID() != FElementID) {
        BasicRelease(FElement, true);
        FElement = nullptr;
        FreeDuplicate();
    }
    // The ID 0 means that no element is drawn. A lookup that fails leaves the pointer null and is
    // repeated on the next call.
    if (FElementID != 0 && !FElement) {
        FElement = FindDrawn(FFormulDesign, FElementID);
        BasicAddRef(FElement);
    }
}

bool TVKD2Draw::Transform(TPaintParams* APaintParams)
{
    // The attributes are transformed on each call, even when the duplicate is already fitted.
    const bool result = TransformAttributes(APaintParams);
    // 1.
    if (Has(bgs_transform) || FXY.size() < 2)
        return result;
    // 2.
    ResolveElement();
    if (FElement) {
        // Each fit starts from a new duplicate of the element, so repeated fits do not scale or
        // turn the same copy twice.
        FreeDuplicate();
        FDupElement = FElement->GetDuplicate(true);
        BasicAddRef(FDupElement);
        // 3.
        TRect d = FDupElement->GetRect(nullptr, true);
        // The target is taken without rotation, because the angle is applied only as the last
        // step.
        const TRect r = GetRect(nullptr, false);
        // 4.
        TVKD2Scaler scaler(1.0f, 1.0f, static_cast<const TVKD2CustomCanvas*>(nullptr));
        // Width and height get separate ratios, so proportions may change: a duplicate 100 by 100
        // in a target 200 by 50 becomes twice as wide and half as high.
        scaler.SetArgs(r.Right - r.Left, d.Right - d.Left, r.Bottom - r.Top, d.Bottom - d.Top);
        FDupElement->ScaleSize(scaler);
        // 5.
        d = FDupElement->GetRect(nullptr, true);
        // Uses the position measured after scaling: with the left side now at 40 and the target at
        // 100, the duplicate moves by 60. The rotation has to follow, since it turns around the
        // target's corner and the duplicate must already lie there.
        FDupElement->MovePosition(TPoint{r.Left - d.Left, r.Top - d.Top});
        // 6.
        if (FAngle % 3600 != 0)
            FDupElement->Rotate(TPoint{r.Left, r.Top}, FAngle);
    }
    // 7.
    Include(bgs_transform);
    return result;
}

void TVKD2Draw::Paint(TPaintParams* APaintParams)
{
    if (!CheckPaint(APaintParams))
        return;
    // Runs before the test for bgs_hide, so the attributes are painted for a hidden drawing too.
    PaintAttributes(APaintParams);
    if (NestingGuard::TooDeep()) {
        ReportTooDeep(*this);
        return;
    }
    const NestingGuard guard;
    Transform(APaintParams);
    if (Has(bgs_hide) || !FDupElement)
        return;
    // No shift of the origin is needed as in TVKD2Repeat, because Transform has already put the
    // duplicate in its final place.
    FDupElement->Paint(APaintParams);
}

void TVKD2Draw::UpdateTextAndParam(TPaintParams* APaintParams)
{
    // Without an ID there is no field text to ask for. The bgs_NoTextChange flag, set below when
    // the design has no text for this element, spares further requests.
    if (ID() == 0 || Has(bgs_NoTextChange) || !FFormulDesign)
        return;
    QString text;
    TRParamForFieldData param;
    if (!FFormulDesign->GetVisibleTextAndParamForElement(ID(), APaintParams ? APaintParams->FormulDataID : QString(),
                                                         text, param)) {
        Include(bgs_NoTextChange);
        return;
    }
    SetText(text);
    // The element has to be known here, because the colours below are set on it and a duplicate
    // made later by Transform takes its content from it.
    ResolveElement();
    // A field's drawing shows in black.
    if (auto* simple = dynamic_cast<TVKD2SimpleGraphElement*>(FElement)) {
        simple->SetPenColor(0);
        simple->SetBrushColor(0);
    } else if (FElement) {
        // Reaches one level down, to the direct parts of a figure. A null from GetElements fails
        // the cast and is skipped.
        for (int i = 0; i < FElement->ElementCount(); ++i)
            if (auto* inner = dynamic_cast<TVKD2SimpleGraphElement*>(FElement->GetElements(i))) {
                inner->SetPenColor(0);
                inner->SetBrushColor(0);
            }
    }
}

} // namespace model
