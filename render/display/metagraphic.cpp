/*
 * Records drawing calls as a list of records and plays them back on a canvas, whole or only where
 * a paint region is touched. Recording adds the running offset to coordinates and drops an
 * attribute call that repeats the last one, so a record relies on those before it and their order
 * must stay. Replay walks on from FPosition and hands the graphic to each record it paints, which
 * reaches the canvas, the region and the hidden-layer state through it. The list owns its records;
 * a repeated SVG drawing stands in it several times as one shared record.
 */
#include "render/display/metagraphic.h"

#include "render/canvas/canvas.h"
#include "render/canvas/drawingsettings.h"
#include "render/canvas/scaler.h"
#include "render/geometry/geometry.h"

#include <QPainter>
#include <QRegion>
#include <cstring>
#include <exception>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace render {

namespace {

// Compares raw bytes, so T must have no padding. Bytes behind the terminating zero of a face name
// count too: two fonts of the same name with different leftovers there are recorded as different.
template <class T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A remembered attribute that no real one equals, so the first request of each kind
// is always recorded (a black pen or brush included).
template <class T>
void MakeImpossible(T& value)
{
    std::memset(static_cast<void*>(&value), 0xFF, sizeof(T));
}

} // namespace

void TMetaRecord::Paint(TVKD2MetaGraphic&)
{ }

// ---------------------------------------------------------------------------
// Recording

TVKD2MetaGraphic::TVKD2MetaGraphic()
{
    ResetRemembered();
}

TVKD2MetaGraphic::~TVKD2MetaGraphic()
{
    // Clear moves some records to the spare lists, so those lists are emptied after it.
    Clear();
    for (TMetaTextOut* r : FSpareTexts)
        delete r;
    for (TMetaUseFont* r : FSpareFonts)
        delete r;
}

// Hands out the spare kept last, or a new record. A spare still carries old values such as its
// advances or its font, so the caller has to set each field it uses.
template <class T>
T* TVKD2MetaGraphic::Reused(std::vector<T*>& spare)
{
    if (spare.empty())
        return new T;
    T* r = spare.back();
    spare.pop_back();
    return r;
}

void TVKD2MetaGraphic::ResetRemembered()
{
    MakeImpossible(oldBrush);
    MakeImpossible(oldExtPen);
    MakeImpossible(oldFont);
    MakeImpossible(oldPen);
    oldColor = 0xFFFFFFFFu;
    oldROP = -1;
    oldTextAlign = 0xFFFFFFFFu;
    oldLeyerSymbol.clear();
}

int TVKD2MetaGraphic::Append(TMetaRecord* record)
{
    MetaRecords.push_back(record);
    return int(MetaRecords.size()) - 1;
}

// Copies the points with the offset in force now, so a later IncXY or DecXY leaves earlier records
// where they are. With FDXY {100, 50} the point {10, 10} is stored as {110, 60}.
TPoints TVKD2MetaGraphic::Offset(std::span<const TPoint> points) const
{
    TPoints result(points.begin(), points.end());
    OffsetPoints(result, FDXY);
    return result;
}

void TVKD2MetaGraphic::IncXY(TPoint d)
{
    FDXY.X += d.X;
    FDXY.Y += d.Y;
}

void TVKD2MetaGraphic::DecXY(TPoint d)
{
    FDXY.X -= d.X;
    FDXY.Y -= d.Y;
}

int TVKD2MetaGraphic::Polygon(std::span<const TPoint> points)
{
    auto* r = new TMetaPolygon;
    r->FPoints = Offset(points);
    return Append(r);
}

int TVKD2MetaGraphic::PolyLine(std::span<const TPoint> points)
{
    auto* r = new TMetaPolyLine;
    r->FPoints = Offset(points);
    return Append(r);
}

int TVKD2MetaGraphic::Ellipse(std::span<const TPoint> points)
{
    auto* r = new TMetaEllipse;
    r->FPoints = Offset(points);
    return Append(r);
}

