/*
 * Builds a page or a nested figure from its definition, paints it and edits its fields in place. A
 * new definition is turned by the element factory into shapes, child figures and field rectangles,
 * held in one list in creation order and another in paint order; the rectangles are then tied to
 * the document's data fields. A page is usually built in two passes, field rectangles first and
 * the rest when it is painted or edited. Editing runs from StartEditor through CreateFieldEditor
 * to StopEditor, which stores, recalculates and redraws. Tab navigation and text refreshes work on
 * the same rectangles, asking the sub-field frame where one is open.
 */
#include "editor/classes/rysownik.h"

#include "editor/classes/dokument.h"
#include "editor/classes/elementfactory.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/numbereditors.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/ramkapodpol.h"
#include "editor/classes/texteditor.h"
#include "editor/controls/timersource.h"
#include "editor/windows/fieldwindows.h"
#include "interfaces/enginevalues.h"
#include "model/newer/documentdata.h"
#include "model/newer/fieldformat.h"
#include "model/newer/fieldrectangle.h"
#include "model/newer/notes.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace editor {

using namespace model;
using interfaces::IFormularzeZUV_DataField;
using platform::IntfPtr;

// An entry holds either a shape or a QObject. For the object the interface is found by a cross
// cast, so the result is null both for an entry whose object has died and for an object without
// that interface; callers test for null.
IElementGraficzny* TElementEntry::Intf() const
{
    if (Shape)
        return Shape.Get();
    return dynamic_cast<IElementGraficzny*>(Object.data());
}

TFMRysownik::TFMRysownik(QGraphicsItem* AParent)
    : QGraphicsObject(AParent), FFactory(std::make_unique<TElementFactory>(*this))
{
    setFlag(ItemClipsChildrenToShape, true);
    // Makes Qt hand paint the area really exposed. Without this flag exposedRect is the whole
    // bounding rectangle, and the area tests in PaintContent would skip nothing.
    setFlag(ItemUsesExtendedStyleOption, true);
    // Navigation reaches the sub-fields through this page's own frame and containers.
    OnGetSubFieldFrameDrawer = [this]() -> TFMRysownik* {
        TRamkaPodpol* frame = RamkaPodpol();
        // The frame is kept and reused between fields, so its existence alone proves nothing: it
        // must be visible and attached to the editor open now.
        if (!frame || !frame->isVisible() || !FFieldEditor || frame->FieldEditor() != FFieldEditor)
            return nullptr;
        return frame->MainRysownik();
    };
    OnGetSubDrawers = [this] {
        std::vector<TFMRysownik*> drawers;
        // Hidden containers are left out, so the search for a field does not lead into a form the
        // user cannot see.
        for (TPodrysownik* container : FPodrysownicy)
            if (container && container->isVisible())
                if (TFMRysownik* drawer = container->MainRysownik())
                    drawers.push_back(drawer);
        return drawers;
    };
}

TFMRysownik::~TFMRysownik()
{
    // Set before the first delete: the objects deleted below signal destroyed, and OnItemDestroyed
    // would otherwise go through the lists while they are being emptied.
    FDestroying = true;
    delete FFieldEditor;
    FFieldEditor = nullptr;
    // The containers leave while this drawer is whole (child items would go after it).
    for (TPodrysownik* container : std::exchange(FPodrysownicy, {}))
        delete container;
    FMainShapeList.clear();
    FListaFieldRectangle.clear();
    for (auto it = FElementyGraficzne.rbegin(); it != FElementyGraficzne.rend(); ++it)
        if (it->Object) {
            QObject* object = it->Object.data();
            // The entry is emptied before the delete, so nothing that runs during the object's
            // destruction finds it through this list.
            it->Object = nullptr;
            delete object;
        }
    FElementyGraficzne.clear();
}

TFMFigura::TFMFigura(QGraphicsItem* AParent) : TFMRysownik(AParent)
{
    // Painted by its parent drawer, in the parent's paint order.
    setFlag(ItemHasNoContents, true);
}

// --- definition and build --------------------------------------------------------------

void TFMRysownik::SetDefinicjaRysunku(interfaces::IVKD5ElementGraficznyZlozony* Value)
{
    if (FDefinicjaRysunku.Get() == Value)
        return;
    // ClearDrawing also drops the held definition and sets the pass counter back to 0, so the new
    // definition is assigned after it. In the other order TworzRysunek would find no definition
    // and build nothing.
    ClearDrawing();
    FDefinicjaRysunku = Value;
    TworzRysunek();
}

TFMDokument* TFMRysownik::Dokument() const
{
    return FDokument.data();
}

// The drawing stays as it is and the rectangles are tied to the new document's fields. With a null
// document they are all detached.
void TFMRysownik::SetDokument(TFMDokument* Value)
{
    if (FDokument == Value)
        return;
    FDokument = Value;
    AttachDataFields();
}

// Climbs through every kind of item, not just the direct parent, so a drawer lying inside a
// container still finds the page drawer around that container.
TFMRysownik* TFMRysownik::GetParentRysownik() const
{
    for (QGraphicsItem* item = parentItem(); item; item = item->parentItem())
        if (auto* drawer = dynamic_cast<TFMRysownik*>(item))
            return drawer;
    return nullptr;
}

TFMRysownik* TFMRysownik::GetTopRysownik()
{
    TFMRysownik* top = this;
    while (TFMRysownik* parent = top->GetParentRysownik())
        top = parent;
    return top;
}

// The enclosing drawer comes first; only an outermost drawer looks for a pages viewer among the
// views of its scene. Null means that this drawer is itself the top, as when the page is shown by
// no viewer.
IFMEditorController* TFMRysownik::GetParentEditorControler() const
{
    if (TFMRysownik* parent = GetParentRysownik())
        return parent;
    if (scene())
        for (QGraphicsView* view : scene()->views())
            if (auto* viewer = qobject_cast<TFMPagesViewer*>(view))
                return viewer;
    return nullptr;
}

// Starts at this drawer and moves up only to a controller that exists, so the result is not null.
// Callers compare it with this to avoid calling themselves.
IFMEditorController* TFMRysownik::GetTopEditorControler()
{
    IFMEditorController* top = this;
    while (IFMEditorController* parent = top->GetParentEditorControler())
        top = parent;
    return top;
}

IMainFieldEditor* TFMRysownik::GetFieldEditor() const
{
    return FFieldEditor;
}

void TFMRysownik::LoadEditor()
{
    if (FFieldEditor)
        FFieldEditor->Load(true);
}

// With nothing modified no value is written; the rectangle's text is refreshed instead.
void TFMRysownik::SaveEditor()
{
    if (!FFieldEditor)
        return;
    if (FFieldEditor->Modified())
        FFieldEditor->Save(false, true);
    else if (TFieldRectangle* rect = FFieldEditor->FieldRectangle())
        rect->UpdateText(false, true);
}

// Hands changed separators and date format to the open editor without closing it. An editor that
// is not a TMainTextEditor, or a rectangle without a data field, is left alone.
void TFMRysownik::UpdateEditorFormats()
{
    auto* editor = qobject_cast<TMainTextEditor*>(FFieldEditor);
    TFieldRectangle* rect = editor ? editor->FieldRectangle() : nullptr;
    if (!rect || !rect->DataField())
        return;
    QString dateFormat;
    QChar dateChar, thousandChar, decimalChar;
    model::GetDataFieldFormat(FDokument ? FDokument->DefFormularza() : nullptr, GetDaneDokumentu(), rect->DataField(),
                              true, dateFormat, dateChar, thousandChar, decimalChar);
    editor->UpdateFormats(decimalChar, thousandChar, dateFormat, dateChar);
    rect->UpdatePanels(false);
}

void TFMRysownik::SetHideMode(bool Value)
{
    if (FFieldEditor)
        FFieldEditor->SetHideMode(Value);
}

model::IVKD5DaneDokumentu* TFMRysownik::GetDaneDokumentu() const
{
    return FDokument ? FDokument->DaneDokumentu() : nullptr;
}

// Gives 0 when the definition is not that of a page, for example for a figure.
int32_t TFMRysownik::GetPageNumber() const
{
    auto* page = ObjectAs<TVKD5DefinicjaRysunkuStrony>(FDefinicjaRysunku.Get());
    return page ? page->GetPageNumber() : 0;
}

// Empties the drawer for another build. The open editor is deleted first, while the rectangle it
// works on still exists, and Save is not called for it: a caller that wants the typed text kept
// must save or stop the editor before.
void TFMRysownik::ClearDrawing()
{
    delete FFieldEditor;
    FFieldEditor = nullptr;
    // Here OnItemDestroyed does run inside each delete. It empties entries of this list but does
    // not remove them, so the iterator stays valid; erasing there would break this loop.
    for (auto it = FElementyGraficzne.rbegin(); it != FElementyGraficzne.rend(); ++it)
        if (it->Object) {
            QObject* object = it->Object.data();
            it->Object = nullptr;
            delete object;
        }
    FElementyGraficzne.clear();
    FMainShapeList.clear();
    FListaFieldRectangle.clear();
    FIDIndex.clear();
    FDefinicjaRysunku = nullptr;
    // TworzRysunek refuses to work once the counter is above 1, so without this reset the next
    // definition would stay unbuilt.
    FTworzRysunek_Przebieg = 0;
    FTworzRysunek_statycznie = false;
    FSVGCount = 0;
}

