/*
 * Shows one page of a document definition in a Qt widget, scaled, shifted and rotated, and finds
 * the elements and fields at a point of it. The setters store the chosen definition, page and
 * scale, and UpdatePagePainter turns them into a page painter on demand. Painting runs from
 * paintEvent through AdjustPanelSize, which sets the pixel shift FDXY, to PaintTo, which records
 * the page if needed and draws it. RepaintElements collects changed areas in FActiveRGN, which a
 * later paint uses up. Point conversion and hit testing rely on the same scale, FDXY and Device()
 * as the drawing.
 */
#include "print/views/pagepanel.h"

#include "model/older/attributes.h"
#include "model/older/fielddefinition.h"
#include "model/older/fieldrectangle.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/older/graph.h"
#include "model/older/pagepainter.h"
#include "platform/runtime/stringlist.h"
#include "print/page/pagerenderer.h"
#include "render/canvas/canvas.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <cstdlib>

namespace print {

using render::TPoint;
using render::TScaleXY;
using render::TVKD2Scaler;

TVKD2VCLCustomPagePanel::TVKD2VCLCustomPagePanel(QWidget* AOwner) : QWidget(AOwner)
{
    // Qt fills the widget with its background colour before paintEvent runs, so the paint code
    // does not clear the area itself.
    setAutoFillBackground(true);
    // Its own window colour, not the base colour a scroll area's client area would hand
    // down: an in-place editor shows its focus colour through it.
    setBackgroundRole(QPalette::Window);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

TVKD2VCLCustomPagePanel::~TVKD2VCLCustomPagePanel()
{
    DropPainter();
}

// Clearing the pointer is what makes the next UpdatePagePainter build a new painter from the
// current settings. A pointer taken from PagePainter() before this call has to be fetched again.
void TVKD2VCLCustomPagePanel::DropPainter()
{
    delete FPagePainterVCL;
    FPagePainterVCL = nullptr;
}

// Null both before the wrapper exists and while the wrapper holds no painter, so callers test this
// result and not FPagePainterVCL.
model::TVKD2PagePainter* TVKD2VCLCustomPagePanel::PagePainter() const
{
    return FPagePainterVCL ? FPagePainterVCL->PagePainter() : nullptr;
}

// Looked up on each call and not cached, so once the definition set is gone the result is null and
// not a stale pointer.
model::TVKD2FormulDefinition* TVKD2VCLCustomPagePanel::FormulDef() const
{
    return FVCLFormuls ? FVCLFormuls->FormulDefinitionBySymbol(FFormulDefName, FFormulDefVersion) : nullptr;
}

model::TVKD2FormulDesign* TVKD2VCLCustomPagePanel::GetGraphicsDefs()
{
    model::TVKD2FormulDefinition* def = FormulDef();
    return def ? def->FormulDesign() : nullptr;
}

// Safe to call repeatedly: a painter is made only when there is none, but the stored settings are
// handed over each time. Without a design it returns early, so callers must still test
// PagePainter() for null afterwards.
void TVKD2VCLCustomPagePanel::UpdatePagePainter()
{
    model::TVKD2FormulDesign* design = GetGraphicsDefs();
    if (!design)
        return;
    if (!PagePainter()) {
        if (!FPagePainterVCL)
            FPagePainterVCL = new TVKD2VCLPagePainter(this);
        model::TVKD2PagePainter* painter = design->NewPagePainter(FPageDefID, QString::number(FPageNum));
        // The empty wrapper is kept, and the next call tries again to get a painter for it.
        if (!painter)
            return;
        FPagePainterVCL->SetPagePainter(painter);
    }
    model::TVKD2PagePainter* painter = PagePainter();
    painter->SetFieldsCorrectID(FFieldsCorrectID);
    painter->SetScale({FScaleX, FScaleY});
    painter->SetRotateAngle(FRotateAngle);
    painter->SetFontScalePercent(FFontScale);
    painter->SetBlackFonts(FBlackFonts);
}

model::TVKD2PageDefinition* TVKD2VCLCustomPagePanel::GetPageDefinition()
{
    UpdatePagePainter();
    model::TVKD2PagePainter* painter = PagePainter();
    return painter ? painter->PageDefinition() : nullptr;
}

// Name and version arrive through separate setters, so the pair may match no definition in
// between. The panel then simply has no painter until a later setter or call finds the definition.
void TVKD2VCLCustomPagePanel::SetFormulDefSymbol(const QString& Value)
{
    if (FFormulDefName == Value)
        return;
    FFormulDefName = Value;
    DropPainter();
    UpdatePagePainter();
}

void TVKD2VCLCustomPagePanel::SetFormulDefVersion(const QString& Value)
{
    if (FFormulDefVersion == Value)
        return;
    FFormulDefVersion = Value;
    DropPainter();
    UpdatePagePainter();
}

void TVKD2VCLCustomPagePanel::SetPageDefID(int Value)
{
    if (FPageDefID == Value)
        return;
    FPageDefID = Value;
    // A painter is made for one page.
    DropPainter();
    UpdatePagePainter();
}

void TVKD2VCLCustomPagePanel::SetPageNum(int Value)
{
    if (FPageNum == Value)
        return;
    FPageNum = Value;
    UpdatePagePainter();
}

// The old painter is dropped while the old set is still assigned. No new one is built here; the
// next UpdatePagePainter makes it from the new set.
void TVKD2VCLCustomPagePanel::SetVCLFormuls(TVKD2VCLFormuls* Value)
{
    if (FVCLFormuls == Value)
        return;
    DropPainter();
    FVCLFormuls = Value; // QPointer: cleared when the set goes
}

void TVKD2VCLCustomPagePanel::SetFieldsCorrectID(const QString& Value)
{
    FFieldsCorrectID = Value;
    if (model::TVKD2PagePainter* painter = PagePainter())
        painter->SetFieldsCorrectID(Value);
}

// Scales are percentages, 100 being the original size. Zero and negative values become 1, which
// keeps the pixel to logical conversions from working with a zero scale.
void TVKD2VCLCustomPagePanel::SetScaleX(double Value)
{
    FScaleX = Value > 0 ? Value : 1;
    if (model::TVKD2PagePainter* painter = PagePainter())
        painter->SetScale({FScaleX, FScaleY});
}

void TVKD2VCLCustomPagePanel::SetScaleY(double Value)
{
    FScaleY = Value > 0 ? Value : 1;
    if (model::TVKD2PagePainter* painter = PagePainter())
        painter->SetScale({FScaleX, FScaleY});
}

void TVKD2VCLCustomPagePanel::SetAdjustHorz(bool Value)
{
    if (FAdjustHorz == Value)
        return;
    FAdjustHorz = Value;
    AdjustPage();
}

// This flag works only together with FAdjustHorz or FAdjustVert: it copies the fitted scale to the
// other axis, and with neither of them set AdjustPage changes nothing.
void TVKD2VCLCustomPagePanel::SetAdjustProp(bool Value)
{
    if (FAdjustProp == Value)
        return;
    FAdjustProp = Value;
    AdjustPage();
}

void TVKD2VCLCustomPagePanel::SetAdjustVert(bool Value)
{
    if (FAdjustVert == Value)
        return;
    FAdjustVert = Value;
    AdjustPage();
}

// Replaces the device whose resolution is used for measuring; nullptr returns to the panel itself.
// The device is not owned here and must outlive its use.
void TVKD2VCLCustomPagePanel::UpdateCanvas(QPaintDevice* ADevice)
{
    FDevice = ADevice;
}

QPaintDevice* TVKD2VCLCustomPagePanel::Device() const
{
    return FDevice ? FDevice : const_cast<TVKD2VCLCustomPagePanel*>(this);
}

// Measures the page in pixels of Device() at the scale passed in, not at the current one, but with
// the current rotation. Left and Top can differ from 0 once the page is turned.
TRect TVKD2VCLCustomPagePanel::GetRect(TScaleXY ScaleXY)
{
    UpdatePagePainter();
    model::TVKD2PagePainter* painter = PagePainter();
    if (!painter)
        return {};
    return TVKD2Scaler(float(ScaleXY.scaleX), float(ScaleXY.scaleY), Device()).LogToPix(PageOutlineLog(true));
}

// With ATransform, the four corners are turned about the painter's rotation point and their
// bounding box is returned, so a sheet turned by a quarter swaps width and height. An angle that
// is a multiple of 3600, a full turn, skips this.
TRect TVKD2VCLCustomPagePanel::PageOutlineLog(bool ATransform)
{
    model::TVKD2PagePainter* painter = PagePainter();
    if (!painter || !painter->PageDefinition())
        return {};
    // The page's own rectangle (its sheet), not the bounds of what is drawn on it.
    const TRect page = painter->PageDefinition()->GetRect(nullptr, false);
    if (!ATransform || painter->RotateAngle() % 3600 == 0)
        return page;
    TPoints corners;
    render::RectToPoints(page, false, corners);
    render::RotatePoints(corners, painter->RotatePoint(), painter->RotateAngle());
    return render::PointsBoundsRect(corners);
}

// The outer widget size needed for the page: its pixel size plus the frame's contents margins and
// FMarginX and FMarginY on both sides.
TRect TVKD2VCLCustomPagePanel::GetWindowRect(TScaleXY ScaleXY)
{
    TRect r = GetRect(ScaleXY);
    const QMargins borders = contentsMargins();
    const int width = r.Right - r.Left + borders.left() + borders.right() + 2 * FMarginX;
    const int height = r.Bottom - r.Top + borders.top() + borders.bottom() + 2 * FMarginY;
    return {0, 0, width, height};
}

// Takes the right and bottom edges of the unrotated sheet, not their distance from left and top,
// so an offset of the sheet from the logical origin counts in the size.
TPoint TVKD2VCLCustomPagePanel::SizeOrgLog()
{
    UpdatePagePainter();
    model::TVKD2PagePainter* painter = PagePainter();
    if (!painter)
        return {};
    const TRect r = PageOutlineLog(false);
    return {r.Right, r.Bottom};
}

TPoint TVKD2VCLCustomPagePanel::SizeOrg()
{
    return TVKD2Scaler(100.0f, 100.0f, Device()).LogToPix(SizeOrgLog());
}

model::TVKD2PageDefinition* TVKD2VCLCustomPagePanel::PageDefById(int APageID)
{
    model::TVKD2FormulDesign* design = GetGraphicsDefs();
    return design ? design->PageDefByID(APageID) : nullptr;
}

// FDXY is kept in pixels, so its logical value depends on the current scale and has to be worked
// out anew for each conversion.
TPoint TVKD2VCLCustomPagePanel::PainterOffsetLog() const
{
    return TVKD2Scaler(float(FScaleX), float(FScaleY), Device()).PixToLog(FDXY);
}

// Undoes scale and shift but not rotation; GetElementsByPoint turns the point back itself. Without
// a painter the point comes back unchanged.
TPoint TVKD2VCLCustomPagePanel::DPToLP(TPoint P) const
{
    if (!PagePainter())
        return P;
    const TPoint p = TVKD2Scaler(float(FScaleX), float(FScaleY), Device()).PixToLog(P);
    const TPoint offset = PainterOffsetLog();
    return {p.X - offset.X, p.Y - offset.Y};
}

TRect TVKD2VCLCustomPagePanel::DPToLP(const TRect& R) const
{
    const TPoint a = DPToLP(TPoint{R.Left, R.Top});
    const TPoint b = DPToLP(TPoint{R.Right, R.Bottom});
    return {a.X, a.Y, b.X, b.Y};
}

// The inverse of DPToLP: the shift is added in logical units first and the sum is scaled to
// pixels. Rotation is not applied here either.
TPoint TVKD2VCLCustomPagePanel::LPToDP(TPoint P) const
{
    if (!PagePainter())
        return P;
    const TPoint offset = PainterOffsetLog();
    return TVKD2Scaler(float(FScaleX), float(FScaleY), Device()).LogToPix(TPoint{P.X + offset.X, P.Y + offset.Y});
}

TPoints TVKD2VCLCustomPagePanel::LPToDP(const TPoints& Points) const
{
    TPoints result;
    result.reserve(Points.size());
    for (const TPoint& p : Points)
        result.push_back(LPToDP(p));
    return result;
}

TRect TVKD2VCLCustomPagePanel::LPToDP(const TRect& R) const
{
    const TPoint a = LPToDP(TPoint{R.Left, R.Top});
    const TPoint b = LPToDP(TPoint{R.Right, R.Bottom});
    return {a.X, a.Y, b.X, b.Y};
}

// Fits the scale to the contents area along the chosen axes. The page is measured at 100 percent
// each time, so repeated calls do not build on the previous scale.
void TVKD2VCLCustomPagePanel::AdjustPage()
{
    UpdatePagePainter();
    if (!PagePainter())
        return;
    const QRect client = contentsRect();
    // A page measured as 0 is not fitted: the scale stays.
    if (FAdjustVert) {
        const TRect r = GetRect({100, 100});
        const int h = std::abs(r.Bottom - r.Top);
        if (h != 0) {
            // A client height of 600 and a page height of 1200 at 100 percent give a scale of 50.
            // An empty client area gives 0, which SetScaleY turns into 1.
            SetScaleY(double(client.height()) / h * 100);
            if (FAdjustProp)
                SetScaleX(FScaleY);
        }
    }
    // Runs after the vertical fit, so with both axes and FAdjustProp set the width decides. If the
    // height asks for 50 and the width for 40, both scales end at 40.
    if (FAdjustHorz) {
        const TRect r = GetRect({100, 100});
        const int w = std::abs(r.Right - r.Left);
        if (w != 0) {
            SetScaleX(double(client.width()) / w * 100);
            if (FAdjustProp)
                SetScaleY(FScaleX);
        }
    }
}

// Sizes the panel to the page when FAutoSize is set, and in any case places the page inside the
// margins. The result true tells paintEvent that the widget was resized and that the current paint
// should be given up.
bool TVKD2VCLCustomPagePanel::AdjustPanelSize()
{
    UpdatePagePainter();
    model::TVKD2PagePainter* painter = PagePainter();
    if (!painter)
        return false;
    const TRect page = GetRect({FScaleX, FScaleY});
    const QRect client = contentsRect();
    const int wantW = page.Right - page.Left + 2 * FMarginX;
    const int wantH = page.Bottom - page.Top + 2 * FMarginY;
    bool resized = false;
    if (FAutoSize && (client.width() != wantW || client.height() != wantH)) {
        // Must come before resize(): the resize event it causes uses up this count and skips
        // AdjustPage, which would otherwise change the scale that the new size was computed from.
        ++DisableAdjustPage;
        const QMargins borders = contentsMargins();
        resize(wantW + borders.left() + borders.right(), wantH + borders.top() + borders.bottom());
        resized = true;
    }
    const QRect now = contentsRect();
    // Subtracting the page's own left and top brings a turned page back into view. With a page
    // left of -300, a margin of 10 and contents starting at 0 the shift is 310, which puts the
    // page's edge at 10.
    FDXY = {FMarginX + now.left() - page.Left, FMarginY + now.top() - page.Top};
    painter->SetDXY(FDXY);
    return resized;
}

// Resizes made by AdjustPanelSize are counted in DisableAdjustPage and passed over once each;
// other resizes refit the page.
void TVKD2VCLCustomPagePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (DisableAdjustPage > 0) {
        --DisableAdjustPage;
        return;
    }
    AdjustPage();
}

// Draws on whatever painter the caller passes, using the current FDXY. A null ARegion means no
// filtering by region. The caller keeps ownership of APainter.
void TVKD2VCLCustomPagePanel::PaintTo(QPainter& APainter, const QRegion* ARegion)
{
    UpdatePagePainter();
    model::TVKD2PagePainter* painter = PagePainter();
    if (!painter)
        return;
    painter->SetDXY(FDXY);
    painter->SetToPrinter(FToPrinter);
    painter->SetFontScalePercent(FFontScale);
    // No layers chosen: every layer of the design.
    const QString layers = FVisibleLayersSymbols.isEmpty() ? AllLayers(GetGraphicsDefs()) : FVisibleLayersSymbols;
    if (!painter->HasRecording()) {
        // Recorded on a canvas without a device: the page lays itself out in logical
        // units, so the one recording holds for the screen, a printer and a PDF.
        render::TVKD2CustomCanvas recording;
        painter->CreateMetaFile(&recording, layers, FFormulDataID);
    }
    // The recording has been made by now, so this mode prepares the page without drawing it.
    if (FNoPaintTransformOnly)
        return;
    render::TVKD2CustomCanvas canvas;
    canvas.SetPainter(&APainter);
    painter->MetaGraphic()->SetToPrinter(FToPrinter);
    painter->CreateMetaFile(&canvas, layers, FFormulDataID); // the layers
    // The region reaches the records in the canvas's pixels, before the painter's
    // own transform.
    QRegion region;
    // The inverse transform takes device coordinates back to the canvas's own: with a painter
    // shifted right by 20, a region starting at 50 is passed on as starting at 30.
    if (ARegion)
        region = APainter.worldTransform().inverted().map(*ARegion);
    painter->Paint(&canvas, layers, ARegion ? &region : nullptr);
    // The canvas only borrows the painter, so it is detached before the canvas is destroyed.
    canvas.SetPainter(nullptr);
}

void TVKD2VCLCustomPagePanel::paintEvent(QPaintEvent* event)
{
    if (!isVisible() && !FToPrinter)
        return;
    UpdatePagePainter();
    if (!PagePainter()) {
        FActiveRGN = QRegion();
        return;
    }
    // The resize has changed the area to draw, so this event draws nothing and asks for a new one,
    // in which the sizes should match.
    if (AdjustPanelSize()) {
        update();
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(contentsRect());
    QRegion region = event->region();
    if (!FActiveRGN.isEmpty())
        region = region.intersected(FActiveRGN);
    // Areas collected by RepaintElements limit the drawing to their overlap with the event's
    // region. With none collected, nullptr is passed and the page is drawn unfiltered. Afterwards
    // the collected region is reset, so it serves one paint only.
    PaintTo(painter, FActiveRGN.isEmpty() ? nullptr : &region);
    FActiveRGN = QRegion();
}

// Works out the screen area of the given elements and schedules a repaint of just that area. The
// shift is recomputed first because the region depends on it, by the same formula as in
// AdjustPanelSize.
void TVKD2VCLCustomPagePanel::RepaintElements(const std::vector<model::TVKD2BasicGraph*>& AElements, bool Transform)
{
    model::TVKD2PagePainter* painter = PagePainter();
    if (!painter)
        return;
    painter->Update();
    const TRect page = GetRect({FScaleX, FScaleY});
    const QRect client = contentsRect();
    FDXY = {client.left() + FMarginX - page.Left, client.top() + FMarginY - page.Top};
    painter->SetDXY(FDXY);
    if (Transform)
        for (model::TVKD2BasicGraph* element : AElements)
            element->Exclude(model::TVKD2BasicGraphState(1));
    render::TVKD2CustomCanvas canvas;
    painter->CreateMetaFile(&canvas, FVisibleLayersSymbols, FFormulDataID);
    // The region is in the device's pixels at the painter's scale.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(int(Device()->logicalDpiX() / 0.0254 + 0.5));
    probe.setDotsPerMeterY(int(Device()->logicalDpiY() / 0.0254 + 0.5));
    QPainter probePainter(&probe);
    canvas.SetPainter(&probePainter);
    const QRegion region =
        painter->CreateRegionByElements(&canvas, FVisibleLayersSymbols, AElements).intersected(contentsRect());
    // The canvas was declared before probePainter and outlives it, so it must let go of the
    // pointer here.
    canvas.SetPainter(nullptr);
    // Qt may merge several update() calls into one paint event. Uniting the regions keeps the
    // elements of earlier calls from being lost.
    FActiveRGN = FActiveRGN.united(region);
    update(region);
}

// IDs that are not on this page are skipped without notice, so a caller may pass IDs belonging to
// other pages.
void TVKD2VCLCustomPagePanel::RepaintIDs(const std::vector<int>& IDs, bool Transform)
{
    model::TVKD2PageDefinition* page = GetPageDefinition();
    if (!page)
        return;
    std::vector<model::TVKD2BasicGraph*> elements;
    for (int id : IDs)
        if (model::TVKD2BasicGraph* element = page->ElementByID(id))
            elements.push_back(element);
    RepaintElements(elements, Transform);
}

// Takes a point in widget pixels and runs the drawing steps backwards: shift, scale, then
// rotation. The page is then searched in its own unrotated logical coordinates.
void TVKD2VCLCustomPagePanel::GetElementsByPoint(TPoint APoint, std::vector<model::TVKD2BasicGraph*>& AElements,
                                                 bool ElementsWithIDOnly)
{
    model::TVKD2PageDefinition* page = GetPageDefinition();
    model::TVKD2PagePainter* painter = PagePainter();
    if (!page || !painter || !GetGraphicsDefs())
        return;
    const TVKD2Scaler scaler(float(FScaleX), float(FScaleY), Device());
    TPoint p = scaler.PixToLog(TPoint{APoint.X - FDXY.X, APoint.Y - FDXY.Y});
    // The inner sum brings negative angles into 0 to 3599 before the opposite turn is formed. An
    // angle of 900 is undone by 2700, and -900 becomes 2700 and is undone by 900.
    if (painter->RotateAngle() % 3600 != 0)
        render::RotatePoint(p, painter->RotatePoint(), 3600 - ((painter->RotateAngle() % 3600) + 3600) % 3600);
    // The parameters take a pointer to a scaler that can be modified, so they get a copy of the
    // const one, which has to live until the search returns.
    TVKD2Scaler pageScaler = scaler;
    model::TPaintParams params;
    params.Scaler = &pageScaler;
    page->GetElementsByPoint(&params, p, AElements, ElementsWithIDOnly);
}

// Maps the elements under the point to their fields and appends them to Fields without clearing
// it. A field with several elements at the point is added once for each of them.
void TVKD2VCLCustomPagePanel::GetFieldsByPoint(TPoint APoint, std::vector<model::TVKD2FieldDefinition*>& Fields)
{
    std::vector<model::TVKD2BasicGraph*> elements;
    GetElementsByPoint(APoint, elements, false);
    model::TVKD2FormulDesign* design = GetGraphicsDefs();
    model::TVKD2DataFieldsDefinitions* section = design ? design->DataFieldsDefinitions() : nullptr;
    if (!section)
        return;
    for (model::TVKD2BasicGraph* element : elements) {
        // ID 0 counts as no ID, so such an element cannot be looked up as part of a field.
        if (element->ID() == 0)
            continue;
        model::TVKD2FieldDefinition* field = section->GetFieldByElementID(element->ID());
        if (field && !field->Has(model::TVKD2BasicGraphState(2)))
            Fields.push_back(field);
    }
}

namespace {

// The field's elements that exist on the page, in the field's order.
std::vector<model::TVKD2BasicGraph*> PpFieldElements(model::TVKD2PageDefinition& page,
                                                     model::TVKD2FieldDefinition& field)
{
    std::vector<model::TVKD2BasicGraph*> result;
    for (int i = 0; i < field.GraphicElementCount(); ++i)
        if (model::TVKD2BasicGraph* element = page.ElementByID(field.GraphicElementID(i)))
            result.push_back(element);
    return result;
}

} // namespace

// A field rectangle on the page settles the result; otherwise the bounds of the field's elements
// are joined. Elements of {10,10,50,20} and {40,15,90,30} give {10,10,90,30}.
bool TVKD2VCLCustomPagePanel::FindEditorRect(model::TVKD2FieldDefinition* Field, TRect& ARect,
                                             bool& FieldRectangeExists)
{
    ARect = {};
    FieldRectangeExists = false;
    model::TVKD2PageDefinition* page = GetPageDefinition();
    if (!page || !Field)
        return false;
    model::TPaintParams params;
    bool any = false;
    for (model::TVKD2BasicGraph* element : PpFieldElements(*page, *Field)) {
        if (dynamic_cast<model::TVKD2FieldRectangle*>(element)) {
            ARect = element->GetRect(&params, false);
            // Replaces whatever was joined from earlier elements, so the position of the rectangle
            // in the field's list does not matter.
            FieldRectangeExists = true;
            break;
        }
        const TRect r = element->GetRect(&params, false);
        if (!any)
            ARect = r;
        else
            ARect = {std::min(ARect.Left, r.Left), std::min(ARect.Top, r.Top), std::max(ARect.Right, r.Right),
                     std::max(ARect.Bottom, r.Bottom)};
        any = true;
    }
    // A rectangle without width or height counts as not found, even though ARect and
    // FieldRectangeExists may have been set.
    return ARect.Right > ARect.Left && ARect.Bottom > ARect.Top;
}

// Appends the points of the field's elements to APoints, which is not cleared, so callers pass an
// empty list to get this field's points alone. FieldRectangeExists is reported whether or not
// UseFieldRectangle is set.
bool TVKD2VCLCustomPagePanel::FindPointsForDataField(model::TVKD2FieldDefinition* Field, TPoints& APoints,
                                                     bool& FieldRectangeExists, bool UseFieldRectangle)
{
    FieldRectangeExists = false;
    model::TVKD2PageDefinition* page = GetPageDefinition();
    if (!page || !Field)
        return false;
    model::TPaintParams params;
    for (model::TVKD2BasicGraph* element : PpFieldElements(*page, *Field)) {
        const TPoints points = element->GetPoints(&params, false, true);
        if (dynamic_cast<model::TVKD2FieldRectangle*>(element)) {
            FieldRectangeExists = true;
            if (UseFieldRectangle) {
                // Assigns instead of appending: points gathered so far, including those the caller
                // passed in, are replaced by the rectangle's own.
                APoints = points;
                return !APoints.empty();
            }
        }
        APoints.insert(APoints.end(), points.begin(), points.end());
    }
    return !APoints.empty();
}

// Gives each field that has points on this page but no field rectangle a new one, drawn around the
// bounds of those points. Fields of other pages yield no points here and are passed over.
void TVKD2VCLCustomPagePanel::AppendFieldsRectangle()
{
    model::TVKD2PageDefinition* page = GetPageDefinition();
    model::TVKD2FormulDesign* design = GetGraphicsDefs();
    model::TVKD2DataFieldsDefinitions* section = design ? design->DataFieldsDefinitions() : nullptr;
    if (!page || !section)
        return;
    for (int i = 0; i < section->Count(); ++i) {
        auto* field = dynamic_cast<model::TVKD2FieldDefinition*>(section->FieldDefinition(i));
        if (!field)
            continue;
        TPoints points;
        bool hasRectangle = false;
        if (!FindPointsForDataField(field, points, hasRectangle, false) || hasRectangle)
            continue;
        auto* rectangle = new model::TVKD2FieldRectangle(design);
        rectangle->Include(model::TVKD2BasicGraphState(4));
        const TRect bounds = render::PointsBoundsRect(points);
        TPoints outline;
        render::RectToPoints(bounds, false, outline);
        rectangle->SetXY(outline);
        // The ID has to be set before the field records it. FindPointsForDataField looks up the
        // field's IDs on the page, so it finds the rectangle only if both the field and the page
        // know it.
        rectangle->SetID(design->NewID());
        rectangle->SetFieldSymbol(field->Symbol());
        field->AddGraphicElementID(rectangle->ID(), true);
        page->AddElement(rectangle);
    }
}

// Adds the page's layers to LayerList as "symbol=caption" lines in the order they are met. Lines
// already in the list are not added again, so one list can be filled from several pages.
void TVKD2VCLCustomPagePanel::GetLayers(QStringList& LayerList)
{
    model::TVKD2PageDefinition* page = GetPageDefinition();
    if (!page)
        return;
    // A sorted copy serves the binary search while LayerList keeps its own order. New lines must
    // go into both, and into the copy at the found place, or later searches would miss duplicates.
    QStringList sorted = LayerList;
    sorted.sort();
    for (int i = 0; i < page->ElementCount(); ++i) {
        auto* element = dynamic_cast<model::TVKD2GraphicElement*>(page->GetElements(i));
        if (!element)
            continue;
        for (int a = 0; a < element->AttributeCount(); ++a) {
            auto* layer = dynamic_cast<model::TVKD2Layer*>(element->Attributes(a));
            if (!layer)
                continue;
            // The whole line is compared, so one symbol with two different captions gives two
            // entries.
            const QString line = layer->Symbol() + u'=' + layer->Caption();
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), line);
            if (at != sorted.end() && *at == line)
                continue;
            sorted.insert(at, line);
            LayerList.append(line);
        }
    }
}

} // namespace print