int TVKD2MetaGraphic::Rectangle(std::span<const TPoint> points)
{
    auto* r = new TMetaRectangle;
    r->FPoints = Offset(points);
    return Append(r);
}

int TVKD2MetaGraphic::PolyBezier(std::span<const TPoint> points, uint8_t style)
{
    auto* r = new TMetaPolyBezier;
    r->FPoints = Offset(points);
    r->FStyle = style;
    return Append(r);
}

int TVKD2MetaGraphic::RoundRect(std::span<const TPoint> points, TPoint radius)
{
    auto* r = new TMetaRoundRect;
    r->FPoints = Offset(points);
    // A size, not a position, so FDXY is not added.
    r->FRadius = radius;
    return Append(r);
}

int TVKD2MetaGraphic::PolyPolygon(std::span<const int32_t> counts, std::span<const TPoint> points)
{
    auto* r = new TMetaPolyPolygon;
    r->FPolygonPointsCount.assign(counts.begin(), counts.end());
    r->FPoints = Offset(points);
    return Append(r);
}

void TVKD2MetaGraphic::TextOut(int32_t x, int32_t y, std::span<const int32_t> tabPitch, QString text)
{
    // A zero advance anywhere but at the end drops the whole text: {5, 0, 7} records nothing, {5,
    // 7, 0} is recorded. Comparing i + 1 with the size keeps an empty list from wrapping below
    // zero.
    for (size_t i = 0; i + 1 < tabPitch.size(); ++i)
        if (tabPitch[i] == 0)
            return;
    auto* r = Reused(FSpareTexts);
    r->FX = x + FDXY.X;
    r->FY = y + FDXY.Y;
    r->FTabPitch.assign(tabPitch.begin(), tabPitch.end());
    r->FText = std::move(text);
    Append(r);
}

void TVKD2MetaGraphic::DrawText(const QString& text, const TRect& rect, uint32_t format)
{
    auto* r = new TMetaDrawText;
    r->FText = text;
    r->FRect = {rect.Left + FDXY.X, rect.Top + FDXY.Y, rect.Right + FDXY.X, rect.Bottom + FDXY.Y};
    r->FFormat = format;
    Append(r);
}

void TVKD2MetaGraphic::StrechDraw(std::span<const TPoint> points, const QByteArray& bitmap)
{
    auto* r = new TMetaStrechDraw;
    r->FPoints = Offset(points);
    r->FBMP = bitmap;
    Append(r);
}

void TVKD2MetaGraphic::StretchSVG(std::span<const TPoint> points, const platform::IntfPtr<ISVGImage>& image)
{
    const TPoints moved = Offset(points);
    // The key is the image's id and the moved points. The underscore after each number keeps 1, 23
    // apart from 12, 3.
    QString key = QString::number(image ? image->GetID() : 0) + u'_';
    for (const TPoint& p : moved)
        key += QString::number(p.X) + u'_' + QString::number(p.Y) + u'_';
    if (auto it = FSVGList.find(key); it != FSVGList.end()) {
        // The one record now stands in the list once more. Clear meets it as often as it was
        // appended, counts down, and deletes it at the last meeting.
        ++it->second->FRefCount;
        Append(it->second);
        return;
    }
    auto* r = new TMetaStrechSVG;
    r->FPoints = moved;
    r->FSVGImage = image;
    FSVGList.emplace(key, r);
    Append(r);
}

void TVKD2MetaGraphic::SetTransform(TScaleXY scale, int32_t rotateAngle, TPointF dxy, bool modify)
{
    auto* r = new TMetaSetTransform;
    r->FScale = scale;
    r->FRotateAngle = rotateAngle;
    // Device pixels, so the logical offset FDXY is not added.
    r->FDXY = dxy;
    r->FModify = modify;
    Append(r);
}