// The counter tells how far the build has come: 0 nothing, 1 a page with its field rectangles, 2
// complete. A plain page takes two calls (0 to 1, then 1 to 2). A page holding SVG, or a
// definition that is no page, is set to 1 inside the call and raised to 2 at its end, so one call
// completes it.
void TFMRysownik::TworzRysunek()
{
    // Cheap way out for a finished drawing: paint and PaintContent call this method each time they
    // run.
    if (!FDefinicjaRysunku || FTworzRysunek_Przebieg > 1)
        return;
    auto* composite = ObjectAs<TVKD5ElementGraficznyZlozony>(FDefinicjaRysunku.Get());
    if (!composite)
        return;
    auto* page = ObjectAs<TVKD5DefinicjaRysunkuStrony>(FDefinicjaRysunku.Get());
    FIDIndex.clear();
    FFactory->Clear();
    // The bounding rectangle is made from the design size changed below, and Qt must hear of that
    // before it happens, or the scene keeps looking for the item in its old place.
    prepareGeometryChange();
    try {
        bool secondPass = true;
        if (FTworzRysunek_Przebieg == 0 && page) {
            const core::TRect r = page->GetRect();
            // Definition coordinates are divided by 10. A page 2100 wide with left and right
            // margins of 5 gets 2100 / 10 + 5 + 5 = 220.
            FOriginalHeight = (r.Bottom - r.Top) / 10.0 + FMargins.top() + FMargins.bottom();
            FOriginalWidth = (r.Right - r.Left) / 10.0 + FMargins.left() + FMargins.right();
            // The copies keep the size without sub-field frames. UpdateSizeWithPodrysownicy starts
            // from them, which lets the page shrink again when a frame is hidden.
            FOriginalHeightOrg = FOriginalHeight;
            FOriginalWidthOrg = FOriginalWidth;
            // Creating the rectangles alone is enough for the data fields to be attached and
            // searched before the page has been painted.
            for (int32_t i = 0; i < composite->ElementyCount(); ++i) {
                const auto element = composite->GetElementy(i);
                if (ObjectAs<TVKD5FieldRectangle>(element))
                    FFactory->CreateElementShapes(element.Get(), 0, 0);
                else if (!FTworzRysunek_statycznie && DefinitionHoldsSVG(element.Get())) {
                    // One element with SVG is enough; the flag makes the second pass run within
                    // this call, and the remaining elements need not be examined for it.
                    FTworzRysunek_statycznie = true;
                }
            }
            if (FTworzRysunek_statycznie)
                FTworzRysunek_Przebieg = 1;
            else
                secondPass = false;
        } else if (FTworzRysunek_Przebieg == 0) {
            // There is no separate field pass for a definition that is not a page, so it goes
            // straight to the full one.
            FTworzRysunek_Przebieg = 1;
        }
        if (secondPass) {
            for (int32_t i = 0; i < composite->ElementyCount(); ++i) {
                const auto element = composite->GetElementy(i);
                // A page already has its rectangles from the first pass, and creating them again
                // would double them. Other definitions get theirs in this loop.
                if (page && ObjectAs<TVKD5FieldRectangle>(element))
                    continue;
                FFactory->CreateElementShapes(element.Get(), 0, 0);
            }
            FFactory->FlushLines();
            FFactory->FlushRectangles();
            FFactory->LinkFieldRectangles();
            // Shifts and measures what the lists hold, so it follows the last factory call; a
            // shape added after it would miss the shift.
            Normalise(FFactory->ExtentRight, FFactory->ExtentBottom);
        }
    } catch (...) {
        // The end of a build runs also when the factory raises (below), then the
        // exception goes on.
        FFactory->Clear();
        // Together with the increment below the counter reaches at least 2, so a definition that
        // raised once is not built again on every paint.
        if (FTworzRysunek_Przebieg == 0)
            FTworzRysunek_Przebieg = 1;
        ApplyActiveLayers();
        RecalcAbsolute();
        FIDIndex.clear();
        ++FTworzRysunek_Przebieg;
        throw;
    }
    // The counter is still 0 here just after a page's field pass. Layers and geometry then wait
    // for the pass that creates the shapes.
    if (FTworzRysunek_Przebieg > 0) {
        ApplyActiveLayers();
        for (const TElementEntry& e : FElementyGraficzne)
            if (IElementGraficzny* intf = e.Intf())
                intf->SetNewScene(this);
        RecalcAbsolute();
        RecalcUpdateRect();
    }
    ++FTworzRysunek_Przebieg;
    // Runs after either pass, so a page's rectangles have their data fields as soon as they exist.
    AttachDataFields();
    // Replays a text refresh that was asked for too early: AktualizujTekstyElementow only leaves
    // this flag while the counter is below 2.
    if (FTworzRysunek_Przebieg > 1 && FWymaganeAktualizujTekstyElementow) {
        FWymaganeAktualizujTekstyElementow = false;
        AktualizujTekstyElementow(true);
    }
    // The size given stays; a new design size changes the scale.
    ApplyDisplaySize();
    update();
}

// Moves the contents so that the leftmost and topmost edges land on the margins, then takes the
// size from the extents. With margins of 5, a least left of -20 and a right extent of 300,
// everything moves by 25, the extent becomes 320 and the width 320 + 5 + 5 = 330. If both least
// values are 0, nothing moves.
void TFMRysownik::Normalise(double ExtentW, double ExtentH)
{
    double least_left = 0, least_top = 0;
    // The first rectangle sets the minimum instead of being compared with 0. Otherwise contents
    // lying wholly at positive coordinates, say from 30 on, would give 0 and not be moved to the
    // margin.
    bool any = false;
    auto see = [&](const QRectF& r) {
        if (!any) {
            least_left = r.left();
            least_top = r.top();
            any = true;
        } else {
            least_left = std::min(least_left, r.left());
            least_top = std::min(least_top, r.top());
        }
    };
    for (const TElementEntry& e : FMainShapeList)
        if (e.Shape)
            see(e.Shape->GetRect());
    // A child item counts with its position alone, as a rectangle of no size, since just the least
    // left and top are looked for.
    for (QGraphicsItem* child : childItems())
        see(QRectF(child->pos(), QSizeF(0, 0)));
    for (TFieldRectangle* r : FListaFieldRectangle)
        if (r)
            see(r->DrawerRect);
    if (any && (least_left != 0 || least_top != 0)) {
        const QPointF by(FMargins.left() - least_left, FMargins.top() - least_top);
        for (const TElementEntry& e : FMainShapeList)
            if (e.Shape)
                e.Shape->SetPosition(e.Shape->Position() + by);
        for (QGraphicsItem* child : childItems())
            child->setPos(child->pos() + by);
        for (TFieldRectangle* r : FListaFieldRectangle)
            if (r)
                r->DrawerRect.translate(by);
        // The extents were measured from 0. Less the least edge, they give the width and height
        // the contents really take.
        ExtentW -= least_left;
        ExtentH -= least_top;
    }
    FOriginalHeight = ExtentH + FMargins.top() + FMargins.bottom();
    FOriginalWidth = ExtentW + FMargins.left() + FMargins.right();
    FOriginalHeightOrg = FOriginalHeight;
    FOriginalWidthOrg = FOriginalWidth;
    // A page gets an opaque white sheet of the full design size. It is made after the shift, so it
    // stays at 0, 0, and goes to the front of the paint list, under all the rest. It is not in the
    // creation list, so neither the ID index nor the layers reach it.
    if (ObjectAs<TVKD5DefinicjaRysunkuStrony>(FDefinicjaRysunku.Get())) {
        auto background = core::NewIntf<TRectangles>();
        background->SetPosition({0, 0});
        background->SetSize(ExtentW, ExtentH);
        background->AddRect(QRectF(0, 0, FOriginalWidth, FOriginalHeight));
        background->Fill().Color = 0xFFFFFFFF;
        background->Fill().Kind = TBrushKind::Solid;
        background->SetParent(this);
        background->SetVisible(true);
        FMainShapeList.insert(FMainShapeList.begin(), TElementEntry{background, nullptr});
    }
}

// The wanted size is remembered, so a later build with another design size is scaled to it again.
// An empty size stands for the design size, that is a scale of 1.
void TFMRysownik::SetDisplaySize(QSizeF Size)
{
    FDisplaySize = Size;
    ApplyDisplaySize();
}

