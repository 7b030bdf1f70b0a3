/*
 * Carries out Windows-style drawing calls on a QPainter. Logical pens, brushes and fonts are
 * turned into Qt objects and kept as canvas state, so drawing settings made without a painter
 * reach it once SetPainter attaches one. Shapes go straight to the painter, or into a path between
 * BeginPath and EndPath, and FillPath or PathToRegion then uses that path up. Text is measured
 * through the text measure and the width caches filled from it, then drawn as glyph runs with an
 * explicit advance per character. Text and shapes share the painter's single pen, so a flag
 * records which of the two set it last.
 */
#include "render/canvas/canvas.h"

#include "render/canvas/scaler.h"
#include "render/text/textmeasure.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <cstring>
#include <numbers>

namespace render {

namespace {

// Rounds by the current floating-point mode, by default to nearest with halves going to the even
// number: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundInt(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the low 24
// are ignored.
QColor ToQColor(TColorRef c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Both types multiply a point as a row vector, so the fields map one to one and in a product the
// left matrix is applied first.
QTransform ToQ(const TXForm& x)
{
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

TXForm FromQ(const QTransform& t)
{
    return {float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
}

bool TransformSet(const TXForm& x)
{
    return x.eM11 + x.eM12 + x.eM21 + x.eM22 != 0;
}

QPolygonF ToPolygon(std::span<const TPoint> points)
{
    QPolygonF poly;
    poly.reserve(qsizetype(points.size()));
    for (const TPoint& p : points)
        poly.append(QPointF(p.X, p.Y));
    return poly;
}

// The corners may come in any order: (10,8) and (2,3) give a box at (2,3), 8 wide and 5 high.
QRectF BoxOf(TPoint a, TPoint b)
{
    return QRectF(QPointF(a.X, a.Y), QPointF(b.X, b.Y)).normalized();
}

// Hatch styles of brushes and pens.
Qt::BrushStyle HatchStyle(uint32_t hatch)
{
    static constexpr Qt::BrushStyle table[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                               Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // An index past the table falls back to a solid fill instead of reading out of bounds.
    return hatch < std::size(table) ? table[hatch] : Qt::SolidPattern;
}

// Dash styles of the plain pen styles 0 to 8 (dashes and dots only for thin pens,
// as Windows draws them).
Qt::PenStyle DashStyle(uint32_t style, bool thin)
{
    static constexpr Qt::PenStyle table[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                             Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                             Qt::SolidLine,   Qt::CustomDashLine, Qt::DotLine};
    const Qt::PenStyle s = style < std::size(table) ? table[style] : Qt::SolidLine;
    // An invisible pen has to stay invisible at any width, and a custom dash keeps its pattern.
    // The remaining styles turn solid when the pen is not thin.
    if (!thin && s != Qt::NoPen && s != Qt::CustomDashLine)
        return Qt::SolidLine;
    return s;
}

// Takes the whole pen style and masks out the cap bits itself. The default covers the round cap
// and unknown values.
Qt::PenCapStyle CapStyle(uint32_t style)
{
    switch (style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE:
        return Qt::SquareCap;
    case PS_ENDCAP_FLAT:
        return Qt::FlatCap;
    default:
        return Qt::RoundCap;
    }
}

Qt::PenJoinStyle JoinStyle(uint32_t style)
{
    switch (style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL:
        return Qt::BevelJoin;
    case PS_JOIN_MITER:
        return Qt::MiterJoin;
    default:
        return Qt::RoundJoin;
    }
}

// Mix modes 1 to 16 as raster operations of the raster engine.
QPainter::CompositionMode RopMode(int32_t rop)
{
    // R2_COPYPEN and unknown values take the default, ordinary painting that also respects alpha.
    switch (rop) {
    case R2_BLACK:
        return QPainter::RasterOp_ClearDestination;
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOP:
        return QPainter::CompositionMode_Destination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE:
        return QPainter::RasterOp_SetDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

// Fitting a text selects one width after another, and every recording selects each
// element's fonts again: the canvas answers the fonts it resolved itself, without the
// shared cache's lock. An open-addressed table of descriptions (at most half full),
// probed from a hash of the fields that tell fonts apart, compared whole.
struct TVKD2CustomCanvas::TFontMemory
{
    struct TSlot
    {
        TLogFontW Font;
        std::shared_ptr<const TCanvasFont> Resolved; // null: free
    };
    // As many as the shared cache holds at most.
    static constexpr size_t kLimit = 1024;
    // Must be a power of two, because SlotOf masks the hash instead of dividing it. Doubling in
    // Add keeps it so.
    static constexpr size_t kFirstSize = 64;
    std::vector<TSlot> Slots = std::vector<TSlot>(kFirstSize);
    size_t Used = 0;

    // Only the first two characters of the face name go in, and some fields are left out; fonts
    // that collide for that reason are told apart by the comparison in SlotOf. The final shift
    // folds the high bits down, since the table index is taken from the low ones.
    static size_t Hash(const TLogFontW& f)
    {
        uint64_t h = (uint64_t(uint32_t(f.lfHeight)) << 32) ^ uint32_t(f.lfWidth);
        h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t(uint32_t(f.lfEscapement)) << 32) ^ uint32_t(f.lfWeight);
        h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t(f.lfFaceName[0]) << 16) ^ f.lfFaceName[1]
            ^ (uint64_t(f.lfItalic | f.lfUnderline << 1 | f.lfStrikeOut << 2) << 40);
        h *= 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 32));
    }
    // The slot holding the font, or the free slot where it belongs.
    TSlot& SlotOf(const TLogFontW& font)
    {
        // With 64 slots the mask is 63, so hash 130 starts at slot 2 and moves on one slot at a
        // time, wrapping at the end. The loop has no other exit than a match or a free slot, so
        // the table must not become full; Add sees to that.
        const size_t mask = Slots.size() - 1;
        for (size_t i = Hash(font) & mask;; i = (i + 1) & mask) {
            TSlot& slot = Slots[i];
            if (!slot.Resolved || std::memcmp(&slot.Font, &font, sizeof font) == 0)
                return slot;
        }
    }
    // Expects a font that SlotOf did not find, since the count goes up without a check, and a
    // non-null result, since null marks a free slot.
    void Add(const TLogFontW& font, std::shared_ptr<const TCanvasFont> resolved)
    {
        // At the limit the whole table is dropped and filling starts again from the first size.
        // Fonts still in use elsewhere live on through their own shared pointers.
        if (Used >= kLimit) {
            Slots.assign(kFirstSize, TSlot{});
            Used = 0;
        } else if ((Used + 1) * 2 > Slots.size()) {
            // Grows before the table gets more than half full: with 64 slots, the 33rd font
            // doubles it to 128. The entries must be placed anew because their index depends on
            // the mask. The swap makes the larger empty table current, so SlotOf already probes
            // that one.
            std::vector<TSlot> old(Slots.size() * 2);
            old.swap(Slots);
            for (TSlot& slot : old)
                if (slot.Resolved)
                    SlotOf(slot.Font) = std::move(slot);
        }
        // Looked up only now, as clearing or growing moves the slots.
        TSlot& slot = SlotOf(font);
        slot.Font = font;
        slot.Resolved = std::move(resolved);
        ++Used;
    }
};

// Answers from the canvas's own table and goes to FontFromLogFont only on a miss. The table is
// created at the first request.
std::shared_ptr<const TCanvasFont> TVKD2CustomCanvas::Resolved(const TLogFontW& font)
{
    if (!FFontMemory)
        FFontMemory = std::make_unique<TFontMemory>();
    if (const TFontMemory::TSlot& slot = FFontMemory->SlotOf(font); slot.Resolved)
        return slot.Resolved;
    // The slot found above is not reused for storing, because Add may reallocate the table; Add
    // searches again.
    std::shared_ptr<const TCanvasFont> resolved = FontFromLogFont(font);
    FFontMemory->Add(font, resolved);
    return resolved;
}

// FMeasure copies the raw pointer held by FOwnMeasure, so FOwnMeasure has to be declared before it
// in the class. The canvas starts with a black pen and a white brush.
TVKD2CustomCanvas::TVKD2CustomCanvas()
    : FOwnMeasure(std::make_unique<TQtTextMeasure>()),
      FMeasure(FOwnMeasure.get()),
      FPen(QColor(Qt::black), 0),
      FBrush(QColor(Qt::white)),
      FFont(FontFromLogFont(FLogFont))
{
    // Width 0 and cosmetic together give a line one device pixel wide under any scale.
    FPen.setCosmetic(true);
}

// Defined here because TFontMemory is a complete type only in this file, which deleting it through
// a unique_ptr requires.
TVKD2CustomCanvas::~TVKD2CustomCanvas() = default;

// The painter is borrowed and is not deleted here. Its world transform at this moment becomes the
// base beneath the canvas's own mapping, so a caller must set it beforehand. Null detaches the
// painter, after which state changes are still recorded.
void TVKD2CustomCanvas::SetPainter(QPainter* painter)
{
    FPainter = painter;
    if (FPainter) {
        FDeviceBase = FPainter->worldTransform();
        ApplyAll();
    }
}

int TVKD2CustomCanvas::LogPixelsX() const
{
    // Without a painter or a device, 96 dots per inch is assumed, so sizes can be computed before
    // anything is drawn.
    return FPainter && FPainter->device() ? FPainter->device()->logicalDpiX() : 96;
}

int TVKD2CustomCanvas::LogPixelsY() const
{
    return FPainter && FPainter->device() ? FPainter->device()->logicalDpiY() : 96;
}

bool TVKD2CustomCanvas::IsRasterDevice() const
{
    return FPainter && FPainter->paintEngine() && FPainter->paintEngine()->type() == QPaintEngine::Raster;
}

// Null goes back to the canvas's own measure. The new measure must be given the current font, and
// the cached widths must go, because they came from the measure used before. The canvas keeps only
// a pointer, so the measure has to outlive its use here.
void TVKD2CustomCanvas::SetTextMeasure(ITextMeasure* measure)
{
    FMeasure = measure ? measure : FOwnMeasure.get();
    FMeasure->SelectFont(FLogFont);
    ClearFontsInfo();
}

// DrawGlyphs leaves the text colour in the painter's pen, and this puts the shape pen back only
// when a shape needs it. Runs of texts or of shapes thus avoid switching pens. Requires a painter.
void TVKD2CustomCanvas::ShapePen()
{
    if (FPenIsText) {
        FPainter->setPen(FPen);
        FPenIsText = false;
    }
}

void TVKD2CustomCanvas::ApplyAll()
{
    FPainter->setPen(FPen);
    // Also makes the next text set its colour again, even one equal to the last, since this
    // painter has not seen it yet.
    FPenIsText = false;
    FPainter->setBrush(FBrush);
    FPainter->setBackground(QColor(Qt::white));
    FPainter->setBackgroundMode(FBkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    FPainter->setBrushOrigin(FBrushOrg.X, FBrushOrg.Y);
    UpdateRasterOp();
    ApplyTransform();
}

// ---------------------------------------------------------------------------
// Transform

QTransform TVKD2CustomCanvas::LogicalToDevice() const
{
    QTransform t = TransformSet(FWT) ? ToQ(FWT) : QTransform();
    // The offset is multiplied on the right, so it applies after the world transform and is not
    // scaled by it: with scale 2 and origin (10,0), x 5 lands at 5 * 2 + 10 = 20.
    if (FViewportOrg.X != 0 || FViewportOrg.Y != 0)
        t *= QTransform::fromTranslate(FViewportOrg.X, FViewportOrg.Y);
    return t;
}

// The device base comes last, so the mapping the painter arrived with also applies to the canvas's
// output.
void TVKD2CustomCanvas::ApplyTransform()
{
    if (FPainter)
        FPainter->setWorldTransform(LogicalToDevice() * FDeviceBase);
}

TXForm TVKD2CustomCanvas::CalcTransform(TScaleXY scale, int32_t rotateAngle, TPointF dxy) const
{
    const TVKD2Scaler scaler(float(scale.scaleX), float(scale.scaleY), this);
    TXForm s;
    // A zero denominator would make the factor infinite, so that axis stays unscaled.
    s.eM11 = scaler.DenominatorX() != 0 ? float(double(scaler.NumeratorX()) / scaler.DenominatorX()) : 1.0f;
    s.eM22 = scaler.DenominatorY() != 0 ? float(double(scaler.NumeratorY()) / scaler.DenominatorY()) : 1.0f;

    // Angles are tenths of a degree, counted counterclockwise. As y grows downwards, the angle is
    // subtracted from a full turn: 300 (30 degrees) gives 3300, whose sine is -0.5, so a point on
    // the positive x axis moves up.
    const long double a = rotateAngle == 0 ? 0.0L : 3600.0L - (rotateAngle % 3600);
    const long double rad = a * std::numbers::pi_v<long double> / 1800;
    TXForm t;
    t.eM11 = float(std::cos(rad));
    t.eM12 = float(std::sin(rad));
    t.eM21 = -t.eM12;
    t.eM22 = t.eM11;

    // Rotation applies first, then the scale; a zero scaleX leaves the rotation alone. The offset
    // is written in afterwards, so neither of them changes it.
    TXForm result = t;
    if (scale.scaleX != 0)
        result = CombineTransform(t, s);
    result.eDx = dxy.X;
    result.eDy = dxy.Y;
    return result;
}

bool TVKD2CustomCanvas::SetTransform(const TXForm& wt, bool modify)
{
    ClearFontsInfo();
    FGMAdvenced = true;
    // With modify, the new transform applies after the one in force: a current scale of 2 followed
    // by a shift of 10 sends 5 to 20, not to 30. The viewport origin is not part of this product,
    // because LogicalToDevice adds it later.
    const QTransform next = modify ? (TransformSet(FWT) ? ToQ(FWT) : QTransform()) * ToQ(wt) : ToQ(wt);
    if (!next.isInvertible())
        return false; // a degenerate transform would draw nothing and lose the mapping
    // The transform in force, also after a multiplication, so that a later store and
    // restore brings back what was drawn with.
    FWT = FromQ(next);
    ApplyTransform();
    return true;
}

// Keeps the three parameters beside the matrix, because they cannot be read back from it and
// TransformStore saves them too.
bool TVKD2CustomCanvas::SetTransform(TScaleXY scale, int32_t rotateAngle, TPointF dxy)
{
    const bool ok = SetTransform(CalcTransform(scale, rotateAngle, dxy), false);
    FLastScaleTransform = scale;
    FLastRotateTransform = rotateAngle;
    FLastDXYTransform = dxy;
    return ok;
}

TXForm TVKD2CustomCanvas::GetTransform()
{
    if (!TransformSet(FWT))
        FWT = FromQ(QTransform()); // the device's own transform counts as identity
    return FWT;
}

TXForm TVKD2CustomCanvas::CombineTransform(const TXForm& t1, const TXForm& t2)
{
    return FromQ(ToQ(t1) * ToQ(t2));
}

// Stores nest as a stack, one restore for each store. The viewport origin is not saved with them.
void TVKD2CustomCanvas::TransformStore()
{
    FStored.push_back({GetTransform(), FLastDXYTransform, FLastRotateTransform, FLastScaleTransform});
}

void TVKD2CustomCanvas::TransformRestore()
{
    if (FStored.empty())
        return;
    const TStoredTransform top = FStored.back();
    // Goes by the stored matrix and not by the parameters, since a multiplied transform has no
    // parameters that describe it. This overload leaves the three remembered values alone, so they
    // are put back separately below.
    SetTransform(top.WT, false);
    FLastDXYTransform = top.DXY;
    FLastRotateTransform = top.RotateAngle;
    FLastScaleTransform = top.Scale;
    FStored.pop_back();
}

// ---------------------------------------------------------------------------
// Device state

void TVKD2CustomCanvas::SetGraphicMode(int32_t value)
{
    FGMAdvenced = value == GM_ADVANCED;
}

void TVKD2CustomCanvas::SetBrushOrg(TPoint value)
{
    FBrushOrg = value;
    if (FPainter)
        FPainter->setBrushOrigin(value.X, value.Y);
}

void TVKD2CustomCanvas::SetBkMode(int32_t mode)
{
    FBkMode = mode;
    if (FPainter)
        FPainter->setBackgroundMode(mode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
}

// Returns the old origin so that a caller can put it back, as PolyBezierFill does.
TPoint TVKD2CustomCanvas::SetViewPortOrg(TPoint p)
{
    const TPoint previous = FViewportOrg;
    FViewportOrg = p;
    ApplyTransform();
    return previous;
}

void TVKD2CustomCanvas::UpdateRasterOp()
{
    if (!FPainter)
        return;
    // The raster operations combine pen and destination bits, which needs a pixel buffer. On other
    // engines, such as a PDF or a vector recording, the mix mode is ignored and drawing is plain.
    FPainter->setCompositionMode(IsRasterDevice() ? RopMode(FROP) : QPainter::CompositionMode_SourceOver);
}

void TVKD2CustomCanvas::UseROP(int32_t rop)
{
    FROP = rop;
    UpdateRasterOp();
}

// Only remembered here; DrawGlyphs hands it to the painter when the next text is drawn.
void TVKD2CustomCanvas::UseTextColor(TColorRef color)
{
    FTextColor = color;
}

// ---------------------------------------------------------------------------
// Drawing objects

void TVKD2CustomCanvas::UseLogPen(const TLogPen& pen)
{
    const uint32_t style = pen.lopnStyle & PS_STYLE_MASK;
    const int32_t width = std::abs(pen.lopnWidth.X);
    QPen p(ToQColor(pen.lopnColor));
    // This pen structure carries no dash entries, so a user style has nothing to draw with and
    // becomes solid. Widths up to 1 count as thin: a dashed pen of width 1 stays dashed, one of
    // width 3 is drawn solid.
    p.setStyle(DashStyle(style == PS_USERSTYLE ? PS_SOLID : style, width <= 1));
    // Width 0 stays one device pixel wide at any zoom, while a width of 1 or more is in logical
    // units and grows with the transform.
    if (width == 0) {
        p.setWidth(0);
        p.setCosmetic(true);
    } else {
        p.setWidthF(width);
        p.setCosmetic(false);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
    }
    FPen = p;
    FPenIsText = false;
    if (FPainter)
        FPainter->setPen(FPen);
}

void TVKD2CustomCanvas::UseExtLogPen(const TExtLogPen& pen)
{
    const uint32_t style = pen.elpPenStyle & PS_STYLE_MASK;
    const bool geometric = (pen.elpPenStyle & PS_TYPE_MASK) == PS_GEOMETRIC;
    QPen p;
    if (pen.elpBrushStyle == BS_NULL || style == PS_NULL) {
        p = QPen(Qt::NoPen);
    } else {
        const QBrush brush = pen.elpBrushStyle == BS_HATCHED ? QBrush(ToQColor(pen.elpColor), HatchStyle(pen.elpHatch))
                                                             : QBrush(ToQColor(pen.elpColor));
        // Only geometric pens use their width; the others are drawn one pixel wide and ignore it.
        const double width = geometric ? double(pen.elpWidth) : 0.0;
        p = QPen(brush, width);
        p.setCosmetic(!geometric || width == 0);
        p.setCapStyle(CapStyle(pen.elpPenStyle));
        p.setJoinStyle(JoinStyle(pen.elpPenStyle));
        if (style == PS_USERSTYLE && pen.elpNumEntries != 0 && pen.elpStyleEntry != 0) {
            // Dash entries are logical units; Qt counts them in pen widths.
            const double unit = width > 0 ? width : 1.0;
            const double dash = pen.elpStyleEntry / unit;
            p.setDashPattern({dash, dash});
        } else {
            // Passes thin as true, so unlike UseLogPen a wide pen keeps its dashes here.
            p.setStyle(DashStyle(style, true));
        }
    }
    FPen = p;
    FPenIsText = false;
    if (FPainter)
        FPainter->setPen(FPen);
}

void TVKD2CustomCanvas::UseLogBrush(const TLogBrush& brush)
{
    switch (brush.lbStyle) {
    case BS_NULL:
        FBrush = QBrush(Qt::NoBrush);
        break;
    case BS_HATCHED:
        FBrush = QBrush(ToQColor(brush.lbColor), HatchStyle(brush.lbHatch));
        break;
    // Brush styles other than null and hatched are painted as a solid colour.
    default:
        FBrush = QBrush(ToQColor(brush.lbColor));
        break;
    }
    if (FPainter)
        FPainter->setBrush(FBrush);
}

void TVKD2CustomCanvas::UseLogFont(const TLogFontW& font)
{
    // Layouts select the same font again and again while they fit a text: the font in
    // use stays resolved, and the canvas's own measure gets it as resolved here.
    if (!FFont || std::memcmp(&font, &FLogFont, sizeof font) != 0) {
        FLogFont = font;
        FFont = Resolved(font);
    }
    // The own measure takes the resolved font along and need not look it up; a foreign measure
    // gets just the description and resolves it its own way.
    if (FMeasure == FOwnMeasure.get())
        FOwnMeasure->SelectFont(font, FFont);
    else
        FMeasure->SelectFont(font);
    ClearFontsInfo();
}

// ---------------------------------------------------------------------------
// Shapes

void TVKD2CustomCanvas::DrawShape(const QPainterPath& path, bool fill)
{
    // Checked before the painter, so a path can be recorded with no painter attached. Whether to
    // fill is then left to whoever uses the path.
    if (FPathOpen) {
        FPath->addPath(path);
        return;
    }
    if (!FPainter)
        return;
    if (fill) {
        ShapePen();
        FPainter->drawPath(path);
    } else {
        // strokePath takes its pen as an argument, so the painter's pen may stay set for text.
        FPainter->strokePath(path, FPen);
    }
}

void TVKD2CustomCanvas::Ellipse(std::span<const TPoint> points)
{
    // The two points are opposite corners of the bounding box. With fewer, nothing is drawn.
    if (points.size() < 2)
        return;
    const QRectF box = BoxOf(points[0], points[1]);
    if (FPathOpen) {
        QPainterPath path;
        path.addEllipse(box);
        DrawShape(path, true);
    } else if (FPainter) {
        ShapePen();
        FPainter->drawEllipse(box);
    }
}

void TVKD2CustomCanvas::Rectangle(std::span<const TPoint> points)
{
    if (points.size() < 2)
        return;
    Rectangle(TRect{points[0].X, points[0].Y, points[1].X, points[1].Y});
}

void TVKD2CustomCanvas::Rectangle(const TRect& rect)
{
    const QRectF box = BoxOf({rect.Left, rect.Top}, {rect.Right, rect.Bottom});
    if (FPathOpen) {
        QPainterPath path;
        path.addRect(box);
        DrawShape(path, true);
    } else if (FPainter) {
        ShapePen();
        FPainter->drawRect(box);
    }
}

void TVKD2CustomCanvas::RoundRect(std::span<const TPoint> points, TPoint corner)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    // The corner gives the full width and height of the rounding ellipse, while Qt wants radii: a
    // corner of 10 becomes a radius of 5.
    path.addRoundedRect(BoxOf(points[0], points[1]), std::abs(corner.X) / 2.0, std::abs(corner.Y) / 2.0);
    DrawShape(path, true);
}

void TVKD2CustomCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.size() < 2)
        return;
    const QPolygonF poly = ToPolygon(points);
    if (FPathOpen) {
        QPainterPath path;
        path.addPolygon(poly);
        // addPolygon leaves the outline open unless the last point repeats the first, so the
        // closing edge is added explicitly.
        path.closeSubpath();
        DrawShape(path, true);
    } else if (FPainter) {
        ShapePen();
        FPainter->drawPolygon(poly, Qt::OddEvenFill);
    }
}

void TVKD2CustomCanvas::Polyline(std::span<const TPoint> points)
{
    if (points.size() < 2)
        return;
    const QPolygonF poly = ToPolygon(points);
    if (FPathOpen) {
        QPainterPath path;
        path.addPolygon(poly);
        DrawShape(path, false);
    } else if (FPainter) {
        ShapePen();
        FPainter->drawPolyline(poly);
    }
}

void TVKD2CustomCanvas::PolyBezier(std::span<const TPoint> points)
{
    // Takes one start point and then three points per curve: 4 points make one curve, 7 make two.
    // Leftover points that do not complete a curve are ignored, so 8 points still make two.
    if (points.size() < 4)
        return;
    QPainterPath path(QPointF(points[0].X, points[0].Y));
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                     QPointF(points[i + 2].X, points[i + 2].Y));
    DrawShape(path, false);
}

void TVKD2CustomCanvas::PolyPolygon(std::span<const int32_t> counts, std::span<const TPoint> points)
{
    // The polygons share one path, so the odd-even rule works across them and a polygon inside
    // another cuts a hole. Drawn one by one, they would simply cover each other.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    size_t at = 0;
    for (int32_t count : counts) {
        // A count that is not positive or reaches past the points ends the loop; the polygons
        // gathered before it are still drawn.
        if (count <= 0 || at + size_t(count) > points.size())
            break;
        path.addPolygon(ToPolygon(points.subspan(at, size_t(count))));
        path.closeSubpath();
        at += size_t(count);
    }
    DrawShape(path, true);
}

void TVKD2CustomCanvas::PolyBezierFill(std::span<const TPoint> points)
{
    // Records the curve as a path, fills it, then draws the outline on top so that the fill does
    // not cover it. The path holds the points as given, so the origin restored before FillPath
    // decides where the fill lands and matches the outline.
    const TPoint origin = SetViewPortOrg({0, 0});
    BeginPath();
    PolyBezier(points);
    EndPath();
    SetViewPortOrg(origin);
    FillPath();
    PolyBezier(points);
}

void TVKD2CustomCanvas::StretchDraw(const TRect& rect, const QImage& image)
{
    // The box is normalised, so a rectangle with swapped edges covers the same area and does not
    // mirror the image.
    if (FPainter && !image.isNull())
        FPainter->drawImage(BoxOf({rect.Left, rect.Top}, {rect.Right, rect.Bottom}), image);
}

void TVKD2CustomCanvas::DrawImageAt(TPoint p, const QImage& image)
{
    if (FPainter && !image.isNull())
        FPainter->drawImage(QPointF(p.X, p.Y), image);
}

// ---------------------------------------------------------------------------
// Paths and regions

void TVKD2CustomCanvas::BeginPath()
{
    // Replaces an earlier path, whether finished or not. From here until EndPath, shapes are
    // collected instead of drawn; text and images are not.
    FPath = QPainterPath();
    FPath->setFillRule(Qt::OddEvenFill);
    FPathOpen = true;
}

// The finished path stays available for FillPath or PathToRegion.
void TVKD2CustomCanvas::EndPath()
{
    FPathOpen = false;
}

void TVKD2CustomCanvas::FillPath()
{
    // Uses the brush alone and draws no outline. While the path is still open the call has no
    // effect; once it is finished the path is dropped here, even if there was no painter to fill
    // it.
    if (FPath && FPainter && !FPathOpen)
        FPainter->fillPath(*FPath, FBrush);
    if (!FPathOpen)
        FPath.reset();
}

QRegion TVKD2CustomCanvas::PathToRegion()
{
    if (!FPath || FPathOpen)
        return {};
    // Regions are in device units, so the path is mapped before its points are rounded to
    // integers; rounding first would lose detail under a magnifying transform. The device base is
    // left out, since SelectClipRgn adds it.
    const QPolygonF device = LogicalToDevice().map(FPath->toFillPolygon());
    FPath.reset();
    return QRegion(device.toPolygon(), Qt::OddEvenFill);
}

QRegion TVKD2CustomCanvas::CreatePolygonRgn(std::span<const TPoint> points) const
{
    if (points.empty())
        return {};
    // The points are taken as device units and do not pass through the transform.
    return QRegion(ToPolygon(points).toPolygon(), Qt::OddEvenFill);
}

QRegion TVKD2CustomCanvas::CreateRectRgn(const TRect& rect) const
{
    // Right and Bottom lie just outside the rectangle, but QRect counts its second corner as
    // inside, hence the minus 1: 0, 0, 10, 5 becomes the corner (9,4), which is 10 by 5 pixels.
    return QRegion(QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1)).normalized());
}