void TVKD2MetaGraphic::CombineTransform(TScaleXY scale, int32_t rotateAngle, TPoint dxy)
{
    auto* r = new TMetaCombineTransform;
    r->FScale = scale;
    r->FRotateAngle = rotateAngle;
    r->FDXY = dxy;
    Append(r);
}

void TVKD2MetaGraphic::StoreTransform()
{
    Append(new TMetaStoreTransform);
}

void TVKD2MetaGraphic::RestoreTransform()
{
    Append(new TMetaRestoreTransform);
}

void TVKD2MetaGraphic::UseBrush(const TLogBrush& brush)
{
    if (SameBytes(brush, oldBrush))
        return;
    oldBrush = brush;
    auto* r = new TMetaUseBrush;
    r->RBrush = brush;
    Append(r);
}

void TVKD2MetaGraphic::UsePen(const TLogPen& pen)
{
    if (SameBytes(pen, oldPen))
        return;
    oldPen = pen;
    // A plain pen replaces the extended one, so the remembered extended pen is spoilt with an
    // impossible style. Otherwise asking for that extended pen again would pass for a repeat and
    // the plain pen would stay.
    oldExtPen.elpPenStyle = 0xFFFFFF;
    oldExtPen.elpWidth = 0;
    auto* r = new TMetaUsePen;
    r->RPen = pen;
    Append(r);
}

void TVKD2MetaGraphic::UseExtPen(const TExtLogPen& pen)
{
    if (SameBytes(pen, oldExtPen))
        return;
    oldExtPen = pen;
    oldPen = TLogPen{0xFFFFFF, {0, 0}, 0};
    auto* r = new TMetaUseExtPen;
    r->RPen = pen;
    Append(r);
}

void TVKD2MetaGraphic::UseFont(const TLogFontW& font)
{
    if (SameBytes(font, oldFont))
        return;
    oldFont = font;
    auto* r = Reused(FSpareFonts);
    r->RFont = font;
    Append(r);
}

void TVKD2MetaGraphic::SetTextColor(TColorRef color)
{
    if (color == oldColor)
        return;
    oldColor = color;
    auto* r = new TMetaTextColor;
    r->FColor = color;
    Append(r);
}

void TVKD2MetaGraphic::SetTextAlign(uint32_t align)
{
    if (align == oldTextAlign)
        return;
    oldTextAlign = align;
    auto* r = new TMetaTextAlign;
    r->FAlign = align;
    Append(r);
}

void TVKD2MetaGraphic::UseROP(int32_t rop)
{
    if (rop == oldROP)
        return;
    oldROP = rop;
    auto* r = new TMetaUseROP;
    r->RROP = rop;
    Append(r);
}

void TVKD2MetaGraphic::UseLayer(const QString& symbol)
{
    if (symbol == oldLeyerSymbol)
        return;
    oldLeyerSymbol = symbol;
    auto* r = new TMetaUseLayer;
    r->FSymbol = symbol;
    Append(r);
}

// ---------------------------------------------------------------------------
// Layers and replay

void TVKD2MetaGraphic::ClearLayers()
{
    FActiveLayers.clear();
}

