/*
 * Turns the elements of a form definition into shapes in a drawer. CreateElementShapes picks a
 * branch by the element's class, divides the definition's coordinates by ten, copies pen, brush or
 * font, and usually ends in Finish, which adds the shape and widens the extent. Straight lines and
 * rectangles that look alike are gathered in two open batches, FLines and FRectangles. A batch
 * enters the drawer's list only when it is flushed, so flushes decide its place among the other
 * shapes, and both need one after the last element. LinkFieldRectangles comes after that, since it
 * finds shapes through the drawer's ID index.
 */
#include "editor/classes/elementfactory.h"

#include "editor/classes/dokument.h"
#include "editor/classes/editorroutines.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/rysownik.h"
#include "model/newer/fielddefs.h"
#include "model/newer/fieldrectangle.h"
#include "model/newer/formdefinition.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/stringlist.h"
#include "render/pictures/svgimage.h"

#include <QMenu>
#include <algorithm>

namespace editor {

using namespace model;
using interfaces::IVKD5ElementFormularza;
using platform::IntfPtr;

namespace {

// Turns the ordinal of a set member into its bit: 3 gives 8. Ordinals above 15 do not fit in the
// result.
constexpr uint16_t Bit(int Ordinal)
{
    return uint16_t(1u << Ordinal);
}

// An element without a layer answers with an empty symbol, so two such elements count as being on
// the same layer.
QString LayerOf(TVKD5ElementGraficzny& E)
{
    const auto layer = E.GetLayer();
    return layer ? layer->GetSymbol() : QString();
}

// A null list gives an empty result, which the callers treat as no filter at all.
QStringList FilterOf(platform::TStringList* List)
{
    QStringList result;
    if (List)
        for (int32_t i = 0; i < List->Count(); ++i)
            result << List->Strings(i);
    return result;
}

// A batch's cap, dash, join and kind read back as a pen style set.
uint16_t StrokeAsPenStyle(const TStroke& S)
{
    // TStroke is not asked for a square cap: whatever is not flat reads back as round.
    // ComparablePenStyle makes up for that on the other side of a comparison.
    uint16_t style = S.Cap == TStrokeCap::Flat ? Bit(psENDCAP_FLAT) : Bit(psENDCAP_ROUND);
    switch (S.Dash) {
    case TStrokeDash::Solid:
        style |= Bit(psSolid);
        break;
    case TStrokeDash::Dash:
        style |= Bit(psDash);
        break;
    case TStrokeDash::Dot:
        style |= Bit(psDot);
        break;
    case TStrokeDash::DashDot:
        style |= Bit(psDashDot);
        break;
    case TStrokeDash::DashDotDot:
        style |= Bit(psDashDotDot);
        break;
    }
    style |= S.Join == TStrokeJoin::Miter ? Bit(psJOIN_MITER)
        : S.Join == TStrokeJoin::Round    ? Bit(psJOIN_ROUND)
                                          : Bit(psJOIN_BEVEL);
    if (S.Kind == TBrushKind::None)
        style |= Bit(psClear);
    return style;
}

// The part of a pen style the stroke keeps (what StrokeAsPenStyle can give back).
uint16_t ComparablePenStyle(uint16_t Style)
{
    // Sends a definition's style through a TStroke and back, choosing as ApplyPen does. A style
    // with psENDCAP_SQUARE thus turns into a round cap on both sides and still matches its own
    // batch. A change to the choices in ApplyPen has to be repeated here, or equal pens stop
    // matching.
    TStroke s;
    s.Cap = (Style & Bit(psENDCAP_FLAT)) ? TStrokeCap::Flat : TStrokeCap::Round;
    s.Join = (Style & Bit(psJOIN_BEVEL)) ? TStrokeJoin::Bevel
        : (Style & Bit(psJOIN_MITER))    ? TStrokeJoin::Miter
                                         : TStrokeJoin::Round;
    // The first dash found in this order wins, so a set holding both psSolid and psDash counts as
    // solid.
    for (auto [ps, dash] : {std::pair{psSolid, TStrokeDash::Solid}, std::pair{psDash, TStrokeDash::Dash},
                            std::pair{psDot, TStrokeDash::Dot}, std::pair{psDashDot, TStrokeDash::DashDot},
                            std::pair{psDashDotDot, TStrokeDash::DashDotDot}})
        if (Style & Bit(ps)) {
            s.Dash = dash;
            break;
        }
    s.Kind = (Style & Bit(psClear)) ? TBrushKind::None : TBrushKind::Solid;
    return StrokeAsPenStyle(s);
}

bool SameFilter(const QStringList& A, const QStringList& B)
{
    // Order counts: the same entries in another order are a different filter.
    return A.join(u'\n') == B.join(u'\n');
}

QRectF DefRect(const core::TRect& R, int32_t DX, int32_t DY)
{
    // The offset moves the rectangle without changing its size. Left 100, right 300 and DX 50 give
    // x = 15 and width = 20.
    return QRectF((R.Left + DX) / 10.0, (R.Top + DY) / 10.0, (R.Right - R.Left) / 10.0, (R.Bottom - R.Top) / 10.0);
}

void PlaceCommon(TMainShape& S, const core::TRect& R, int32_t DX, int32_t DY)
{
    const QRectF r = DefRect(R, DX, DY);
    S.SetPosition(r.topLeft());
    S.SetSize(r.width(), r.height());
}

// Searches a composite for an SVG element (the page is then built in one pass).
bool HoldsSVG(IVKD5ElementFormularza* E)
{
    // Composites are searched to any depth, and the search ends at the first SVG found.
    if (ObjectAs<TVKD5SVG>(E))
        return true;
    if (auto* composite = ObjectAs<TVKD5ElementGraficznyZlozony>(E))
        for (int32_t i = 0; i < composite->ElementyCount(); ++i)
            if (HoldsSVG(composite->GetElementy(i).Get()))
                return true;
    return false;
}

} // namespace

bool DefinitionHoldsSVG(IVKD5ElementFormularza* E)
{
    return HoldsSVG(E);
}

// Supplies a round cap and a round join where the style names none, so a style of 0, used for a
// missing pen, becomes those two bits. A missing dash is not supplied.
uint16_t NormalisedPenStyle(uint16_t Style)
{
    if (!(Style & (Bit(psENDCAP_ROUND) | Bit(psENDCAP_SQUARE) | Bit(psENDCAP_FLAT))))
        Style |= Bit(psENDCAP_ROUND);
    if (!(Style & (Bit(psJOIN_BEVEL) | Bit(psJOIN_MITER) | Bit(psJOIN_ROUND))))
        Style |= Bit(psJOIN_ROUND);
    return Style;
}

void ApplyPen(TStroke& Stroke, interfaces::IVKD5Pen* Pen)
{
    // Without a pen the stroke keeps the values it already has.
    if (!Pen)
        return;
    const uint16_t style = NormalisedPenStyle(Pen->GetStyle());
    // psClear overrides everything else. Colour, cap and thickness are left untouched, so code
    // that reads the thickness has to look at Kind first, as FlushRectangles does.
    if (style & Bit(psClear)) {
        Stroke.Kind = TBrushKind::None;
        return;
    }
    Stroke.Color = ColorToAlphaColor(Pen->GetColor());
    Stroke.Cap = (style & Bit(psENDCAP_FLAT)) ? TStrokeCap::Flat : TStrokeCap::Round;
    Stroke.Join = (style & Bit(psJOIN_BEVEL)) ? TStrokeJoin::Bevel
        : (style & Bit(psJOIN_MITER))         ? TStrokeJoin::Miter
                                              : TStrokeJoin::Round;
    for (auto [ps, dash] : {std::pair{psSolid, TStrokeDash::Solid}, std::pair{psDash, TStrokeDash::Dash},
                            std::pair{psDot, TStrokeDash::Dot}, std::pair{psDashDot, TStrokeDash::DashDot},
                            std::pair{psDashDotDot, TStrokeDash::DashDotDot}})
        if (style & Bit(ps)) {
            Stroke.Dash = dash;
            break;
        }
    Stroke.Kind = TBrushKind::Solid;
    Stroke.Thickness = Pen->GetWidth() / 10.0;
}

void ApplyBrush(TFill& Fill, interfaces::IVKD5Brush* Brush)
{
    if (!Brush)
        return;
    Fill.Color = ColorToAlphaColor(Brush->GetColor());
    // Any style without bsClear is painted solid. The colour is copied even for a clear brush, and
    // the rectangle batch compares it in that case too.
    Fill.Kind = (Brush->GetStyle() & Bit(bsClear)) ? TBrushKind::None : TBrushKind::Solid;
}

void TElementFactory::Clear()
{
    // Open batches are dropped here, not added to the drawer. Flush them first if their shapes are
    // still wanted.
    FLines = nullptr;
    FRectangles = nullptr;
    ExtentRight = ExtentBottom = 0;
}

void TElementFactory::Grow(double Right, double Bottom)
{
    // The extent only grows and starts at 0, so shapes lying wholly at negative coordinates do not
    // affect it.
    ExtentRight = std::max(ExtentRight, Right);
    ExtentBottom = std::max(ExtentBottom, Bottom);
}

void TElementFactory::Finish(TMainShape* Shape, bool GrowExtent)
{
    Shape->SetActiveLayers(&FDrawer.FActiveLayers);
    Shape->SetParent(&FDrawer);
    FDrawer.AddElement(Shape);
    // Position and size must be final by now, as the extent is read from them. Turned labels pass
    // false because their unrotated box does not show where the text ends up.
    if (GrowExtent)
        Grow(Shape->Position().x() + Shape->Width(), Shape->Position().y() + Shape->Height());
}

void TElementFactory::FlushLines()
{
    if (!FLines)
        return;
    // The member is emptied before the batch is added, so the batch is closed from here on, while
    // the local pointer keeps it alive.
    const IntfPtr<TLines> lines = std::exchange(FLines, nullptr);
    const double t = lines->Stroke().Thickness;
    lines->SetPosition(lines->PMin);
    // The thickness is added to both sides of the box, which gives a level line some height: from
    // (1, 2) to (6, 2) with thickness 0.5 the size is 5.5 by 0.5.
    lines->SetSize(t + (lines->PMax.x() - lines->PMin.x()), t + (lines->PMax.y() - lines->PMin.y()));
    lines->UpdatePoints();
    Finish(lines.Get());
}

void TElementFactory::FlushRectangles()
{
    if (!FRectangles)
        return;
    const IntfPtr<TRectangles> rects = std::exchange(FRectangles, nullptr);
    QPointF pos = rects->PMin;
    double w = rects->PMax.x() - rects->PMin.x(), h = rects->PMax.y() - rects->PMin.y();
    // An outline lies half outside the edge it follows, so the box grows by half the thickness on
    // every side. With thickness 1, corners (10, 10) and (30, 20) give position (9.5, 9.5) and
    // size 21 by 11. Without an outline the bare bounds are used.
    if (rects->Stroke().Kind != TBrushKind::None) {
        const double t = rects->Stroke().Thickness;
        pos -= QPointF(t / 2, t / 2);
        w += t;
        h += t;
    }
    rects->SetPosition(pos);
    rects->SetSize(w, h);
    rects->UpdatePoints();
    Finish(rects.Get());
}

void TElementFactory::AddToRectangleBatch(TVKD5ElementGraficzny& E, QRectF R)
{
    // Lines gathered so far came earlier in the definition, so they enter the drawer before this
    // rectangle's batch does.
    FlushLines();
    const auto pen = E.GetPen();
    const auto brush = E.GetBrush();
    // A missing pen counts as not clear, yet the comparison below demands a pen. Such a rectangle
    // therefore never joins an open batch and starts its own.
    const uint16_t penStyle = NormalisedPenStyle(pen ? pen->GetStyle() : 0);
    const bool clear = penStyle & Bit(psClear);
    const TAlphaColor fillColor = brush ? ColorToAlphaColor(brush->GetColor()) : 0xFF000000;
    // Without a brush the style is 0, which equals neither of the two values batchBrush can take,
    // so this rectangle starts a new batch as well.
    const uint8_t brushStyle = brush ? brush->GetStyle() : 0;
    if (FRectangles) {
        TRectangles& b = *FRectangles;
        const uint8_t batchBrush = b.Fill().Kind == TBrushKind::None ? Bit(bsClear) : Bit(bsSolid);
        // A batch carries one ID, one fill and one layer, so all of these have to agree. Two
        // rectangles with different IDs stay apart even if they look the same.
        bool same = b.GetID() == E.GetID() && b.Fill().Color == fillColor && batchBrush == brushStyle
            && b.LayerSymbol() == LayerOf(E);
        // Both thicknesses come from the same division by 10.0, so comparing them for exact
        // equality works.
        if (same && !clear)
            same = pen && pen->GetWidth() / 10.0 == b.Stroke().Thickness
                && ColorToAlphaColor(pen->GetColor()) == b.Stroke().Color
                && ComparablePenStyle(penStyle) == StrokeAsPenStyle(b.Stroke());
        // With a clear pen the colour and width are not compared, because ApplyPen did not copy
        // them.
        if (same && clear)
            same = b.Stroke().Kind == TBrushKind::None;
        if (!same)
            FlushRectangles();
    }
    if (!FRectangles) {
        // The first rectangle gives the batch its source, pen and brush; later ones add only their
        // area.
        FRectangles = core::New<TRectangles>();
        FRectangles->SetGraphicSource(E.AsGraphic());
        ApplyPen(FRectangles->Stroke(), pen.Get());
        ApplyBrush(FRectangles->Fill(), brush.Get());
    }
    FRectangles->AddRect(R);
}

void TElementFactory::CreateElementShapes(IVKD5ElementFormularza* AElement, int32_t DX, int32_t DY)
{
    // The branches below are tried in order and the first class that fits handles the element. DX
    // and DY are in the definition's tenths and are added to every coordinate. An element that is
    // not graphic is ignored.
    auto* g = ObjectAs<TVKD5ElementGraficzny>(AElement);
    if (!g)
        return;

    if (auto* field = ObjectAs<TVKD5FieldRectangle>(AElement)) {
        // When fields are not wanted, the element leaves no trace and open batches stay open.
        if (!FDrawer.FFieldRectCreating)
            return;
        FlushRectangles();
        FlushLines();
        auto* rect = new TFieldRectangle(nullptr, nullptr, nullptr);
        rect->SourceElement = g->AsGraphic();
        rect->SetRysownik(&FDrawer);
        rect->Editing = FDrawer.FEditing;
        rect->EditingReadOnly = FDrawer.FEditingReadOnly;
        const core::TRect r = field->GetRect();
        // The field's area is widened by 2 tenths at the left and right and by 3 at the top and
        // bottom. A rectangle from (100, 200) to (300, 240) becomes x 9.8, y 19.7, width 20.4 and
        // height 4.6.
        rect->DrawerRect = DefRect({r.Left - 2, r.Top - 3, r.Right + 2, r.Bottom + 3}, DX, DY);
        FDrawer.FListaFieldRectangle.emplace_back(rect);
        if (rect->GetFieldDefinition()) {
            // The tint reaches half as far beyond the field as DrawerRect does, so it lies inside
            // it. The same example gives x 9.9, y 19.85, width 20.2 and height 4.3.
            const QRectF f(r.Left - 1.0, r.Top - 1.5, (r.Right - r.Left) + 2.0, (r.Bottom - r.Top) + 3.0);
            auto fill = core::NewIntf<TRectangles>();
            fill->SetPosition(QPointF((DX + f.left()) / 10, (DY + f.top()) / 10));
            fill->SetSize(f.width() / 10, f.height() / 10);
            // The area is given from the shape's own origin, since the place on the page is
            // already in its position.
            fill->AddRect(QRectF(0, 0, f.width() / 10, f.height() / 10));
            fill->Fill().Color = 0x3F90EE90;
            fill->Fill().Kind = TBrushKind::Solid;
            fill->Stroke().Kind = TBrushKind::None;
            fill->Stroke().Thickness = 0;
            fill->SetParent(&FDrawer);
            fill->SetVisible(FDrawer.FFieldRectVisible);
            // Goes to the head of the element list, ahead of the shapes already there, instead of
            // to its end.
            FDrawer.InsertElement(0, fill.Get());
            rect->SetFillRect(fill.Get());
        } else {
            // Without a definition there is nothing to edit, so the rectangle is locked and gets
            // no tint.
            rect->NoEdit = true;
        }
        FDrawer.AddElement(rect, nullptr, false);
        Grow(rect->DrawerRect.right(), rect->DrawerRect.bottom());
        return;
    }

    if (auto* repeat = ObjectAs<TVKD5Repeat>(AElement)) {
        auto* parentObject = CachedCast<TVKD5ElementFormularza>(repeat->Parent());
        IVKD5ElementFormularza* parent = parentObject ? parentObject->AsElement() : nullptr;
        // The repeated elements are looked up by ID in the repeat's parent, so nothing can be made
        // without a parent or a list.
        if (!parent || !repeat->ListaID)
            return;
        const core::TPoints points = repeat->Points();
        for (int32_t i = 0; i < repeat->ListaID->Count(); ++i) {
            const auto found = parent->FindByID(repeat->ListaID->GetItem(i));
            if (!found)
                continue;
            // The copies of one element are made one after another, which lets lines and
            // rectangles with the same pen share a batch. Points (0, 0) and (0, 50) draw the
            // element twice, the second time 5 units lower. Offsets add up, so a repeat inside a
            // repeat lands in the right place.
            for (const core::TPoint& p : points)
                CreateElementShapes(found.Get(), p.X + DX, p.Y + DY);
        }
        return;
    }

    if (auto* draw = ObjectAs<TVKD5Draw>(AElement)) {
        FlushRectangles();
        FlushLines();
        auto* parentObject = CachedCast<TVKD5ElementFormularza>(draw->Parent());
        IVKD5ElementFormularza* parent = parentObject ? parentObject->AsElement() : nullptr;
        if (!parent || draw->ElementID() == 0)
            return;
        // The draw's parent is searched first; the whole form definition is asked only when the
        // figure is not found there.
        IntfPtr<IVKD5ElementFormularza> found = parent->FindByID(draw->ElementID());
        if (!found)
            if (TFMDokument* doc = FDrawer.Dokument(); doc && doc->DefFormularza())
                found = doc->DefFormularza()->FindByID(draw->ElementID());
        auto* figure = ObjectAs<TVKD5ElementGraficznyZlozony>(found);
        if (!figure)
            return;
        auto* drawer = new TFMFigura(&FDrawer);
        drawer->setAcceptedMouseButtons(Qt::NoButton);
        drawer->SetDokument(FDrawer.Dokument());
        drawer->SetGraphicSource(draw->AsGraphic());
        drawer->SetPreciseFitText(FDrawer.FPreciseFitText);
        drawer->SetMargins({});
        // The figure shares the outermost drawer, so an SVG inside it is counted in the same
        // FSVGCount that is tested below.
        drawer->FTopDrawer = FDrawer.TopDrawer();
        drawer->SetDefinicjaRysunku(static_cast<interfaces::IVKD5ElementGraficznyZlozony*>(figure));
        const QRectF r = DefRect(draw->GetRect(), DX, DY);
        drawer->setPos(r.topLeft());
        drawer->SetDisplaySize(r.size());
        // Angles are stored in tenths of a degree and turn the other way: 900 becomes -90.
        const double angle = draw->GetAngle() != 0 ? -draw->GetAngle() / 10.0 : 0;
        if (angle != 0)
            drawer->setRotation(angle);
        std::vector<TMainShape*> shapes;
        for (const TElementEntry& e : drawer->FMainShapeList)
            shapes.push_back(e.Shape.Get());
        // An unrotated figure with a single shape needs no drawer of its own, so its shape moves
        // straight to the page. A rotated one keeps the drawer, because the rotation is set on it.
        if (angle == 0 && shapes.size() == 1 && shapes.front()) {
            // This reference keeps the shape alive when the figure drawer is deleted below. The ID
            // is read before that too, and the shape takes it over, so a search for the figure's
            // ID finds the shape.
            const TMainShapePtr shape(shapes.front());
            const int32_t id = drawer->GetID();
            shape->SetID(id);
            // The filters of the draw element pass to the shape. An empty one is not passed on,
            // which leaves the shape's own filter in force.
            if (const QStringList f = FilterOf(draw->GetVisibleFilter()); !f.isEmpty())
                shape->SetVisibleFilter(&f);
            if (const QStringList f = FilterOf(draw->GetHideFilter()); !f.isEmpty())
                shape->SetHideFilter(&f);
            // The height factor comes first. A figure of width 20 and height 10 placed in 40 by 10
            // is scaled by (1, 2). A zero original size is skipped to avoid dividing by it.
            if (drawer->OriginalWidth() != 0 && drawer->OriginalHeight() != 0)
                shape->ScaleSize(r.height() / drawer->OriginalHeight(), r.width() / drawer->OriginalWidth());
            shape->SetPosition(r.topLeft());
            // The figure drawer goes: the page paints the shape from now on, so it must
            // not invalidate through the drawer it leaves.
            shape->SetNewScene(&FDrawer);
            delete drawer;
            shape->SetParent(&FDrawer);
            shape->SetActiveLayers(&FDrawer.FActiveLayers);
            Grow(shape->Position().x() + shape->Width(), shape->Position().y() + shape->Height());
            // While just one SVG has been counted, it goes to the head of the list; in other cases
            // the shape is appended. Finish is not used here because it only appends.
            if (dynamic_cast<TMainSVG*>(shape.Get()) && FDrawer.TopDrawer()->FSVGCount == 1)
                FDrawer.InsertElement(0, shape.Get());
            else
                FDrawer.AddElement(shape.Get());
            return;
        }
        drawer->SetText(draw->GetTextDefault());
        drawer->UpdateVisibility();
        FDrawer.AddElement(drawer, drawer, true);
        // The extent is not widened for a rotated figure, since r describes it before the
        // rotation.
        if (angle == 0)
            Grow(r.right(), r.bottom());
        return;
    }

    if (auto* label = ObjectAs<TVKD5Label>(AElement)) {
        FlushRectangles();
        FlushLines();
        auto text = core::NewIntf<TMainText>();
        text->SetGraphicSource(g->AsGraphic());
        if (const auto font = g->GetFont()) {
            text->Font().Family = font->GetName();
            // A weight of 600 or more adds bold to the styles the font already has.
            text->Font().Style = font->GetStyle() | (font->GetWeight() > 599 ? StyleBit(fsBold) : 0);
            const TAlphaColor c = ColorToAlphaColor(font->GetColor());
            text->Stroke().Color = c;
            text->Fill().Color = c;
        }
        text->Stroke().Kind = TBrushKind::None;
        PlaceCommon(*text, label->GetRect(), DX, DY);
        // Must follow PlaceCommon, as the font size is taken from the placed height: 50 tenths
        // give a height of 5 and a size of 4.2.
        text->Font().Size = text->Height() * 0.84;
        if (label->GetAngle() != 0) {
            // The label turns about its top left corner, the point PlaceCommon has just set.
            text->SetRotationCenter({0, 0});
            text->SetRotationAngle(-label->GetAngle() / 10.0);
        }
        text->Stretch = FDrawer.FPreciseFitText;
        text->SetText(g->GetTextDefault());
        Finish(text.Get(), label->GetAngle() == 0);
        return;
    }

    if (auto* memo = ObjectAs<TVKD5MemoLabel>(AElement)) {
        FlushRectangles();
        FlushLines();
        auto shape = core::NewIntf<TMemoLabel>();
        shape->SetGraphicSource(g->AsGraphic());
        // Text that the user fills in is drawn in the editor's chosen font, not in a font from the
        // definition. The cell label below does the same.
        const IUserFontForEditor& user = FDrawer.FFontForEditor;
        shape->Font().Family = user.Name;
        shape->Font().Style = user.Styles;
        shape->Stroke().Color = user.Color;
        shape->Fill().Color = user.Color;
        shape->Stroke().Kind = TBrushKind::None;
        shape->DefFontHeight = memo->FontHeight() / 10.0;
        shape->DefLinesCount = memo->LinesCount();
        shape->SetThousandChar(platform::SystemFormatSettings().ThousandSeparator);
        shape->SetDecimalChar(memo->GetDecimalChar());
        shape->SetAlign(memo->Align());
        // Only the margin on the side the text leans on is used. Decimal alignment counts from the
        // right, and any other alignment has no margin.
        switch (memo->Align()) {
        case la_Left:
            shape->MarginSize = memo->MarginLeft() / 10.0;
            shape->MarginFloat = memo->MarginLeftType() == lmt_Float;
            break;
        case la_Right:
        case la_Decimal:
            shape->MarginSize = memo->MarginRight() / 10.0;
            shape->MarginFloat = memo->MarginRightType() == lmt_Float;
            break;
        default:
            shape->MarginSize = 0;
            break;
        }
        PlaceCommon(*shape, memo->GetRect(), DX, DY);
        if (memo->Angle() != 0) {
            shape->SetRotationCenter({0, 0});
            shape->SetRotationAngle(-memo->Angle() / 10.0);
        }
        shape->SetText(g->GetTextDefault());
        Finish(shape.Get());
        return;
    }

    if (auto* cell = ObjectAs<TVKD5CellLabel>(AElement)) {
        FlushRectangles();
        FlushLines();
        auto shape = core::NewIntf<TCellLabel>();
        shape->SetGraphicSource(g->AsGraphic());
        const IUserFontForEditor& user = FDrawer.FFontForEditor;
        shape->Font().Family = user.Name;
        shape->Font().Style = user.Styles;
        shape->Stroke().Color = user.Color;
        shape->Fill().Color = user.Color;
        shape->Stroke().Kind = TBrushKind::None;
        const core::TPoint cs = cell->CellSize();
        // With no font height given, nine tenths of the cell height is used: a height of 50 tenths
        // gives (50 - 5) / 10 = 4.5.
        shape->Font().Size = cell->FontHeight() != 0 ? cell->FontHeight() / 10.0 : (cs.Y - cs.Y / 10.0) / 10.0;
        shape->Stretch = false;
        shape->SetAlign(cell->Align());
        PlaceCommon(*shape, cell->GetRect(), DX, DY);
        if (cell->Angle() != 0) {
            shape->SetRotationCenter({0, 0});
            shape->SetRotationAngle(-cell->Angle() / 10.0);
        }
        shape->SetCellSize(QPointF(cs.X / 10.0, cs.Y / 10.0));
        // The cells of a repeated copy stand at that copy's place, like its rectangle.
        std::vector<QPointF> cells;
        // Cell places are relative to the shape, so PlaceCommon has to run first. A point at X 120
        // with DX 30 lies at 15; with the shape at 10 the cell stands at 5.
        for (const core::TPoint& p : cell->Points())
            cells.emplace_back((p.X + DX) / 10.0 - shape->Position().x(), (p.Y + DY) / 10.0 - shape->Position().y());
        shape->SetCellPositions(std::move(cells));
        shape->SetText(g->GetTextDefault());
        Finish(shape.Get());
        return;
    }

    if (ObjectAs<TVKD5Ellipse>(AElement) || ObjectAs<TVKD5RoundRectangle>(AElement)) {
        FlushRectangles();
        FlushLines();
        TMainShapePtr shape;
        // The radius is set on the concrete type before the shape is held as a plain
        // TMainShapePtr; the rest is the same for both kinds.
        if (auto* round = ObjectAs<TVKD5RoundRectangle>(AElement)) {
            auto r = core::NewIntf<TMainRoundRectangle>();
            r->SetRadius(QPointF(round->Radius().X / 10.0, round->Radius().Y / 10.0));
            shape = r;
        } else {
            shape = core::NewIntf<TMainEllipse>();
        }
        shape->SetGraphicSource(g->AsGraphic());
        ApplyPen(shape->Stroke(), g->GetPen().Get());
        ApplyBrush(shape->Fill(), g->GetBrush().Get());
        PlaceCommon(*shape, g->GetRect(), DX, DY);
        Finish(shape.Get());
        return;
    }

    if (ObjectAs<TVKD5SVG>(AElement)) {
        // The shape loads its picture when first painted.
        auto shape = core::NewIntf<TMainSVG>();
        shape->SetGraphicSource(g->AsGraphic());
        // Inside a figure the drawer's graphic source is the draw element that placed it, and the
        // SVG follows that element's layer. With no such source or layer there is no override.
        if (auto* source = ObjectAs<TVKD5ElementGraficzny>(FDrawer.GraphicSource()))
            if (const auto layer = source->GetLayer()) {
                shape->HasLayerOverride = true;
                shape->LayerSymbolOverride = layer->GetSymbol();
            }
        PlaceCommon(*shape, g->GetRect(), DX, DY);
        Finish(shape.Get());
        FDrawer.FTworzRysunek_statycznie = true;
        // Counted on the outermost drawer, so SVGs in nested figures add to the same total. The
        // draw branch relies on this count being up to date when it places a figure's single
        // shape.
        ++FDrawer.TopDrawer()->FSVGCount;
        return;
    }

    if (ObjectAs<TVKD5PolyLine>(AElement)) {
        FlushRectangles();
        const auto pen = g->GetPen();
        const uint16_t style = NormalisedPenStyle(pen ? pen->GetStyle() : 0);
        // An invisible line creates no shape, so its ID cannot be found later when fields are
        // linked. An open line batch is left as it is.
        if (style & Bit(psClear))
            return;
        const core::TPoints points = g->Points();
        // A path of more than two points gets a batch to itself: loose segments are flushed before
        // it, and it is flushed at the end of this branch.
        if (points.size() > 2)
            FlushLines();
        const QStringList filter = FilterOf(g->GetVisibleFilter());
        if (FLines) {
            TLines& b = *FLines;
            bool hasFilter = false;
            // A segment joins the batch only if the ID, pen, layer and visibility filter all
            // agree, as the batch holds one of each. A segment without a pen never joins.
            const bool same = b.GetID() == g->GetID() && pen && pen->GetWidth() / 10.0 == b.Stroke().Thickness
                && ColorToAlphaColor(pen->GetColor()) == b.Stroke().Color
                && ComparablePenStyle(style) == StrokeAsPenStyle(b.Stroke()) && b.LayerSymbol() == LayerOf(*g)
                && SameFilter(b.VisibleFilterList(hasFilter), filter);
            if (!same)
                FlushLines();
        }
        if (!FLines) {
            FLines = core::New<TLines>();
            FLines->SetGraphicSource(g->AsGraphic());
            if (!filter.isEmpty())
                FLines->SetVisibleFilter(&filter);
            ApplyPen(FLines->Stroke(), pen.Get());
            FLines->PolyLine = points.size() > 2;
        }
        // Starting at 1 pairs each point with the one before it: four points give three segments,
        // and a single point gives none.
        for (size_t i = 1; i < points.size(); ++i)
            FLines->AddLine(QPointF((points[i - 1].X + DX) / 10.0, (points[i - 1].Y + DY) / 10.0),
                            QPointF((points[i].X + DX) / 10.0, (points[i].Y + DY) / 10.0));
        if (FLines->PolyLine)
            FlushLines();
        return;
    }

    if (ObjectAs<TVKD5Rectangle>(AElement)) {
        const core::TRect r = g->GetRect();
        AddToRectangleBatch(*g,
                            QRectF(QPointF(r.Left / 10.0, r.Top / 10.0), QPointF(r.Right / 10.0, r.Bottom / 10.0))
                                .translated(DX / 10.0, DY / 10.0));
        return;
    }

    const bool polygon = ObjectAs<TVKD5Polygon>(AElement) != nullptr;
    auto* polyPolygon = ObjectAs<TVKD5PolyPolygon>(AElement);
    if (polygon || polyPolygon) {
        FlushLines();
        const core::TPoints p = g->Points();
        // A four-point polygon with upright sides is treated as a rectangle so that it can share a
        // batch. The first side has to be the level one: (0, 0), (100, 0), (100, 50), (0, 50)
        // gives 10 by 5, while the same corners starting down the left side stay a polygon.
        if (polygon && p.size() == 4 && p[0].Y == p[1].Y && p[2].Y == p[3].Y && p[0].X == p[3].X && p[1].X == p[2].X) {
            AddToRectangleBatch(*g,
                                QRectF(QPointF(p[0].X / 10.0, p[0].Y / 10.0), QPointF(p[2].X / 10.0, p[2].Y / 10.0))
                                    .translated(DX / 10.0, DY / 10.0));
            return;
        }
        // Only now is the rectangle batch closed; the case above may still have added to it.
        FlushRectangles();
        if (p.empty())
            return;
        auto shape = core::NewIntf<TPolygons>();
        shape->SetGraphicSource(g->AsGraphic());
        ApplyPen(shape->Stroke(), g->GetPen().Get());
        ApplyBrush(shape->Fill(), g->GetBrush().Get());
        std::vector<QPointF> points;
        for (const core::TPoint& q : p)
            points.emplace_back((q.X + DX) / 10.0, (q.Y + DY) / 10.0);
        // All points sit in one flat list and the counts cut it up: {4, 3} means the first four
        // points form one polygon and the next three another. A plain polygon has one count
        // covering all its points.
        std::vector<int32_t> counts;
        if (polyPolygon)
            for (int32_t i = 0; i < polyPolygon->PolygonCount(); ++i)
                counts.push_back(polyPolygon->GetElementsCount(i));
        else
            counts.push_back(int32_t(points.size()));
        shape->AddPolygons(points, counts);
        shape->SetPosition(shape->PMin);
        shape->SetSize(shape->PMax.x() - shape->PMin.x(), shape->PMax.y() - shape->PMin.y());
        shape->UpdatePoints();
        Finish(shape.Get());
        return;
    }
}

// Call this once the elements are in the drawer and the batches flushed; a shape that is not yet
// in the ID index is silently left out.
void TElementFactory::LinkFieldRectangles()
{
    if (!FDrawer.FFieldRectCreating)
        return;
    for (TFieldRectangle* rect : FDrawer.FListaFieldRectangle) {
        if (!rect)
            continue;
        if (interfaces::IVKD5DefinicjaPolaDanych* def = rect->GetFieldDefinition()) {
            for (int32_t i = 0; i < def->ElementSkojarzonyCount(); ++i) {
                const auto linked = def->GetElementSkojarzony(i);
                // An ID of 0 stands for no ID, so it is not looked up.
                if (!linked || linked->GetID() == 0)
                    continue;
                // The first element of that ID, as the sorted index finds it.
                const auto it = FDrawer.FIDIndex.find(linked->GetID());
                if (it == FDrawer.FIDIndex.end())
                    continue;
                // The index holds positions in the element list, so the two must agree at this
                // moment. Entries without a shape are passed over.
                if (const TElementEntry& e = FDrawer.FElementyGraficzne[size_t(it->second)]; e.Shape)
                    rect->AddGraphicElement(e.Shape.Get());
            }
        }
        // The font is applied to every rectangle present, including those without a field
        // definition.
        const IUserFontForEditor& font = FDrawer.FFontForEditor;
        rect->ApplyEditorFont(font.Name, font.Styles, font.Color);
    }
}

} // namespace editor