void TFMRysownik::ApplyDisplaySize()
{
    // Before the first build there is no design size to divide by. TworzRysunek calls this method
    // again at its end.
    if (FOriginalWidth <= 0 || FOriginalHeight <= 0)
        return;
    const QSizeF size = FDisplaySize.isEmpty() ? QSizeF(FOriginalWidth, FOriginalHeight) : FDisplaySize;
    // The new scale replaces the old one, so repeated calls do not add up. A design of 200 by 300
    // shown at 400 by 600 is scaled by 2 in both directions.
    setTransform(QTransform::fromScale(size.width() / FOriginalWidth, size.height() / FOriginalHeight));
}

// --- element lists -------------------------------------------------------------------

void TFMRysownik::AppendToIndex(int32_t AID, int Position)
{
    // An ID of 0 means that the element has none. Position is a place in the creation list, not in
    // the paint list.
    if (AID != 0)
        FIDIndex.emplace(AID, Position);
}

void TFMRysownik::AddElement(TMainShape* Shape)
{
    FElementyGraficzne.push_back({TMainShapePtr(Shape), nullptr});
    FMainShapeList.push_back({TMainShapePtr(Shape), nullptr});
    AppendToIndex(Shape->GetID(), int(FElementyGraficzne.size()) - 1);
}

// An object can be kept off the paint list and still be owned and found here. Without an interface
// it gets no place in the ID index.
void TFMRysownik::AddElement(QObject* Item, IElementGraficzny* Intf, bool ToPaintList)
{
    FElementyGraficzne.push_back({nullptr, Item});
    // The object may be deleted by others, and this signal is what clears its entries and the
    // field rectangle list.
    connect(Item, &QObject::destroyed, this, &TFMRysownik::OnItemDestroyed);
    if (ToPaintList)
        FMainShapeList.push_back({nullptr, Item});
    if (Intf)
        AppendToIndex(Intf->GetID(), int(FElementyGraficzne.size()) - 1);
}

// Index is a place in the paint order and is clamped, so -1 paints first and a number too large
// paints last. In the creation list the shape still goes to the end, because inserting there would
// shift the positions already stored in the ID index.
void TFMRysownik::InsertElement(int Index, TMainShape* Shape)
{
    FElementyGraficzne.push_back({TMainShapePtr(Shape), nullptr});
    FMainShapeList.insert(FMainShapeList.begin() + std::clamp(Index, 0, int(FMainShapeList.size())),
                          TElementEntry{TMainShapePtr(Shape), nullptr});
    AppendToIndex(Shape->GetID(), int(FElementyGraficzne.size()) - 1);
}

// Adds the shape to the paint order alone: it cannot be found by ID and layer changes do not reach
// it. RemovePaintShape takes it out again.
void TFMRysownik::InsertPaintShape(int Index, TMainShape* Shape)
{
    FMainShapeList.insert(FMainShapeList.begin() + std::clamp(Index, 0, int(FMainShapeList.size())),
                          TElementEntry{TMainShapePtr(Shape), nullptr});
    update();
}

void TFMRysownik::RemovePaintShape(TMainShape* Shape)
{
    std::erase_if(FMainShapeList, [Shape](const TElementEntry& e) { return e.Shape.Get() == Shape; });
    update();
}

// Called for elements and for the field editor alike, at a point where just the QObject part of
// the sender is left, so nothing here may use it as its former type.
void TFMRysownik::OnItemDestroyed(QObject* Item)
{
    if (FDestroying)
        return;
    if (Item == FFieldEditor)
        FFieldEditor = nullptr;
    // Positions in the ID index stay valid: the entry stays, emptied.
    for (TElementEntry& e : FElementyGraficzne)
        if (e.Object == Item)
            e.Object = nullptr;
    // The guard may still name the object while it signals its end: compare addresses.
    std::erase_if(FMainShapeList,
                  [Item](const TElementEntry& e) { return !e.Shape && (!e.Object || e.Object == Item); });
    // The rectangle is a QObject only by now: compare it as one.
    std::erase_if(FListaFieldRectangle, [Item](TFieldRectangle* r) { return static_cast<QObject*>(r) == Item; });
}

TFieldRectangle* TFMRysownik::GetFieldRectangle(int Index) const
{
    return Index >= 0 && Index < int(FListaFieldRectangle.size()) ? FListaFieldRectangle[size_t(Index)] : nullptr;
}

// A rectangle showing a whole field also answers for that field's sub-fields. The first match in
// list order wins, and null means that the page does not show the field.
TFieldRectangle* TFMRysownik::FieldRectangleByDataField(IFormularzeZUV_DataField* ADataField) const
{
    if (!ADataField)
        return nullptr;
    for (TFieldRectangle* r : FListaFieldRectangle)
        if (r && r->DataField()
            && (r->DataField()->Symbol() == ADataField->Symbol() || r->DataField()->IsSubfield(ADataField)))
            return r;
    return nullptr;
}

namespace {
using FieldPtr = IntfPtr<IFormularzeZUV_DataField>;

// The engine's field order can be long, never endless: a cycle in it must not hang the
// editor.
constexpr int kNavigationSteps = 100000;

// A field the user is taken to: editable, a tab stop and typed in (or holding
// sub-fields), or one carrying an error.
bool NavIsInputStop(IFormularzeZUV_DataField* Field)
{
    if (!Field)
        return false;
    // Tested before the editing flags, so a field with an error is a stop even when it cannot be
    // edited or is no tab stop.
    if (Field->ErrorRange() >= interfaces::er_Low)
        return true;
    return !Field->DoNoEdit() && Field->DoTabStop() && (!Field->IsResultingField() || Field->SubFieldCount(false) > 0);
}

// True also when the rectangle shows the field that Field is a sub-field of. NavIsItself is the
// strict test, and the search uses the pair to tell the two cases apart.
bool NavMatches(TFieldRectangle* Rect, IFormularzeZUV_DataField* Field)
{
    IFormularzeZUV_DataField* own = Rect ? Rect->DataField() : nullptr;
    return own && Field && (own->Symbol() == Field->Symbol() || own->IsSubfield(Field));
}

bool NavIsItself(TFieldRectangle* Rect, IFormularzeZUV_DataField* Field)
{
    return Rect && Rect->DataField() && Field && Rect->DataField()->Symbol() == Field->Symbol();
}

// A switch's value and its group, or none.
IntfPtr<interfaces::IFormularzeZUV_BoolValue> NavSwitch(IFormularzeZUV_DataField* Field)
{
    IntfPtr<interfaces::IFormularzeZUV_BoolValue> value;
    if (Field)
        if (const IntfPtr<interfaces::IFormularzeZUV_Value> v = Field->GetFieldValue();
            v && v->ValueType() == interfaces::vt_Bool)
            platform::Supports(v, value);
    return value;
}

// A switch group stands for its first (or last) switch.
FieldPtr NavGroupToSwitch(const FieldPtr& Field, bool Last)
{
    IntfPtr<interfaces::IFormularzeZUV_BitsValue> bits;
    // A field that is not a switch group comes back unchanged, so callers can pass any field
    // through here.
    if (!Field || !Field->GetFieldValue() || !platform::Supports(Field->GetFieldValue(), bits))
        return Field;
    const int32_t count = bits->CountBits();
    // For a group of three switches this is bit 0 going forward and bit 2 going back. An empty
    // group gives null, which stands for no next field.
    return count > 0 ? bits->GetBit(Last ? count - 1 : 0) : nullptr;
}

// The switch after (or before) F in its group, else the field after (or before) F.
FieldPtr NavStepFrom(IFormularzeZUV_DataField* Field, bool Previous)
{
    // Field must not be null, since the last line uses it unchecked. From switch 1 of a group of
    // four, going forward tries 2 and 3; past the end of the group the engine's field order takes
    // over.
    if (const IntfPtr<interfaces::IFormularzeZUV_BoolValue> on = NavSwitch(Field))
        if (const IntfPtr<interfaces::IFormularzeZUV_BitsValue> bits = on->BitsValue()) {
            const int32_t position = on->Index();
            const int32_t count = bits->CountBits();
            if (!Previous) {
                for (int32_t i = position + 1; i < count; ++i)
                    if (FieldPtr bit = bits->GetBit(i))
                        return bit;
            } else {
                // The index is cut to the count first: index 5 in a group of 3 starts at 2, so
                // GetBit is not asked for a bit beyond the group.
                for (int32_t i = std::min(position, count) - 1; i >= 0; --i)
                    if (FieldPtr bit = bits->GetBit(i))
                        return bit;
            }
        }
    return Previous ? Field->GetPrevDataField() : Field->GetNextDataField();
}
} // namespace