// The list is sorted without regard to case and IsLayerActive searches it with the same
// comparison, so the two must change together. Of names differing only in case the first spelling
// stays.
void TVKD2MetaGraphic::AddActiveLayer(const QString& layerSymbol)
{
    const auto it =
        std::lower_bound(FActiveLayers.begin(), FActiveLayers.end(), layerSymbol,
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (it != FActiveLayers.end() && it->compare(layerSymbol, Qt::CaseInsensitive) == 0)
        return;
    FActiveLayers.insert(it, layerSymbol);
}

bool TVKD2MetaGraphic::IsLayerActive(const QString& layerSymbol) const
{
    const auto it =
        std::lower_bound(FActiveLayers.begin(), FActiveLayers.end(), layerSymbol,
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return it != FActiveLayers.end() && it->compare(layerSymbol, Qt::CaseInsensitive) == 0;
}

QString TVKD2MetaGraphic::ActiveLayersText() const
{
    return FActiveLayers.join(u'\n');
}

void TVKD2MetaGraphic::Play(const QRegion* paint)
{
    RGPaint = paint;
    if (FPosition == 0)
        FNullPaint = false; // every replay from the start begins with everything shown
    for (TMetaRecord* r : MetaRecords)
        r->FPainted = false;
    // The records use the canvas without asking, so nothing is played without one, and FPosition
    // stays put.
    if (!FCanvas) {
        RGPaint = nullptr;
        return;
    }
    // Starts wherever FPosition stands and leaves it behind the last record; a start in the middle
    // keeps the hidden state left by the stretch before.
    while (FPosition < int(MetaRecords.size())) {
        TMetaRecord* r = MetaRecords[size_t(FPosition)];
        // A shared SVG drawing comes up once per append but is painted at its first turn only; the
        // loop above makes it due again in the next replay.
        if (!r->FFailed && !(r->FPainted && dynamic_cast<TMetaStrechSVG*>(r)))
            PaintRecord(r);
        ++FPosition;
    }
    RGPaint = nullptr;
}

// Replay runs inside paint events: a record that raises is skipped, now and later,
// and reported once.
void TVKD2MetaGraphic::PaintRecord(TMetaRecord* r)
{
    try {
        r->Paint(*this);
    } catch (const std::exception& e) {
        r->FFailed = true;
        ReportDrawingError(QStringLiteral("Błąd rysowania strony: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        r->FFailed = true;
        ReportDrawingError(QStringLiteral("Błąd rysowania strony."));
    }
}

void TVKD2MetaGraphic::Clear()
{
    for (TMetaRecord* r : MetaRecords) {
        if (r->FRefCount > 0) {
            --r->FRefCount;
            continue;
        }
        // Text and font records are kept as new, a text with the storage of its advances.
        const std::type_info& kind = typeid(*r);
        if (kind == typeid(TMetaTextOut) && FSpareTexts.size() < kSpareRecords) {
            auto* text = static_cast<TMetaTextOut*>(r);
            text->FPainted = false;
            text->FFailed = false;
            text->FText = QString();
            FSpareTexts.push_back(text);
        } else if (kind == typeid(TMetaUseFont) && FSpareFonts.size() < kSpareRecords) {
            r->FPainted = false;
            r->FFailed = false;
            FSpareFonts.push_back(static_cast<TMetaUseFont*>(r));
        } else {
            delete r;
        }
    }
    MetaRecords.clear();
    // The keys lead to records that are gone now. The remembered attributes go too, so that the
    // next recording gets its first pen, brush and font even if they equal the old ones.
    FSVGList.clear();
    ResetRemembered();
}

// Puts the newest attribute of each kind back on the canvas. It walks back from the record before
// the current one to the layer record that hid the drawing: with font A, pen P and font B recorded
// since then, it collects B and P and paints P, then B.
void TVKD2MetaGraphic::RebuildAttributes()
{
    std::vector<TMetaRecord*> collected;
    std::vector<std::type_index> kinds;
    for (int i = FPosition - 1; i >= 0; --i) {
        TMetaRecord* r = MetaRecords[size_t(i)];
        if (auto* layer = dynamic_cast<TMetaUseLayer*>(r)) {
            if (layer->FChangeNullPaint)
                break;
            continue;
        }
        if (!dynamic_cast<TMetaRecordAttribute*>(r))
            continue;
        const std::type_index kind(typeid(*r));
        if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
            continue;
        kinds.push_back(kind);
        collected.push_back(r);
    }
    // In recording order, so that of a plain and an extended pen the newer one holds.
    for (auto it = collected.rbegin(); it != collected.rend(); ++it)
        (*it)->Paint(*this);
}

bool TVKD2MetaGraphic::InPaintRegion(const TRect& rect, int margin) const
{
    if (!RGPaint || !FCanvas)
        return true;
    // All four corners are needed because the transform may rotate: a square turned by 45 degrees
    // has its widest points at the corners a diagonal pair leaves out.
    TPoint corners[4] = {
        {rect.Left, rect.Top}, {rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left, rect.Bottom}};
    FCanvas->LPToDP(corners);
    const TRect box = PointsBoundsRect(corners);
    const QRect device(QPoint(box.Left - margin, box.Top - margin), QPoint(box.Right + margin, box.Bottom + margin));
    return RGPaint->intersects(device);
}

bool TVKD2MetaGraphic::InPaintRegion(std::span<const TPoint> points) const
{
    if (!RGPaint)
        return true;
    // Half of a line's width lies outside its points; the 10 device pixels leave room for it. For
    // curves the bounds of the control points suffice, as a Bezier curve never leaves them.
    return InPaintRegion(PointsBoundsRect(points), 10);
}

// ---------------------------------------------------------------------------
// Replay of the records

void TMetaSetTransform::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint())
        g.Canvas()->SetTransform(FScale, FRotateAngle, FDXY);
    // Noted even while hidden, because a later combine record takes its base from here.
    g.oldTransform = {FDXY, FRotateAngle, FScale};
}

// Adds the angle to that of the last set transform and leaves oldTransform alone, so successive
// combines do not add up: after a set with 900 (a quarter turn), combines of 450 and 300 give 1350
// and 1200.
void TMetaCombineTransform::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint())
        g.Canvas()->SetTransform(g.oldTransform.Scale, g.oldTransform.RotateAngle + FRotateAngle, g.oldTransform.DXY);
}