int32_t TVKD2CustomCanvas::SelectClipRgn(const QRegion* region)
{
    if (!FPainter)
        return RGN_ERROR;
    // A null region removes the clip, which differs from an empty region.
    if (!region) {
        FPainter->setClipping(false);
        return SIMPLEREGION;
    }
    // Regions are device units: set the clip under the device's own transform.
    FPainter->setWorldTransform(FDeviceBase);
    FPainter->setClipRegion(*region);
    // Puts the logical mapping back for later drawing. The clip keeps its place, as Qt fixes it
    // with the transform in force when it was set.
    ApplyTransform();
    if (region->isEmpty())
        return NULLREGION;
    return region->rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---------------------------------------------------------------------------
// Coordinates

void TVKD2CustomCanvas::LPToDP(std::span<TPoint> points) const
{
    // Maps in place and rounds to whole units. The device base is not included, so the results are
    // in the same units as the regions.
    const QTransform t = LogicalToDevice();
    for (TPoint& p : points) {
        const QPointF d = t.map(QPointF(p.X, p.Y));
        p = {RoundInt(d.x()), RoundInt(d.y())};
    }
}

TPoint TVKD2CustomCanvas::LPToDP(TPoint p) const
{
    LPToDP(std::span<TPoint>(&p, 1));
    return p;
}

TRect TVKD2CustomCanvas::LPToDP(const TRect& rect) const
{
    // Only the two corners are mapped, and they are not sorted afterwards: with a negative x
    // scale, Left comes out greater than Right.
    TPoint corners[2] = {{rect.Left, rect.Top}, {rect.Right, rect.Bottom}};
    LPToDP(corners);
    return {corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
}

// ---------------------------------------------------------------------------
// Text

void TVKD2CustomCanvas::TextOut(int32_t x, int32_t y, const QString& text)
{
    TextOut(x, y, text, {});
}

void TVKD2CustomCanvas::TextOut(int32_t x, int32_t y, const QString& text, std::span<const int32_t> tabPitch)
{
    if (text.isEmpty() || !FPainter)
        return;
    // Needs one entry per UTF-16 unit, because DrawGlyphs indexes the advances by text position.
    // Where the given pitch is shorter than the text, the remaining characters use their own
    // widths.
    std::vector<int32_t> advances(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        advances[size_t(i)] = size_t(i) < tabPitch.size() ? tabPitch[size_t(i)] : GetFontWidth(text[i].unicode(), text);
    DrawGlyphs(x, y, text, advances);
}

void TVKD2CustomCanvas::DrawGlyphs(double x, double y, const QString& text, std::span<const int32_t> advances)
{
    // Requires a painter and at least as many advances as the text has UTF-16 units; TextOut
    // ensures both.
    const TCanvasFont& font = *FFont;
    if (!font.Raw.isValid())
        return;
    const QList<quint32> glyphs = font.Raw.glyphIndexesForString(text);

    double total = 0;
    for (int32_t a : advances)
        total += a;
    double dx = 0;
    // The centre flag contains the bit of the right flag, so it is compared whole and tested
    // first. For a text 80 wide, centring starts it at -40 and right alignment at -80.
    if ((FTextAlign & TA_CENTER) == TA_CENTER)
        dx = -total / 2;
    else if (FTextAlign & TA_RIGHT)
        dx = -total;
    const TTextMetric& tm = font.Metrics;
    // Glyphs are placed by their baseline, while y by default means the top of the cell, so the
    // ascent is added. The baseline flag contains the bottom bit and therefore also has to be
    // tested first.
    double baseline = tm.tmAscent;
    if ((FTextAlign & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (FTextAlign & TA_BOTTOM)
        baseline = -tm.tmDescent;

    // One glyph per code point: a surrogate pair advances by both its entries. Plain
    // text is placed in the current transform; squeezed or turned text gets its own.
    const bool plain = font.Squeeze == 1.0 && font.Escapement == 0;
    const double ox = plain ? x : 0;
    const double oy = plain ? y : 0;
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    double pen = dx;
    for (qsizetype i = 0; i < text.size() && positions.size() < glyphs.size(); ++i) {
        // The local transform multiplies x by Squeeze, so positions are divided by it beforehand:
        // with 0.5, a pen at 30 is stored as 60 and lands at 30 again. The advances thus hold, and
        // only the glyph shapes get narrower.
        positions.append(QPointF(ox + pen / font.Squeeze, oy + baseline));
        pen += advances[size_t(i)];
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            pen += advances[size_t(i)];
        }
    }

    if (!plain) {
        QTransform local = QTransform::fromScale(font.Squeeze, 1);
        // Escapement is in tenths of a degree counterclockwise, while Qt turns clockwise for
        // positive degrees, hence the sign: 900 becomes -90.
        if (font.Escapement != 0)
            local.rotate(-font.Escapement / 10.0);
        local *= QTransform::fromTranslate(x, y);
        // Glyphs of turned or squeezed text are laid out around (0,0) and moved to x, y by the
        // local transform, which comes before the usual mapping.
        FPainter->setWorldTransform(local * LogicalToDevice() * FDeviceBase);
    }

    // Opaque mode paints a white cell behind the text, as wide as the summed advances and tmHeight
    // high. It uses the same transform as the glyphs, so it turns with them.
    if (FBkMode == OPAQUE)
        FPainter->fillRect(
            QRectF(ox + dx / font.Squeeze, oy + baseline - tm.tmAscent, total / font.Squeeze, tm.tmHeight),
            QColor(Qt::white));
    QGlyphRun run;
    run.setRawFont(font.Raw);
    // Cut to the number of positions, so that each glyph passed on has its place.
    run.setGlyphIndexes(glyphs.mid(0, positions.size()));
    run.setPositions(positions);
    run.setUnderline(font.Font.underline());
    run.setStrikeOut(font.Font.strikeOut());
    // Glyphs are painted normally whatever the mix mode; the mode is put back right after them for
    // the shapes that follow.
    const bool rop = FROP != R2_COPYPEN && IsRasterDevice();
    if (rop)
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Setting the pen is skipped when the painter already holds this text colour, as it does
    // between lines of one paragraph.
    if (!FPenIsText || FPainterTextColor != FTextColor) {
        FPainter->setPen(ToQColor(FTextColor));
        FPenIsText = true;
        FPainterTextColor = FTextColor;
    }
    FPainter->drawGlyphRun(QPointF(0, 0), run);
    if (rop)
        UpdateRasterOp();
    if (!plain)
        ApplyTransform();
}

int32_t TVKD2CustomCanvas::DrawText(const QString& text, TRect& rect, uint32_t format)
{
    const bool singleLine = format & DT_SINGLELINE;
    QString body;
    body.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A single & is dropped without underlining what follows, and a double one yields a
        // literal &: "A&&B &C" becomes "A&B C".
        if (!(format & DT_NOPREFIX) && c == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                body += u'&', ++i;
            continue;
        }
        if (c == u'\t') {
            // A tab becomes a fixed number of blanks, whatever column it starts in.
            const int spaces = (format & DT_EXPANDTABS) ? 8 : 1;
            body += QString(spaces, u' ');
            continue;
        }
        body += c;
    }

    QStringList paragraphs;
    if (singleLine) {
        QString flat = body;
        // The two-character break goes first, otherwise it would turn into two blanks here, or
        // into an extra empty line in the branch below.
        flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
        flat.replace(u'\n', u' ');
        flat.replace(u'\r', u' ');
        paragraphs << flat;
    } else {
        QString unified = body;
        unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        unified.replace(u'\r', u'\n');
        paragraphs = unified.split(u'\n');
    }

    const int32_t boxWidth = rect.Right - rect.Left;
    QStringList lines;
    for (const QString& para : paragraphs) {
        if (!(format & DT_WORDBREAK) || singleLine) {
            lines << para;
            continue;
        }
        // Break at blanks; a word wider than the box stays on its own line.
        QString line;
        for (const QString& word : para.split(u' ')) {
            // Words are added while the line still fits. In a box 50 wide, with words of 20 and
            // blanks of 5, two words take 45 and stay together; a third would make 70 and starts
            // the next line.
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (!line.isEmpty() && TextWidth(candidate) > boxWidth) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }

    const int32_t lineHeight = GetTextMetrics().tmHeight;
    const int32_t total = lineHeight * int32_t(lines.size());
    // Only measures: the rectangle is changed to fit the text, keeping its top left corner, and
    // nothing is drawn. This works without a painter.
    if (format & DT_CALCRECT) {
        int32_t widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, TextWidth(line));
        rect.Right = rect.Left + widest;
        rect.Bottom = rect.Top + total;
        return total;
    }
    if (!FPainter)
        return total;

    int32_t y = rect.Top;
    // Vertical placement applies to single lines only. With a box 30 high and a line height of 20,
    // centring starts 5 below the top.
    if (singleLine && (format & DT_VCENTER))
        y = rect.Top + (rect.Bottom - rect.Top - lineHeight) / 2;
    else if (singleLine && (format & DT_BOTTOM))
        y = rect.Bottom - lineHeight;
    const bool clip = !(format & DT_NOCLIP);
    if (clip) {
        FPainter->save();
        FPainter->setClipRect(BoxOf({rect.Left, rect.Top}, {rect.Right, rect.Bottom}), Qt::IntersectClip);
    }
    // The positions below are the top left corner of each line, so the canvas's own alignment must
    // be out of the way while they are drawn. It is put back after the loop.
    const uint32_t align = FTextAlign;
    FTextAlign = TA_LEFT | TA_TOP;
    for (const QString& line : lines) {
        const int32_t width = TextWidth(line);
        int32_t x = rect.Left;
        if (format & DT_CENTER)
            x = rect.Left + (boxWidth - width) / 2;
        else if (format & DT_RIGHT)
            x = rect.Right - width;
        TextOut(x, y, line);
        y += lineHeight;
    }
    FTextAlign = align;
    if (clip) {
        FPainter->restore();
        // restore brought back the pen from before the save, while the flag describes the last
        // text drawn. Setting the shape pen makes the two agree again.
        FPainter->setPen(FPen);
        FPenIsText = false;
    }
    return total;
}

TSize TVKD2CustomCanvas::TextExtent(const QString& text)
{
    TSize size{0, GetTextMetrics().tmHeight};
    // Each character's cached width with the whole text analysed, as GetFontWidth
    // gives it: the text is analysed once for all of them.
    TFontsWidths& widths = FontsWidths();
    // Must come before Each, which reads the widths this prepares.
    widths.Analyze(text);
    widths.Each(text, [&size](qsizetype, int32_t width) { size.cx += width; });
    return size;
}

TSize TVKD2CustomCanvas::TextExtent(const QString& text, std::span<const int32_t> tabPitch)
{
    TSize size = TextExtent(text);
    // A given pitch replaces the measured width by the sum of its entries; the height stays one
    // line.
    if (!tabPitch.empty()) {
        size.cx = 0;
        for (int32_t a : tabPitch)
            size.cx += a;
    }
    return size;
}

TTextMetric TVKD2CustomCanvas::GetTextMetrics()
{
    return FMeasure->TextMetrics();
}

bool TVKD2CustomCanvas::GetOutlineTextMetrics(TOutlineTextMetric& metrics)
{
    return FMeasure->OutlineTextMetrics(metrics);
}

// ---------------------------------------------------------------------------
// Glyph metrics

TVKD2ABCS TVKD2CustomCanvas::GetCharABC(char16_t firstChar, char16_t lastChar)
{
    TVKD2ABCS result;
    GetCharABC(firstChar, lastChar, result);
    return result;
}

void TVKD2CustomCanvas::GetCharABC(char16_t firstChar, char16_t lastChar, TVKD2ABCS& into)
{
    FMeasure->CharABCs(firstChar, lastChar, into);
}

std::vector<int32_t> TVKD2CustomCanvas::GetCharWidth(char16_t firstChar, char16_t lastChar)
{
    std::vector<int32_t> result;
    GetCharWidth(firstChar, lastChar, result);
    return result;
}

void TVKD2CustomCanvas::GetCharWidth(char16_t firstChar, char16_t lastChar, std::vector<int32_t>& into)
{
    FMeasure->CharWidths(firstChar, lastChar, into);
}

TABC TVKD2CustomCanvas::GetABC(char16_t ch, const QString& analyzeText)
{
    // The cache is created on first use. It gets its values back from this canvas, through
    // TABCs::Fetch and GetCharABC.
    if (!FABCS)
        FABCS = std::make_unique<TABCs>(this);
    FABCS->Analyze(analyzeText);
    return FABCS->GetABC(ch);
}

void TVKD2CustomCanvas::GetFontWidths(const QString& text, std::span<int32_t> widths)
{
    TFontsWidths& cache = FontsWidths();
    // The whole text is analysed even if fewer widths are wanted. Entries beyond the shorter of
    // text and widths are left as they were.
    cache.Analyze(text);
    const qsizetype n = std::min(text.size(), qsizetype(widths.size()));
    cache.Each(QStringView(text).first(n), [widths](qsizetype i, int32_t width) { widths[size_t(i)] = width; });
}

// Needed whenever the font, the measure or the transform is set, because the cached widths belong
// to the previous one. The cache objects themselves stay for reuse.
void TVKD2CustomCanvas::ClearFontsInfo()
{
    if (FABCS)
        FABCS->Clear();
    if (FFontsWidths)
        FFontsWidths->Clear();
}

bool TVKD2CustomCanvas::CalcAddPitch(const QString& text, int32_t wt, int32_t w, std::span<int32_t> pitch, bool justify)
{
    // Fills pitch with the character widths and then spreads the difference between the wanted
    // width w and the natural width wt over them; a negative difference narrows the text. A
    // non-empty text with a pitch of no or one entry returns false, and the one entry is set to 0.
    const int32_t len = int32_t(text.size());
    if (len == 0)
        return true;
    if (pitch.size() == 1) {
        pitch[0] = 0;
        return false;
    }
    if (pitch.empty())
        return false;
    GetFontWidths(text, pitch);
    int32_t d = w - wt;
    if (d == 0 || len <= 1)
        return true;
    // Gives null for positions past the end of pitch, so a pitch shorter than the text is filled
    // as far as it goes.
    auto entry = [&](int32_t i) -> int32_t* { return size_t(i) < pitch.size() ? &pitch[size_t(i)] : nullptr; };

    if (justify) {
        auto isSeparator = [](QChar c) {
            const auto low = char(c.unicode() & 0xFF);
            return low == ' ' || low == ',' || low == '.' || low == ':' || low == ';';
        };
        int32_t separators = 0;
        for (QChar c : text)
            separators += isSeparator(c) ? 1 : 0;
        if (separators == 0)
            return true;
        // Each separator first takes an equal whole share, except one at the very end of the text.
        // With 7 to spread over 3 separators inside the text, each gets 2 and 1 remains. What was
        // really handed out is counted, so skipped separators leave their share in d.
        if (std::abs(d) >= separators) {
            const int32_t q = d / separators;
            int32_t widened = 0;
            for (int32_t i = 0; i < len - 1; ++i)
                if (isSeparator(text[i]))
                    if (int32_t* e = entry(i)) {
                        *e += q;
                        ++widened;
                    }
            d -= q * widened;
        }
        // The remainder goes out one unit per separator from the left, so the example ends as 3,
        // 2, 2. Narrowing works the same way with -1.
        for (int32_t i = 0; i < len && d != 0; ++i)
            if (isSeparator(text[i]))
                if (int32_t* e = entry(i)) {
                    *e += d > 0 ? 1 : -1;
                    d += d > 0 ? -1 : 1;
                }
        return true;
    }

    // Without justify, the gaps between characters share the difference and the last character
    // keeps its width. For 5 characters and 11 units, each of the 4 gaps gets 2 and 3 units
    // remain.
    if (std::abs(d) > len - 1) {
        const int32_t q = d / (len - 1);
        for (int32_t i = 0; i <= len - 2; ++i)
            if (int32_t* e = entry(i))
                *e += q;
        d -= (len - 1) * q;
    }
    if (d != 0) {
        const int32_t s = d > 0 ? 1 : -1;
        int32_t k = std::abs(d);
        // Spreads the k remaining units evenly instead of bunching them at the start. Here r is
        // the number of characters not yet passed, and each step goes on by r / (k + 1) of them.
        // For 10 characters and 2 units, the first goes to index -1 + 10 / 3 = 2, leaving r at 7,
        // and the second to 2 + 7 / 2 = 5. As r stays above k, each step moves at least one place,
        // so no entry is hit twice.
        int32_t r = len;
        do {
            const int32_t idx = (len - 1 - r) + r / (k + 1);
            if (int32_t* e = entry(idx))
                *e += s;
            r = len - 1 - idx;
            --k;
        } while (k != 0);
    }
    return true;
}

// Measures the text itself, for callers that do not know its natural width.
bool TVKD2CustomCanvas::CalcAddPitch(const QString& text, int32_t w, std::span<int32_t> pitch, bool justify)
{
    if (text.isEmpty())
        return true;
    return CalcAddPitch(text, TextWidth(text), w, pitch, justify);
}

// Supplies the cache with a range of characters measured by its canvas. The buffer is emptied
// first, so without a canvas the result is empty and not left over from an earlier range.
void TABCs::Fetch(char16_t first, char16_t last, std::vector<TABC>& into)
{
    into.clear();
    if (Canvas())
        Canvas()->GetCharABC(first, last, into);
}

// Works like TABCs::Fetch, but with plain widths from GetCharWidth.
void TFontsWidths::Fetch(char16_t first, char16_t last, std::vector<int32_t>& into)
{
    into.clear();
    if (Canvas())
        Canvas()->GetCharWidth(first, last, into);
}

} // namespace render