// Returns true when the next stop is on this page. With ALoop a failed search starts again from
// the page's first field, or from its last one going back.
bool TFMRysownik::GoToNextEdit(TFieldRectangle* ACurrent, bool APrevious, bool ALoop, FieldPtr& AFound)
{
    AFound = nullptr;
    if (SearchNextEdit(ACurrent, APrevious, AFound))
        return true;
    if (!ALoop)
        return false;
    // The editor must be closed before the second search: with no current rectangle given,
    // SearchNextEdit falls back to the open editor's one and would look from the same field again.
    StopEditor(false);
    return SearchNextEdit(nullptr, APrevious, AFound);
}

// Moves through the engine's field order until it meets a stop that this page shows, and opens an
// editor there. On false AFound still names the stop that comes next in the order, or null, so the
// caller can go on from it elsewhere; the frame's answers are used in just this way below.
bool TFMRysownik::SearchNextEdit(TFieldRectangle* ACurrent, bool APrevious, FieldPtr& AFound)
{
    AFound = nullptr;
    std::vector<TFieldRectangle*> rects;
    for (TFieldRectangle* r : FListaFieldRectangle)
        if (r)
            rects.push_back(r);
    TFieldRectangle* current = ACurrent ? ACurrent : (FFieldEditor ? FFieldEditor->FieldRectangle() : nullptr);
    TFMRysownik* frame = OnGetSubFieldFrameDrawer ? OnGetSubFieldFrameDrawer() : nullptr;
    // A drawer that named itself as its own frame would call itself without end.
    if (frame == this)
        frame = nullptr;
    FieldPtr next;
    bool found = false;
    // The sub-field frame answers first for the field being edited: its own fields come
    // before the main field's next one.
    bool seeded = false;
    if (frame && FFieldEditor) {
        // Going forward the frame is entered only from the field it belongs to, that is when the
        // search starts at the rectangle being edited.
        if (!APrevious && current && FFieldEditor->FieldRectangle() == current) {
            FieldPtr reported;
            if (frame->GoToNextEdit(nullptr, false, false, reported)) {
                AFound = reported;
                return true;
            }
            // The frame has no further stop but has told which field follows. The flag makes the
            // first turn of the loop take that field instead of stepping from the current one.
            next = reported;
            seeded = true;
        } else if (APrevious && frame->FieldEditor()) {
            FieldPtr reported;
            if (frame->GoToNextEdit(nullptr, true, false, reported)) {
                AFound = reported;
                return true;
            }
            next = reported;
            // Going back, a calculated field or one the frame itself shows is stepped over once,
            // so that the search leaves the frame's own fields.
            if (next && (next->IsResultingField() || frame->DataFieldExists(next.Get())))
                next = next->GetPrevDataField();
            seeded = true;
        }
    }
    for (int step = 0; step < kNavigationSteps; ++step) {
        found = false;
        if (seeded)
            seeded = false;
        else if (current && current->DataField())
            next = NavStepFrom(current->DataField(), APrevious);
        else
            next = nullptr;
        // The engine's order may name a whole switch group, while the editor opens on a single
        // switch.
        next = NavGroupToSwitch(next, APrevious);
        if (next) {
            const int n = int(rects.size());
            // Rectangles are scanned in the direction of travel. The test of next is needed in
            // each turn because the branches below may replace it with null.
            for (int k = 0; k < n && next; ++k) {
                TFieldRectangle* r = rects[size_t(APrevious ? n - 1 - k : k)];
                if (!NavMatches(r, next.Get()))
                    continue;
                found = true;
                // The rectangle shows exactly this field, so next needs no replacing. In the other
                // cases the rectangle shows its parent field.
                if (NavIsItself(r, next.Get()))
                    break;
                if (APrevious) {
                    // Going back, the parent field stands for its sub-fields, and the rectangles
                    // still to be scanned are compared with it.
                    next = next->ParentField();
                } else if (frame) {
                    // The frame shows the sub-fields: it takes the stop or names the next.
                    FieldPtr reported;
                    if (frame->GoToNextEdit(nullptr, false, false, reported)) {
                        AFound = reported;
                        return true;
                    }
                    next = reported;
                    // The field named by the frame has not been matched with a rectangle yet, so
                    // the earlier match no longer counts.
                    found = false;
                } else {
                    // Without a sub-field frame the whole field is one stop, so the
                    // search goes past it.
                    FieldPtr parent = next->ParentField(), first;
                    // Picks the sub-field with the lowest order index, whatever its place in the
                    // list: of 12, 10 and 11 it takes 10.
                    for (int32_t i = 0, c = parent ? parent->SubFieldCount(false) : 0; i < c; ++i)
                        if (FieldPtr sub = parent->GetSubFields(i);
                            sub && (!first || sub->OrderIndex() < first->OrderIndex()))
                            first = sub;
                    if (first) {
                        next = first->GetNextDataField();
                        if (!next)
                            found = false;
                    }
                }
            }
        }
        // With no place to start from, the page's own fields decide. For order indexes 5, 2 and 9
        // the search starts at 2 going forward and at 9 going back; rectangles without a data
        // field are passed over.
        if (!next && !current && !rects.empty()) {
            TFieldRectangle* pick = nullptr;
            for (TFieldRectangle* r : rects)
                if (r->DataField()
                    && (!pick
                        || (APrevious ? r->DataField()->OrderIndex() > pick->DataField()->OrderIndex()
                                      : r->DataField()->OrderIndex() < pick->DataField()->OrderIndex())))
                    pick = r;
            if (pick) {
                next = pick->DataField();
                found = true;
            }
        }
        TFieldRectangle* target = nullptr;
        if (found)
            for (auto it = rects.rbegin(); it != rects.rend() && !target; ++it)
                if (NavMatches(*it, next.Get()))
                    target = *it;
        // The matched rectangle becomes the starting point of the next turn, so a field that is on
        // the page but is no input stop is walked through.
        current = target;
        if (!found || !target || !next || NavIsInputStop(next.Get()))
            break;
    }
    if (found && next) {
        TFieldRectangle* open = nullptr;
        // A field may be shown by several rectangles. Going back the editor opens in the last of
        // them, going forward in the first.
        if (APrevious) {
            for (auto it = rects.rbegin(); it != rects.rend() && !open; ++it)
                if (NavMatches(*it, next.Get()))
                    open = *it;
        } else {
            for (TFieldRectangle* r : rects)
                if (!open && NavMatches(r, next.Get()))
                    open = r;
        }
        // A refused start (an editor that cannot stop, a field without one) leaves the
        // answer: the stop is on this page.
        if (open)
            StartEditor(open, false, false);
    }
    // The answer is moved on to a real input stop, so that a caller continuing elsewhere is not
    // given a read-only field. The step limit holds here too, because the field order may contain
    // a cycle.
    AFound = next;
    for (int step = 0; AFound && !NavIsInputStop(AFound.Get()) && step < kNavigationSteps; ++step)
        AFound = APrevious ? AFound->GetPrevDataField() : AFound->GetNextDataField();
    return found;
}

namespace {
// Two occurrences of one field differ only after a "~" in their symbols.
QString NavSymbolHead(const QString& Symbol)
{
    // For example "A~1" and "A~2" both give "A", and a symbol without the mark is returned whole.
    const qsizetype tilde = Symbol.indexOf(u'~');
    return tilde < 0 ? Symbol : Symbol.left(tilde);
}
} // namespace

// Looks into nested figures and visible sub-drawers too, and ignores the part after "~", so
// another occurrence of the field counts as well.
bool TFMRysownik::DataFieldExists(IFormularzeZUV_DataField* ADataField) const
{
    return GetNextFieldRectangleByDataField(nullptr, ADataField, false) != nullptr;
}

TFieldRectangle* TFMRysownik::GetNextFieldRectangleByDataField(TFieldRectangle* ACurrent,
                                                               IFormularzeZUV_DataField* ADataField,
                                                               bool APrevious) const
{
    if (!ADataField)
        return nullptr;
    // Without a current rectangle the first match is taken. With one, matches are ignored until
    // the walk has passed it.
    bool matching = ACurrent == nullptr;
    return WalkForFieldRectangle(ACurrent, NavSymbolHead(ADataField->Symbol()), APrevious, matching, 0);
}