// Skipped while hidden, like the restore, so a pair inside a hidden stretch leaves the canvas's
// stack balanced.
void TMetaStoreTransform::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint())
        g.Canvas()->TransformStore();
}

void TMetaRestoreTransform::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint())
        g.Canvas()->TransformRestore();
}

void TMetaDrawText::Paint(TVKD2MetaGraphic& g)
{
    if (g.NullPaint() || !g.InPaintRegion(FRect, 0))
        return;
    // A copy, since the canvas may write the measured size into the rectangle and the record has
    // to replay unchanged.
    TRect rect = FRect;
    g.Canvas()->DrawText(FText, rect, FFormat);
}

void TMetaPolygon::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint() && g.InPaintRegion(FPoints))
        g.Canvas()->Polygon(FPoints);
}

void TMetaPolyPolygon::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint() && g.InPaintRegion(FPoints))
        g.Canvas()->PolyPolygon(FPolygonPointsCount, FPoints);
}

void TMetaPolyLine::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint() && g.InPaintRegion(FPoints))
        g.Canvas()->Polyline(FPoints);
}

void TMetaPolyBezier::Paint(TVKD2MetaGraphic& g)
{
    if (g.NullPaint() || !g.InPaintRegion(FPoints))
        return;
    // Bit 0 alone decides: styles 1 and 3 fill, 0 and 2 only draw the curve.
    if (FStyle & 1)
        g.Canvas()->PolyBezierFill(FPoints);
    else
        g.Canvas()->PolyBezier(FPoints);
}

void TMetaEllipse::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint() && g.InPaintRegion(FPoints))
        g.Canvas()->Ellipse(FPoints);
}

void TMetaRectangle::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint() && g.InPaintRegion(FPoints))
        g.Canvas()->Rectangle(FPoints);
}

void TMetaRoundRect::Paint(TVKD2MetaGraphic& g)
{
    if (!g.NullPaint() && g.InPaintRegion(FPoints))
        g.Canvas()->RoundRect(FPoints, FRadius);
}

void TMetaTextOut::Paint(TVKD2MetaGraphic& g)
{
    if (g.NullPaint())
        return;
    if (g.HasPaintRegion()) {
        const TSize size = g.Canvas()->TextExtent(FText, FTabPitch);
        if (!g.InPaintRegion(TRect{FX, FY, FX + size.cx, FY + size.cy}, 0))
            return;
    }
    g.Canvas()->TextOut(FX, FY, FText, FTabPitch);
}