// Goes depth first through the elements in creation order, or in reverse. AMatching is shared by
// reference with the nested calls, so a current rectangle found inside one figure lets the match
// be found in a later one.
TFieldRectangle* TFMRysownik::WalkForFieldRectangle(TFieldRectangle* ACurrent, const QString& AHead, bool APrevious,
                                                    bool& AMatching, int ADepth) const
{
    // Figures nest a few levels deep at most; a definition that nests itself stops here.
    if (ADepth > 32)
        return nullptr;
    const int n = int(FElementyGraficzne.size());
    for (int k = 0; k < n; ++k) {
        QObject* item = FElementyGraficzne[size_t(APrevious ? n - 1 - k : k)].Object.data();
        if (!item)
            continue;
        if (auto* nested = qobject_cast<TFMRysownik*>(item)) {
            if (TFieldRectangle* r = nested->WalkForFieldRectangle(ACurrent, AHead, APrevious, AMatching, ADepth + 1))
                return r;
            continue;
        }
        auto* rect = qobject_cast<TFieldRectangle*>(item);
        if (!rect)
            continue;
        IFormularzeZUV_DataField* field = rect->DataField();
        const bool isCurrent = rect == ACurrent;
        // The current rectangle just switches matching on. It is not returned itself, though its
        // symbol fits as well.
        if (isCurrent)
            AMatching = true;
        else if (AMatching && field && NavSymbolHead(field->Symbol()) == AHead)
            return rect;
        // Sub-drawers are visited only forward, after a field that has sub-fields, and once
        // matching has begun.
        if (APrevious || !field || !AMatching || field->SubFieldCount(false) < 1)
            continue;
        // Forward, the field's sub-fields shown in a sub-drawer come right after it.
        if (const FieldPtr parent = field->ParentField(); parent && parent->IsSubfield(field))
            continue;
        // The first sub-field serves to recognise which of the open sub-drawers belongs to this
        // field.
        const FieldPtr first = field->GetSubFields(0);
        if (!first || !OnGetSubDrawers)
            continue;
        for (TFMRysownik* sub : OnGetSubDrawers())
            if (sub && sub->isVisible() && sub->DataFieldExists(first.Get())) {
                bool matching = true;
                if (TFieldRectangle* r = sub->WalkForFieldRectangle(nullptr, AHead, false, matching, ADepth + 1))
                    return r;
                // One sub-drawer shows the field's sub-fields, so the others are not tried once it
                // has been found.
                break;
            }
    }
    return nullptr;
}

// --- flags ---------------------------------------------------------------------------

void TFMRysownik::SetEditing(bool Value)
{
    FEditing = Value;
    if (!Value) {
        // The editor goes without Save and without the StopEditor callbacks; a caller that wants
        // the typed text kept must stop the editor first.
        delete FFieldEditor;
        FFieldEditor = nullptr;
    }
    for (TFieldRectangle* r : FListaFieldRectangle)
        if (r)
            r->Editing = Value;
}

void TFMRysownik::SetEditingReadOnly(bool Value)
{
    FEditingReadOnly = Value;
    for (TFieldRectangle* r : FListaFieldRectangle)
        if (r)
            r->EditingReadOnly = Value;
}

void TFMRysownik::SetFieldRectCreating(bool Value)
{
    if (FFieldRectCreating == Value)
        return;
    // A reference of its own keeps the definition alive, because ClearDrawing drops the one this
    // drawer holds. The flag is changed between clearing and rebuilding, so that the factory
    // builds under the new value.
    const IntfPtr<interfaces::IVKD5ElementGraficznyZlozony> definition = FDefinicjaRysunku;
    ClearDrawing();
    FFieldRectCreating = Value;
    SetDefinicjaRysunku(definition.Get());
    update();
}

// Hiding works in two places: the fill shapes are hidden here, and PaintContent leaves out the
// rectangles' own drawing while the flag is off.
void TFMRysownik::SetFieldRectVisible(bool Value)
{
    FFieldRectVisible = Value;
    for (TFieldRectangle* r : FListaFieldRectangle)
        if (r && r->FillRect())
            r->FillRect()->SetVisible(Value);
    update();
}

void TFMRysownik::SetPreciseFitText(bool Value)
{
    if (FPreciseFitText == Value)
        return;
    FPreciseFitText = Value;
    for (QGraphicsItem* child : childItems())
        if (auto* drawer = dynamic_cast<TFMRysownik*>(child))
            drawer->SetPreciseFitText(Value);
    for (const TElementEntry& e : FMainShapeList)
        if (auto* text = dynamic_cast<TMainText*>(e.Shape.Get()))
            text->Stretch = Value;
    update();
}

// --- layers --------------------------------------------------------------------------

int32_t TFMRysownik::GetID() const
{
    // An ID set on the drawer itself goes before that of its source element; 0 means that there is
    // none.
    if (ID != 0)
        return ID;
    return FGraphicSource ? FGraphicSource->GetID() : 0;
}

QString TFMRysownik::LayerSymbol() const
{
    if (!FGraphicSource)
        return {};
    const auto layer = FGraphicSource->GetLayer();
    return layer ? layer->GetSymbol() : QString();
}

void TFMRysownik::RecalcAbsolute()
{
    for (const TElementEntry& e : FMainShapeList)
        if (IElementGraficzny* intf = e.Intf())
            intf->RecalcAbsolute();
}

void TFMRysownik::RecalcUpdateRect()
{
    for (const TElementEntry& e : FMainShapeList)
        if (IElementGraficzny* intf = e.Intf())
            intf->RecalcUpdateRect();
}

void TFMRysownik::SetActiveLayers(const QStringList* Layers)
{
    // A null list is taken as an empty one, under which a figure drawer is hidden.
    FActiveLayers = Layers ? *Layers : QStringList();
    ApplyActiveLayers();
}

void TFMRysownik::SetActiveLayersList(const QStringList& Layers)
{
    SetActiveLayers(&Layers);
}

// A figure on layer "A" shows when the active layers contain "A" or the word "All".
void TFMRysownik::ApplyActiveLayers()
{
    // A page drawer has no source element: only a figure drawer belongs to a layer.
    FNoLayers =
        FGraphicSource && !FActiveLayers.contains(LayerSymbol()) && !FActiveLayers.contains(QStringLiteral("All"));
    UpdateVisibility();
    // A hidden figure does not pass the layers on. The list is already stored, so its elements
    // receive it the next time this method finds the figure's layer active.
    if (FNoLayers)
        return;
    for (const TElementEntry& e : FElementyGraficzne)
        if (IElementGraficzny* intf = e.Intf())
            intf->SetActiveLayers(&FActiveLayers);
    update();
}

void TFMRysownik::SetText(const QString& Value)
{
    if (FText == Value)
        return;
    // The text of a figure is not just shown: the filters in UpdateVisibility compare it to decide
    // whether the figure is seen.
    FText = Value;
    UpdateVisibility();
}

// An inactive layer hides the drawer whatever its text. Otherwise a hide filter with entries
// decides alone, and the show filter is read just when there is none: with "1" in the hide filter,
// the text "1" hides the figure and "2" shows it. A drawer without a source element stays visible.
void TFMRysownik::UpdateVisibility()
{
    bool visible = true;
    if (FNoLayers) {
        visible = false;
    } else if (FGraphicSource) {
        auto toList = [](platform::TStringList* l) {
            QStringList r;
            for (int32_t i = 0; l && i < l->Count(); ++i)
                r << l->Strings(i);
            return r;
        };
        if (platform::TStringList* hide = FGraphicSource->GetHideFilter(); hide && hide->Count() > 0)
            visible = !toList(hide).contains(FText);
        else if (platform::TStringList* show = FGraphicSource->GetVisibleFilter(); show && show->Count() > 0)
            visible = toList(show).contains(FText);
    }
    setVisible(visible);
}

// --- data ----------------------------------------------------------------------------

void TFMRysownik::AttachDataFields()
{
    model::IVKD5DaneDokumentu* data = GetDaneDokumentu();
    // A document without fields is treated like no document: the rectangles let go of the fields
    // they held.
    const bool none = !data || data->DataFieldCount() == 0;
    for (TFieldRectangle* r : FListaFieldRectangle) {
        if (!r)
            continue;
        if (none) {
            r->SetDataField(nullptr, nullptr);
            continue;
        }
        if (const QString symbol = r->FieldSymbol(); !symbol.isEmpty())
            r->SetDataField(data->DataFieldBySymbol(symbol, false).Get(), data);
    }
}

// Refreshes the text of every field, or puts it off by leaving a flag while the drawer is hidden
// or its build incomplete.
void TFMRysownik::AktualizujTekstyElementow(bool Allways)
{
    if (!isVisible()) {
        FAktualizujTekstyElementowGdyVisible = true;
        return;
    }
    if (FTworzRysunek_Przebieg < 2) {
        FWymaganeAktualizujTekstyElementow = true;
        return;
    }
    FAktualizujTekstyElementowGdyVisible = false;
    FWymaganeAktualizujTekstyElementow = false;
    for (TFieldRectangle* r : FListaFieldRectangle) {
        if (!r)
            continue;
        // The field being edited is refreshed through its editor, so that the editor shows the new
        // value too.
        if (FFieldEditor && FFieldEditor->FieldRectangle() == r) {
            FFieldEditor->Load(true);
            r->UpdatePanels(false);
        } else {
            r->UpdateText(Allways, false);
        }
    }
    update();
}

void TFMRysownik::AktualizujTekstyPol(const QSet<QString>& Symbols)
{
    if (!isVisible() || FTworzRysunek_Przebieg < 2) {
        // A refresh that has to wait is remembered by a flag, which cannot hold symbols, so the
        // whole page is put down for refreshing instead.
        AktualizujTekstyElementow(true);
        return;
    }
    bool changed = false;
    for (TFieldRectangle* r : FListaFieldRectangle) {
        if (!r || !r->DataField() || !Symbols.contains(r->DataField()->Symbol()))
            continue;
        changed = true;
        if (FFieldEditor && FFieldEditor->FieldRectangle() == r) {
            FFieldEditor->Load(true);
            r->UpdatePanels(false);
        } else {
            r->UpdateText(false, false);
        }
    }
    if (changed)
        update();
}

void TFMRysownik::UpdateFillRect()
{
    if (!isVisible()) {
        FUpdateFillRectGdyVisible = true;
        return;
    }
    FUpdateFillRectGdyVisible = false;
    for (TFieldRectangle* r : FListaFieldRectangle) {
        if (!r)
            continue;
        if (FFieldEditor && FFieldEditor->FieldRectangle() == r) {
            FFieldEditor->Load(true);
            FFieldEditor->UpdateFillRect();
        } else {
            r->UpdateFrame();
        }
    }
    update();
}

void TFMRysownik::UpdateAllControlsPosition()
{
    // Only a rectangle with a panel, or the selected one (its info panel may open), has
    // anything to place: the rest are skipped so that a scroll stays cheap on big pages.
    for (TFieldRectangle* r : FListaFieldRectangle)
        if (r && (r->Selected() || r->ButtonsPanel() || r->InfoPanel()))
            r->UpdatePanelsPosition();
    if (FFieldEditor)
        FFieldEditor->UpdateControlsPosition();
    // A sub-field form has field rectangles and an editor of its own, which the loop above does
    // not reach.
    for (TPodrysownik* container : FPodrysownicy)
        if (TFMRysownik* inner = container ? container->MainRysownik() : nullptr)
            inner->UpdateAllControlsPosition();
}

// Takes the container off the list and does not delete it.
void TFMRysownik::RemovePodrysownik(TPodrysownik* Value)
{
    FPodrysownicy.erase(std::remove(FPodrysownicy.begin(), FPodrysownicy.end(), Value), FPodrysownicy.end());
}

// Joins the page's own size with the visible containers and tells whether the result differs from
// the size before. A page of 210 by 297 with a frame from y 280 to 340 inside its width becomes
// 210 by 340; once the frame is hidden, the next call gives 297 again.
bool TFMRysownik::UpdateSizeWithPodrysownicy(bool)
{
    QRectF united(0, 0, FOriginalWidthOrg, FOriginalHeightOrg);
    for (TPodrysownik* container : FPodrysownicy)
        if (container && container->isVisible())
            united = united.united(container->ParentedRectwithPodrysownicy());
    const bool changed = united.width() != FOriginalWidth || united.height() != FOriginalHeight;
    FOriginalWidth = united.width();
    FOriginalHeight = united.height();
    return changed;
}

// --- editing -------------------------------------------------------------------------

bool TFMRysownik::StartEditor(TFieldRectangle* AFieldRectangle, bool StartByMouse, bool OpenContextMenu)
{
    if (!FEditing)
        return false;
    // A second start on the field already open keeps its editor, and with it the text typed so
    // far.
    if (FFieldEditor && FFieldEditor->FieldRectangle() == AFieldRectangle) {
        // Back to the field itself from its sub-field frame: the frame's editor closes
        // first, and the field's editor shows again and takes the keys.
        if (TRamkaPodpol* frame = RamkaPodpol(); frame && frame->FieldEditor() == FFieldEditor)
            if (TFMRysownik* inner = frame->MainRysownik(); inner && !inner->StopEditor(false))
                return false;
        FFieldEditor->SetHideMode(false);
        // A click inside the field that has the keys keeps its caret where it put it.
        if (!FFieldEditor->IsEditFocused()) {
            if (auto* text = dynamic_cast<TMainTextEditor*>(FFieldEditor))
                text->SetFocus(true);
            else
                FFieldEditor->Layout()->setFocus();
        }
        AFieldRectangle->UpdatePanels(false);
        if (OpenContextMenu)
            FFieldEditor->ContextMenu();
        return true;
    }
    // One editor under the top controller: the pages viewer closes one open on another
    // page too.
    IFMEditorController* top = GetTopEditorControler();
    // If the editor open now refuses to stop, the new one is not started and the user stays where
    // they are.
    if (!(top && top != this ? top->StopEditor(false) : StopEditor(false)))
        return false;
    // A field with a sub-field frame opens the frame, not its menu.
    if (HasRamkaPodpol(AFieldRectangle))
        OpenContextMenu = false;
    if (!CreateFieldEditor(AFieldRectangle, StartByMouse, OpenContextMenu))
        return false;
    // The editor is tested again because CreateFieldEditor also returns true for a null rectangle,
    // having opened nothing.
    if (FFieldEditor && HasRamkaPodpol(FFieldEditor->FieldRectangle())) {
        if (StartByMouse) {
            RamkaPodpolTimer();
        } else {
            // A keyboard start waits 250 ms before the frame opens. StopEditor stops this timer,
            // so tabbing quickly past the field builds no frame.
            timer1 = NewEditorTimer(true, [this] { RamkaPodpolTimer(); });
            timer1->Start(250);
        }
    }
    return true;
}

// Having sub-fields is not enough: the form definition must also define a frame for this field.
bool TFMRysownik::HasRamkaPodpol(TFieldRectangle* Rect) const
{
    IFormularzeZUV_DataField* field = Rect ? Rect->DataField() : nullptr;
    if (!field || field->SubFieldCount(false) <= 0)
        return false;
    auto* element = model::ObjectAs<model::TVKD5FieldRectangle>(Rect->SourceElement);
    return element && element->IsDefinicjaRamkiPodpol(field);
}

TRamkaPodpol* TFMRysownik::RamkaPodpol() const
{
    return static_cast<TRamkaPodpol*>(FRamkaPodpol.data());
}

bool TFMRysownik::RamkaPodpolPending() const
{
    return timer1 && timer1->IsActive();
}

// Opens the frame for the field being edited and moves the input into it. It is reached from the
// timer and, on a mouse start, by a direct call.
void TFMRysownik::RamkaPodpolTimer()
{
    if (timer1)
        timer1->Stop();
    // The timer may fire after the editor has changed, so the field is checked anew.
    if (!FFieldEditor || !HasRamkaPodpol(FFieldEditor->FieldRectangle()))
        return;
    // The frame is created on first need and then serves one field after another.
    if (!FRamkaPodpol)
        FRamkaPodpol = new TRamkaPodpol(this);
    RamkaPodpol()->SetFieldEditor(FFieldEditor);
    RamkaPodpol()->SetFrameVisible(true);
    // The top controller (the pages viewer) lays the pages out again when this one grew;
    // it compares with the size the page had, so it goes first.
    if (IFMEditorController* controller = GetTopEditorControler(); controller && controller != this)
        controller->UpdateSizeWithPodrysownicy(true);
    UpdateSizeWithPodrysownicy(true);
    if (TFMRysownik* top = GetTopRysownik(); top && top != this)
        top->UpdateSizeWithPodrysownicy(true);
    // The input moves into the frame unless the field is a stop of its own: a typed tab
    // stop the frame does not show, or a field with an error.
    QPointer<TMainFieldEditor> editor = FFieldEditor;
    TFMRysownik* inner = RamkaPodpol()->MainRysownik();
    IFormularzeZUV_DataField* field = editor->DataField();
    // The comparison with er_info means that a mere information does not keep the input in the
    // main field.
    const bool stays = editor->CanStop() && field
        && ((field->DoTabStop() && !field->IsResultingField() && inner && !inner->DataFieldExists(field))
            || field->ErrorRange() > interfaces::er_info);
    if (!stays && inner) {
        FieldPtr found;
        // The main field's rectangle is given as the current one, so the search inside the frame
        // begins with the field that follows it in the engine's order.
        inner->GoToNextEdit(editor->FieldRectangle(), false, false, found);
    }
    // Moving the input may have closed the main editor. The guarded pointer is then null and the
    // panels are left alone.
    if (editor && editor->FieldRectangle())
        editor->FieldRectangle()->UpdatePanels(false);
}