// Takes effect while hidden too, as do the attribute records below, so the canvas follows colour,
// pen and font through a hidden stretch.
void TMetaTextColor::Paint(TVKD2MetaGraphic& g)
{
    g.Canvas()->UseTextColor(FColor);
}

void TMetaTextAlign::Paint(TVKD2MetaGraphic& g)
{
    g.Canvas()->SetTextAlign(FAlign);
}

void TMetaUseBrush::Paint(TVKD2MetaGraphic& g)
{
    g.Canvas()->UseLogBrush(RBrush);
}

void TMetaUseFont::Paint(TVKD2MetaGraphic& g)
{
    g.Canvas()->UseLogFont(RFont);
}

void TMetaUsePen::Paint(TVKD2MetaGraphic& g)
{
    g.Canvas()->UseLogPen(RPen);
}

void TMetaUseROP::Paint(TVKD2MetaGraphic& g)
{
    g.Canvas()->UseROP(RROP);
}

void TMetaUseExtPen::Paint(TVKD2MetaGraphic& g)
{
    g.Canvas()->UseExtLogPen(RPen);
}

// Acts only when visibility changes. With layer A active, the sequence B, C, A hides at B and
// marks it, passes C without effect, and at A shows again and rebuilds back to B.
void TMetaUseLayer::Paint(TVKD2MetaGraphic& g)
{
    const bool hidden = !g.IsLayerActive(FSymbol);
    if (hidden == g.FNullPaint)
        return;
    g.FNullPaint = hidden;
    if (hidden)
        FChangeNullPaint = true;
    else
        g.RebuildAttributes();
}

namespace {

// Brings back the stored transform however the drawing in between ends.
class TTransformScope
{
public:
    explicit TTransformScope(TVKD2CustomCanvas& canvas) : FCanvas(canvas) { FCanvas.TransformStore(); }
    ~TTransformScope() { FCanvas.TransformRestore(); }
    TTransformScope(const TTransformScope&) = delete;
    TTransformScope& operator=(const TTransformScope&) = delete;

private:
    TVKD2CustomCanvas& FCanvas;
};

// Sets the canvas so that point 0 of the (unrotated) box is the origin and the box
// runs along the x axis at the given angle; answers the box's size.
TPoint PlaceBox(TVKD2CustomCanvas& canvas, const TPoints& points, int32_t angle, TPoint& size)
{
    // Turned back around its first corner, the box has its first edge along x, so corners 0 and 2
    // differ by width and height: a 100 by 50 box gives {100, 50} at any angle, up to rounding.
    TPoints upright = points;
    RotatePoints(upright, points[0], -angle);
    size = {upright[2].X - upright[0].X, upright[2].Y - upright[0].Y};
    TPoint origin = points[0];
    // A transform adds its offset after rotating, so the corner is rotated first to be added to
    // that offset.
    RotatePoint(origin, {0, 0}, canvas.LastRotateTransform());
    return origin;
}

} // namespace