// Opens the editor that fits the field's value type. True with a null rectangle means that there
// was nothing to open; false means that the field cannot be edited.
bool TFMRysownik::CreateFieldEditor(TFieldRectangle* Rect, bool StartByMouse, bool OpenContextMenu)
{
    if (!FEditing)
        return false;
    // Runs a build pass still outstanding, which may add shapes and change the size, before an
    // editor is placed on the page.
    TworzRysunek();
    if (!Rect)
        return true;
    if (Rect->NoEdit || !Rect->DataField())
        return false;
    QString dateFormat;
    QChar dateChar, thousandChar, decimalChar;
    model::GetDataFieldFormat(FDokument ? FDokument->DefFormularza() : nullptr, GetDaneDokumentu(), Rect->DataField(),
                              true, dateFormat, dateChar, thousandChar, decimalChar);
    const auto value = Rect->DataField()->GetFieldValue();
    // A field without a value object is edited as text.
    const auto type = value ? value->ValueType() : interfaces::vt_Text;
    // The editors' widgets live in the viewer's host, where the memo takes the keys; a
    // page shown by no viewer keeps them in a hidden host of its own.
    QWidget* host = nullptr;
    if (scene())
        for (QGraphicsView* view : scene()->views())
            if (auto* viewer = qobject_cast<TFMPagesViewer*>(view); viewer && !host)
                host = viewer->EditorHost();
    if (!host) {
        if (!FEditorHost)
            FEditorHost = std::make_unique<QWidget>();
        host = FEditorHost.get();
    }
    TMainFieldEditor* editor = nullptr;
    switch (type) {
    case interfaces::vt_Bool:
        editor = new TMainCheckBoxEditor(host, Rect, decimalChar, thousandChar, dateFormat, dateChar);
        break;
    case interfaces::vt_Currency:
        editor = new TMainCurrencyEditor(host, Rect, decimalChar, thousandChar, dateFormat, dateChar);
        break;
    case interfaces::vt_Float:
        editor = new TMainFloatEditor(host, Rect, decimalChar, thousandChar, dateFormat, dateChar);
        break;
    case interfaces::vt_Int:
        editor = new TMainIntEditor(host, Rect, decimalChar, thousandChar, dateFormat, dateChar);
        break;
    case interfaces::vt_Date:
        editor = new TMainDateEditor(host, Rect, decimalChar, thousandChar, dateFormat, dateChar);
        break;
    case interfaces::vt_Text:
        editor = new TMainTextEditor(host, Rect, decimalChar, thousandChar, dateFormat, dateChar);
        break;
    default:
        return false;
    }
    // Set before Load and the callbacks, so that code reached from them finds the new editor as
    // the open one.
    FFieldEditor = editor;
    editor->SetRysownik(this);
    connect(editor, &QObject::destroyed, this, &TFMRysownik::OnItemDestroyed);
    editor->Load(false);
    editor->OnAcceptValue = [this](TMainFieldEditor*) {
        if (OnChangeEditorValue)
            OnChangeEditorValue(this);
    };
    // Esc comes inside the editor's own key handling, which goes on after the action: the
    // field closes once the key's event is over.
    editor->OnEscape = [this](TMainFieldEditor* Escaped) {
        QTimer::singleShot(0, this, [this, open = QPointer<TMainFieldEditor>(Escaped)] {
            // By the time the delayed call runs another editor may be open. Just the one in which
            // Esc was pressed is closed.
            if (open && FFieldEditor == open)
                StopEditor(false);
        });
    };
    editor->OnMenuUpdate = [this](TMainFieldEditor*) {
        if (OnEditorMenuUpdate)
            OnEditorMenuUpdate(this);
    };
    // The host may refuse the editor's menu or show its own.
    editor->OnPopupMenu = [this](TMainFieldEditor*, QPointF ScreenPosition, bool& Popup) {
        if (OnPopupMenuEditor)
            OnPopupMenuEditor(this, ScreenPosition, Popup);
    };
    if (auto* text = dynamic_cast<TMainTextEditor*>(editor))
        text->OpenDict();
    // A mouse start passes its click on to the switch, so one click both opens the editor and acts
    // on it; a start by key just opens it.
    if (auto* switchEditor = dynamic_cast<TMainCheckBoxEditor*>(editor); switchEditor && StartByMouse)
        switchEditor->Click();
    if (OpenContextMenu)
        editor->ContextMenu();
    if (OnAfterStartEditor)
        OnAfterStartEditor(this);
    return true;
}

// Closes the open editor in a fixed order: ask, close the frame, store, delete, recalculate,
// redraw, report. False means that the editor stays open; with nothing open the answer is true.
bool TFMRysownik::StopEditor(bool Always)
{
    if (!FFieldEditor)
        return true;
    if (!Always) {
        bool canStop = FFieldEditor->CanStop();
        // The handler is asked only when the editor itself agrees, so it can refuse a stop but not
        // force one. Always skips both questions.
        if (canStop && OnCanStopEditor)
            OnCanStopEditor(this, canStop);
        if (!canStop)
            return false;
    }
    // The frame's own editor goes first; the frame is hidden and detached.
    bool framed = false;
    if (TRamkaPodpol* frame = RamkaPodpol(); frame && frame->FieldEditor()) {
        if (TFMRysownik* inner = frame->MainRysownik(); inner && !inner->StopEditor(Always))
            return false;
        // The frame is detached first and then hidden, so it no longer refers to the editor that
        // is deleted below.
        frame->SetFieldEditor(nullptr);
        frame->SetFrameVisible(false);
        framed = true;
    }
    if (timer1)
        timer1->Stop();
    // The member is cleared before saving and recalculating. Whatever these call back finds no
    // open editor, and a nested StopEditor returns at once.
    TMainFieldEditor* editor = std::exchange(FFieldEditor, nullptr);
    TFieldRectangle* rect = editor->FieldRectangle();
    auto* switchEditor = dynamic_cast<TMainCheckBoxEditor*>(editor);
    // A switch is not saved here; when modified it just causes the recalculation.
    bool changed = switchEditor && switchEditor->Modified();
    std::function<void()> remember;
    if (!switchEditor && editor->Modified()) {
        // A typed text is stored when the field is left; its recalculation follows
        // below, and only then is the phrase checked for the dictionary.
        editor->Save(false, false);
        changed = true;
        if (auto* text = dynamic_cast<TMainTextEditor*>(editor))
            remember = text->PhraseToRemember();
    }
    // Keeps a reference to the field beyond the editor's life, because the recalculation comes
    // after the delete.
    IntfPtr<IFormularzeZUV_DataField> field(editor->DataField());
    delete editor;
    if (changed && FDokument)
        FDokument->Calculate(field.Get());
    if (remember)
        remember();
    if (rect)
        rect->UpdateText(changed, false);
    if (framed) {
        // The pages viewer takes the smaller page after its quiet second.
        IFMEditorController* controller = GetTopEditorControler();
        (controller ? controller : this)->UpdateSizeWithPodrysownicy(false);
    }
    if (OnAfterStopEditor)
        OnAfterStopEditor(this);
    return true;
}

bool TFMRysownik::DialogKey(int Key, Qt::KeyboardModifiers Shift)
{
    if (Key != Qt::Key_Tab && Key != Qt::Key_Backtab)
        return false;
    // The key may arrive at a drawer inside a frame, but the move is worked out from the top
    // drawer's editor, which asks the frame itself in SearchNextEdit.
    TFMRysownik* top = TopDrawer();
    TFieldRectangle* rect = top->FFieldEditor ? top->FFieldEditor->FieldRectangle() : nullptr;
    if (!rect)
        return false;
    // Shift+Tab may arrive as Backtab or as Tab with the Shift modifier; both mean going back.
    const bool previous = Key == Qt::Key_Backtab || Shift.testFlag(Qt::ShiftModifier);
    IntfPtr<IFormularzeZUV_DataField> found;
    if (top->scene())
        for (QGraphicsView* view : top->scene()->views())
            if (auto* viewer = qobject_cast<TFMPagesViewer*>(view))
                return viewer->GoToNextEdit(rect, previous, true, found);
    // With no pages viewer the search stays on this page and starts over at its end.
    return top->GoToNextEdit(rect, previous, true, found);
}

void TFMRysownik::EditNote(TFieldRectangle* AFieldRectangle)
{
    model::IVKD5DaneDokumentu* data = GetDaneDokumentu();
    if (!data)
        return;
    // Notes for the whole form use this key. It also serves a rectangle that has no data field.
    QString key = QStringLiteral("FormData");
    bool isSwitch = false;
    if (AFieldRectangle && AFieldRectangle->DataField()) {
        IFormularzeZUV_DataField* field = AFieldRectangle->DataField();
        const auto value = field->GetFieldValue();
        isSwitch = value && value->ValueType() == interfaces::vt_Bool && field->ParentField();
        // The switches of one group share the notes of their parent field, so a note made on one
        // of them is stored under the parent's symbol.
        key = isSwitch ? field->ParentField()->Symbol() : field->Symbol();
    }
    const IntfPtr<model::IVKD5NotesList> notes = data->CreateNotesList({key}, AFieldRectangle != nullptr);
    if (!notes)
        return;
    const QString caption = QStringLiteral("Notatki w: ") + (FDokument ? FDokument->ShortCaption() : QString());
    // An installed service stands in for the window (the program's own or a test's).
    const auto window = platform::Service<NotesWindowService>();
    const bool accepted = window ? window(caption, AFieldRectangle, notes.Get(), FEditingReadOnly)
                                 : ShowNotesWindow(caption, AFieldRectangle, notes.Get(), FEditingReadOnly, {key});
    if (!accepted)
        return;
    // The notes are saved whatever was clicked; only the refresh needs a rectangle.
    data->SaveNotesList(notes.Get());
    if (AFieldRectangle) {
        if (isSwitch) {
            // As the notes belong to the group, the frame of every switch in it is refreshed, not
            // just the one clicked.
            const QString parent = AFieldRectangle->DataField()->ParentField()->Symbol();
            for (TFieldRectangle* r : FListaFieldRectangle)
                if (r && r->DataField() && r->DataField()->ParentField()
                    && r->DataField()->ParentField()->Symbol() == parent)
                    r->UpdateFrame();
        }
        AFieldRectangle->UpdatePanels(true);
    }
    if (FDokument)
        FDokument->ErrorsChanged();
}