void TMetaStrechDraw::Paint(TVKD2MetaGraphic& g)
{
    if (FPoints.size() < 3)
        return;
    // Decoded on the first paint and kept for later replays. A failure is kept as well, so an
    // unreadable picture is neither tried nor reported again at each repaint.
    if (FRysunek.isNull()) {
        if (FDecodeFailed)
            return;
        if (!FRysunek.loadFromData(FBMP)) {
            FDecodeFailed = true;
            ReportDrawingError(
                QStringLiteral("Nie można odczytać rysunku na stronie (%1 bajtów); pominięto go.").arg(FBMP.size()));
            return;
        }
    }
    TVKD2CustomCanvas& canvas = *g.Canvas();
    const int32_t angle = std::max(0, PointsAngle(FPoints[0], FPoints[1])); // equal points: unrotated
    if (angle % 3600 == 0) {
        canvas.StretchDraw(TRect{FPoints[0].X, FPoints[0].Y, FPoints[2].X, FPoints[2].Y}, FRysunek);
        return;
    }
    TPoint size;
    const TPoint origin = PlaceBox(canvas, FPoints, angle, size);
    const TTransformScope scope(canvas);
    const TScaleXY scale = canvas.LastScaleTransform();
    // The offset of a transform is in device pixels, so the origin is converted before it is
    // added: {2540, 0} at scale 100 and 96 dpi moves the picture by 96 pixels.
    const TPointF pix = TVKD2Scaler(float(scale.scaleX), float(scale.scaleY), &canvas).LogToPixF(origin);
    const TPointF dxy = canvas.LastDXYTransform();
    canvas.SetTransform(scale, canvas.LastRotateTransform() + angle, TPointF{dxy.X + pix.X, dxy.Y + pix.Y});
    canvas.StretchDraw(TRect{0, 0, size.X, size.Y}, FRysunek);
}

void TMetaStrechSVG::Paint(TVKD2MetaGraphic& g)
{
    // Set before any exit, so further places of this record in the list are passed over in this
    // replay whatever happens here.
    FPainted = true;
    if (FPoints.size() < 3 || !FSVGImage)
        return;
    TVKD2CustomCanvas& canvas = *g.Canvas();
    if (g.ToPrinter() || g.ToPrinterPDF()) {
        const float width = float(FPoints[2].X - FPoints[0].X);
        const float height = float(FPoints[2].Y - FPoints[0].Y);
        QPainter* painter = canvas.Painter();
        if (!painter)
            return;
        FSVGImage->SetLayers(g.ActiveLayersText());
        // The save runs inside the initialiser and the restore in the destructor, so the
        // translation is undone even when the image raises.
        struct TSaved
        {
            QPainter* p;
            ~TSaved() { p->restore(); }
        } const saved{(painter->save(), painter)};
        painter->translate(FPoints[0].X, FPoints[0].Y);
        FSVGImage->GetSVGMetafile(painter, width, height, true, 0);
        return;
    }
    const int32_t angle = std::max(0, PointsAngle(FPoints[0], FPoints[1]));
    TPoint size;
    const TPoint origin = PlaceBox(canvas, FPoints, angle, size);
    const TTransformScope scope(canvas);
    const TScaleXY scale = canvas.LastScaleTransform();
    const TVKD2Scaler scaler(float(scale.scaleX), float(scale.scaleY), &canvas);
    const TPointF pix = scaler.LogToPixF(origin);
    const TSize pixSize = scaler.LogToPix(TSize{size.X, size.Y});
    // A box that rounds to nothing is not drawn; its size is the divisor in the next step.
    if (pixSize.cx > 0 && pixSize.cy > 0) {
        // At this scale one logical unit is one device pixel: 2540 units at scale 100 and 96 dpi
        // are 96 pixels, 100 * 2540 / 96 is about 2645.8, and 2645.8 * 96 / 254000 is 1.
        const TScaleXY bitmapScale{scale.scaleX * size.X / pixSize.cx, scale.scaleY * size.Y / pixSize.cy};
        const TPointF dxy = canvas.LastDXYTransform();
        canvas.SetTransform(bitmapScale, canvas.LastRotateTransform() + angle, TPointF{dxy.X + pix.X, dxy.Y + pix.Y});
        FSVGImage->SetLayers(g.ActiveLayersText());
        const QImage bitmap = FSVGImage->GetSVGBitmap(float(pixSize.cx), float(pixSize.cy), true, 0);
        if (!bitmap.isNull()) {
            // The bitmap is laid down as a plain copy. The operation in force has to come back,
            // because UseROP records only changes and later records count on it.
            const int32_t rop = canvas.CurrentROP();
            canvas.UseROP(R2_COPYPEN);
            canvas.DrawImageAt({0, 0}, bitmap);
            canvas.UseROP(rop);
        }
    }
}

} // namespace render