// --- dictionaries --------------------------------------------------------------------

QString TFMRysownik::GetDictionaryStrings(const QString& FormSymbol, const QString& FieldSymbol,
                                          const QString& DataLinkSymbols, bool& WordsSeparate, bool& Exists)
{
    // Without a handler the answer is an empty text that does not exist, and WordsSeparate keeps
    // the caller's value.
    Exists = false;
    QString result;
    if (OnGetDictionaryStrings)
        OnGetDictionaryStrings(this, FormSymbol, Exists, WordsSeparate, result, DataLinkSymbols, FieldSymbol);
    return result;
}

QString TFMRysownik::GetDataLinkSymbols(const QString& FormSymbol, const QString& FieldSymbol,
                                        const QString& DataLinkSymbolsDef)
{
    QString result;
    if (OnGetDataLinkSymbols)
        OnGetDataLinkSymbols(this, FormSymbol, FieldSymbol, DataLinkSymbolsDef, result);
    return result;
}

void TFMRysownik::SaveDictionaryStrings(const QString& DataLinkSymbols, const QString& Strings)
{
    if (!OnSaveNewDictionaryStrings)
        return;
    // The two-character break is tried first; otherwise "\r\n" would be split twice and give an
    // empty line.
    const QStringList lines = DataLinkSymbols.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QString stored = Strings;
    // Stored phrases carry a line break as these two characters.
    stored.replace(QStringLiteral("\r\n"), QString(QChar(0x02D9)) + QChar(0x0163));
    QStringList used;
    // A single symbol is used as it is. Of several lines just those with an underscore are kept:
    // "AB" and "C_D" on two lines store the phrase under "C_D" alone.
    if (lines.size() == 1)
        used = lines;
    else
        for (const QString& line : lines)
            if (line.contains(u'_'))
                used << line;
    for (const QString& line : used)
        if (!line.isEmpty())
            OnSaveNewDictionaryStrings(this, line, stored);
}

// Here each line that is not empty is passed on, with no test for an underscore, and the phrase
// goes out as given.
void TFMRysownik::DeleteDictionaryStrings(const QString& DataLinkSymbols, const QString& Strings)
{
    if (!OnDeleteDictionaryStrings)
        return;
    for (const QString& line : DataLinkSymbols.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!line.isEmpty())
            OnDeleteDictionaryStrings(this, line, Strings);
}

// --- painting ------------------------------------------------------------------------

QRectF TFMRysownik::boundingRect() const
{
    // In design units, before the scale set by ApplyDisplaySize, and grown by visible sub-field
    // frames after UpdateSizeWithPodrysownicy.
    return {0, 0, FOriginalWidth, FOriginalHeight};
}

void TFMRysownik::paint(QPainter* Painter, const QStyleOptionGraphicsItem* Option, QWidget*)
{
    // This is where the second pass of a page normally runs. Without style options the whole
    // drawer counts as exposed.
    TworzRysunek();
    PaintContent(*Painter, {Option ? Option->exposedRect : boundingRect()});
    if (OnAfterPaint)
        OnAfterPaint(this);
}

// Draws the paint list in order and calls itself for figure drawers, which Qt does not paint on
// their own. Areas are in this drawer's own coordinates.
void TFMRysownik::PaintContent(QPainter& Painter, const std::vector<QRectF>& Areas)
{
    TworzRysunek();
    FUpdateRects = Areas;
    const QRectF own = boundingRect();
    const bool clip = flags() & ItemClipsChildrenToShape;
    // QRectF::intersects is false for a rectangle without width or height, so a figure of no size
    // is tested by its top left corner.
    auto meets = [&](const QRectF& r) {
        for (const QRectF& a : FUpdateRects)
            if (r.intersects(a) || (r.width() == 0 || r.height() == 0 ? a.contains(r.topLeft()) : false))
                return true;
        return false;
    };
    // Each shape's matrix is combined with the transform found on entry, not with the one before
    // it, so the placings do not add up.
    const QTransform base = Painter.worldTransform();
    for (const TElementEntry& e : FMainShapeList) {
        if (TMainShape* shape = e.Shape.Get()) {
            if (!shape->GetVisible())
                continue;
            const QRectF update = shape->UpdateRect();
            if (update.width() == 0 || update.height() == 0)
                continue;
            if (clip && !update.intersects(own))
                continue;
            if (!meets(shape->AbsoluteRect().united(update)))
                continue;
            Painter.save();
            Painter.setWorldTransform(shape->AbsoluteMatrix() * base);
            shape->Painting(Painter);
            shape->Paint(Painter);
            Painter.restore();
        } else if (auto* figure = dynamic_cast<TFMRysownik*>(e.Object.data())) {
            if (!figure->isVisible())
                continue;
            const QTransform full = figure->itemTransform(this);
            const QRectF placed = full.mapRect(figure->boundingRect());
            if (!meets(placed))
                continue;
            // The areas are turned into the figure's coordinates. For a figure placed at 50, 20
            // without scaling, an area starting at 60, 30 starts at 10, 10 inside it.
            const QTransform back = full.inverted();
            std::vector<QRectF> areas;
            for (const QRectF& a : FUpdateRects)
                areas.push_back(back.mapRect(a));
            Painter.save();
            Painter.setWorldTransform(full * base);
            // Qt clips child items it paints itself. This figure is painted by hand, so the clip
            // is set here, within the one already in force.
            if (clip)
                Painter.setClipRect(figure->boundingRect(), Qt::IntersectClip);
            figure->PaintContent(Painter, areas);
            Painter.restore();
        }
    }
    // Field rectangles are no items yet: as the controls over the page they draw their
    // own part after every shape.
    if (!FFieldRectVisible)
        return;
    for (TFieldRectangle* rect : FListaFieldRectangle)
        if (rect && meets(rect->DrawerRect)) {
            Painter.save();
            Painter.setWorldTransform(base);
            rect->PaintOwn(Painter);
            Painter.restore();
        }
    // The open editor's caret and hint over its field.
    if (FFieldEditor) {
        Painter.save();
        Painter.setWorldTransform(base);
        FFieldEditor->PaintOwn(Painter);
        Painter.restore();
    }
}

// --- mouse ---------------------------------------------------------------------------

void TFMRysownik::mousePressEvent(QGraphicsSceneMouseEvent* Event)
{
    if (!CanMouseMove) {
        // Qt sends the release just to an item that accepted the press, and the release is what
        // closes the open editor.
        Event->accept();
        return;
    }
    FMouseDownPoint = Event->scenePos();
    FMouseMoveMode = false;
    setCursor(Qt::SizeAllCursor);
    Event->accept();
}

void TFMRysownik::mouseMoveEvent(QGraphicsSceneMouseEvent* Event)
{
    if (!CanMouseMove)
        return;
    const QPointF d = Event->scenePos() - FMouseDownPoint;
    // Up to 3 units on either axis still count as a click: a move by 2.5 and 2.5 does nothing, one
    // by 4 and 0 starts the drag.
    if (!FMouseMoveMode && (Event->buttons() != Qt::NoButton) && (std::abs(d.x()) > 3.0 || std::abs(d.y()) > 3.0))
        FMouseMoveMode = true;
    else if (FMouseMoveMode && !(Event->buttons() & Qt::LeftButton)) {
        // The left button is no longer down although no release came here, so the drag ends
        // instead of following the pointer.
        FMouseMoveMode = false;
        unsetCursor();
        return;
    }
    if (FMouseMoveMode) {
        setPos(pos() + d);
        // The start point follows the pointer, so that the difference is the step since the last
        // event and not the whole way.
        FMouseDownPoint = Event->scenePos();
    }
}

void TFMRysownik::mouseReleaseEvent(QGraphicsSceneMouseEvent* Event)
{
    // Read before the reset, because the end of a drag must not be taken for a click that closes
    // the editor.
    const bool wasDragging = FMouseMoveMode;
    FMouseMoveMode = false;
    unsetCursor();
    // A click on the page (not on a field) closes the open editor.
    if (!wasDragging)
        StopEditor(false);
    Event->accept();
}

} // namespace editor
