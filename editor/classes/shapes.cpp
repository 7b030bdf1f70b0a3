#include "editor/classes/shapes.h"

#include "core/ui/shellutils.h"
#include "editor/controls/timersource.h"
#include "model/newer/elements.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "render/text/textmeasure.h"

#include <QDateTime>
#include <QGraphicsObject>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace editor {

using interfaces::IVKD5ElementGraficzny;

namespace {

// The framework's text layout keeps this much room before a text drawn "leading".
double TextPad(double Size)
{
    return Size / 6;
}

QRectF Normalised(QRectF R)
{
    return R.normalized();
}

bool RectsMeet(const QRectF& A, const QRectF& B)
{
    return A.left() <= B.right() && B.left() <= A.right() && A.top() <= B.bottom() && B.top() <= A.bottom();
}

QStringList ToQStringList(const platform::TStringList* List)
{
    QStringList result;
    if (List)
        for (int32_t i = 0; i < List->Count(); ++i)
            result << List->Strings(i);
    return result;
}

render::ITextMeasure& MeasureOf()
{
    if (render::ITextMeasure* measure = platform::Service<ShapeTextMeasureService>())
        return *measure;
    static render::TQtTextMeasure installed;
    return installed;
}

render::TLogFontW LogFontOf(const TFont_& Font)
{
    render::TLogFontW lf;
    // Hundredths of a drawer unit, so that sizes like 4.5 measure exactly.
    lf.lfHeight = -std::max(1, int32_t(std::lround(Font.Size * 100)));
    lf.lfWeight = (Font.Style & model::StyleBit(model::fsBold)) ? 700 : 400;
    lf.lfItalic = (Font.Style & model::StyleBit(model::fsItalic)) ? 1 : 0;
    lf.lfUnderline = (Font.Style & model::StyleBit(model::fsUnderline)) ? 1 : 0;
    lf.lfStrikeOut = (Font.Style & model::StyleBit(model::fsStrikeOut)) ? 1 : 0;
    render::SetFaceName(lf, reinterpret_cast<const char16_t*>(Font.Family.utf16()), int(Font.Family.size()));
    return lf;
}

} // namespace

bool IsMarkCode(const QString& Text)
{
    if (Text.size() != 3 || !Text.startsWith(u"!!"))
        return false;
    const char16_t last = Text.at(2).unicode();
    return last == u'-' || last == u'/' || last == u'X' || last == u'\\' || last == u'x';
}

void PaintMarkCode(QPainter& Canvas, const QRectF& Box, const QString& Code, TAlphaColor Color)
{
    if (!IsMarkCode(Code) || Box.width() <= 0 || Box.height() <= 0)
        return;
    // Inside the box with a margin of a fifth, a twelfth of its side thick.
    const QRectF b = Box.adjusted(Box.width() / 5, Box.height() / 5, -Box.width() / 5, -Box.height() / 5);
    QPen pen(AlphaColorToQColor(Color), std::min(Box.width(), Box.height()) / 12);
    pen.setCapStyle(Qt::RoundCap);
    Canvas.save();
    Canvas.setPen(pen);
    Canvas.setBrush(Qt::NoBrush);
    switch (Code.at(2).unicode()) {
    case u'-':
        Canvas.drawLine(QPointF(b.left(), b.center().y()), QPointF(b.right(), b.center().y()));
        break;
    case u'/':
        Canvas.drawLine(b.bottomLeft(), b.topRight());
        break;
    case u'\\':
        Canvas.drawLine(b.topLeft(), b.bottomRight());
        break;
    default:
        Canvas.drawLine(b.topLeft(), b.bottomRight());
        Canvas.drawLine(b.bottomLeft(), b.topRight());
        break;
    }
    Canvas.restore();
}

QColor AlphaColorToQColor(TAlphaColor Color, double Opacity)
{
    QColor c = QColor::fromRgba(Color);
    if (Opacity < 1)
        c.setAlphaF(float(c.alphaF() * Opacity));
    return c;
}

// --- parent adapter ----------------------------------------------------------------

QTransform TMainParent::AbsoluteMatrix() const
{
    return FShape ? FShape->AbsoluteMatrix() : QTransform();
}

QTransform TMainParent::GetChildrenMatrix() const
{
    return FShape ? FShape->GetChildrenMatrix() : QTransform();
}

double TMainParent::AbsoluteOpacity() const
{
    if (FShape || !FControl)
        return 1;
    return FControl->effectiveOpacity();
}

bool TMainParent::ClipChildren() const
{
    if (FShape || !FControl)
        return true;
    return FControl->flags() & QGraphicsItem::ItemClipsChildrenToShape;
}

double TMainParent::Height() const
{
    if (FShape)
        return FShape->Height();
    return FControl ? FControl->boundingRect().height() : 0;
}

double TMainParent::Width() const
{
    if (FShape)
        return FShape->Width();
    return FControl ? FControl->boundingRect().width() : 0;
}

bool TMainParent::Visible() const
{
    if (FShape)
        return FShape->GetVisible();
    return FControl && FControl->isVisible();
}

IShapeScene* TMainParent::Scene() const
{
    if (FShape)
        return FShape->Scene();
    return dynamic_cast<IShapeScene*>(FControl.data());
}

bool TMainParent::RecalcUpdateRectFlag() const
{
    return false;
}

void TMainParent::SetRecalcUpdateRectFlag(bool Value)
{
    if (FShape && Value)
        FShape->RecalcUpdateRect();
}

// --- container ---------------------------------------------------------------------

void TMainShapeKontener::SetHideFilter(const QStringList* List)
{
    if (!FHideFilter)
        FHideFilter = std::make_unique<QStringList>();
    *FHideFilter = List ? *List : QStringList();
}

void TMainShapeKontener::SetVisibleFilter(const QStringList* List)
{
    if (!FVisibleFilter)
        FVisibleFilter = std::make_unique<QStringList>();
    *FVisibleFilter = List ? *List : QStringList();
}

// --- stroke and fill ---------------------------------------------------------------

QPen TStroke::Pen(double Opacity) const
{
    if (Kind == TBrushKind::None)
        return Qt::NoPen;
    QPen pen(AlphaColorToQColor(Color, Opacity));
    pen.setWidthF(Thickness);
    pen.setCapStyle(Cap == TStrokeCap::Flat ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(Join == TStrokeJoin::Miter       ? Qt::MiterJoin
                         : Join == TStrokeJoin::Round ? Qt::RoundJoin
                                                      : Qt::BevelJoin);
    switch (Dash) {
    case TStrokeDash::Solid:
        pen.setStyle(Qt::SolidLine);
        break;
    case TStrokeDash::Dash:
        pen.setStyle(Qt::DashLine);
        break;
    case TStrokeDash::Dot:
        pen.setStyle(Qt::DotLine);
        break;
    case TStrokeDash::DashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case TStrokeDash::DashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    }
    return pen;
}

QBrush TFill::Brush(double Opacity) const
{
    if (Kind == TBrushKind::None)
        return Qt::NoBrush;
    return QBrush(AlphaColorToQColor(Color, Opacity));
}

// --- the base shape ----------------------------------------------------------------

TMainShape::TMainShape() = default;

TMainShape::~TMainShape()
{
    const auto clients = FNotifyList;
    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        (*it)->ShapeFreed(this);
}

int32_t TMainShape::GetID() const
{
    if (FKontener && FKontener->ID != 0)
        return FKontener->ID;
    return FGraphicSource ? FGraphicSource->GetID() : 0;
}

QString TMainShape::GetText() const
{
    return Text();
}

void TMainShape::SetColor(TAlphaColor Color)
{
    if (FStroke)
        FStroke->Color = Color;
    if (FFill)
        FFill->Color = Color;
}

void TMainShape::SetFontFamily(const QString& Family)
{
    if (FFont)
        FFont->Family = Family;
}

void TMainShape::SetFontStyle(uint8_t Style)
{
    if (FFont)
        FFont->Style = Style;
}

QString TMainShape::LayerSymbol() const
{
    if (!FGraphicSource)
        return {};
    const auto layer = FGraphicSource->GetLayer();
    return layer ? layer->GetSymbol() : QString();
}

void TMainShape::RecalcAbsolute()
{
    FRecalcAbsolute = true;
}

void TMainShape::RecalcUpdateRect()
{
    FRecalcUpdateRect = true;
    if (FParent && !FParent->ClipChildren()) {
        const bool inside = FPosition.x() >= 0 && FPosition.y() >= 0 && FPosition.x() + FWidth <= FParent->Width()
            && FPosition.y() + FHeight <= FParent->Height();
        if (!inside)
            FParent->SetRecalcUpdateRectFlag(true);
    }
}

void TMainShape::SetActiveLayers(const QStringList* Layers)
{
    FNoLayers = Layers && !Layers->contains(LayerSymbol()) && !Layers->contains(QStringLiteral("All"));
    UpdateVisibility();
}

void TMainShape::SetText(const QString& Value)
{
    if (!FKontener || FKontener->FText == Value)
        return;
    FKontener->FText = Value;
    UpdateVisibility();
}

void TMainShape::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    if (FScene && (!FParent || FParent->Visible()))
        FScene->InvalidateRect(UpdateRect());
}

void TMainShape::AddFreeNotify(IShapeFreeNotification* Client)
{
    if (std::find(FNotifyList.begin(), FNotifyList.end(), Client) == FNotifyList.end())
        FNotifyList.push_back(Client);
}

void TMainShape::RemoveFreeNotify(IShapeFreeNotification* Client)
{
    std::erase(FNotifyList, Client);
}

TMainShapeKontener& TMainShape::EnsureKontener()
{
    if (!FKontener)
        FKontener = std::make_unique<TMainShapeKontener>();
    return *FKontener;
}

void TMainShape::SetID(int32_t Value)
{
    if (Value != GetID())
        EnsureKontener().ID = Value;
}

void TMainShape::SetHideFilter(const QStringList* List)
{
    if (List)
        EnsureKontener().SetHideFilter(List);
    else if (FKontener)
        FKontener->SetHideFilter(nullptr);
}

void TMainShape::SetVisibleFilter(const QStringList* List)
{
    if (List)
        EnsureKontener().SetVisibleFilter(List);
    else if (FKontener)
        FKontener->SetVisibleFilter(nullptr);
}

QStringList TMainShape::HideFilterList(bool& Has) const
{
    if (FKontener && FKontener->HideFilter() && !FKontener->HideFilter()->isEmpty()) {
        Has = true;
        return *FKontener->HideFilter();
    }
    const platform::TStringList* source = FGraphicSource ? FGraphicSource->GetHideFilter() : nullptr;
    Has = source && source->Count() > 0;
    return ToQStringList(source);
}

QStringList TMainShape::VisibleFilterList(bool& Has) const
{
    if (FKontener && FKontener->VisibleFilter() && !FKontener->VisibleFilter()->isEmpty()) {
        Has = true;
        return *FKontener->VisibleFilter();
    }
    const platform::TStringList* source = FGraphicSource ? FGraphicSource->GetVisibleFilter() : nullptr;
    Has = source && source->Count() > 0;
    return ToQStringList(source);
}

void TMainShape::SetParent(TMainShape* Value)
{
    FParent = Value ? std::make_unique<TMainParent>(Value) : nullptr;
    MatrixChanged();
}

void TMainShape::SetParent(QGraphicsObject* Value)
{
    FParent = Value ? std::make_unique<TMainParent>(Value) : nullptr;
    MatrixChanged();
}

void TMainShape::SetWidth(double Value)
{
    if (FWidth != Value) {
        FWidth = Value;
        MatrixChanged();
    }
}

void TMainShape::SetHeight(double Value)
{
    if (FHeight != Value) {
        FHeight = Value;
        MatrixChanged();
    }
}

void TMainShape::SetPosition(QPointF Value)
{
    if (FPosition != Value) {
        FPosition = Value;
        MatrixChanged();
    }
}

TStroke& TMainShape::Stroke()
{
    if (!FStroke)
        FStroke = std::make_unique<TStroke>();
    return *FStroke;
}

TFill& TMainShape::Fill()
{
    if (!FFill)
        FFill = std::make_unique<TFill>();
    return *FFill;
}

TFont_& TMainShape::Font()
{
    if (!FFont)
        FFont = std::make_unique<TFont_>();
    return *FFont;
}

QTransform TMainShape::LocalMatrix() const
{
    if (FMatrixChanged) {
        QTransform m =
            QTransform::fromScale(FScale.x(), FScale.y()) * QTransform::fromTranslate(FPosition.x(), FPosition.y());
        if (const double angle = RotationAngle(); angle != 0) {
            const QPointF c = RotationCenter();
            QTransform r;
            // Quarter turns as Qt's exact ones (-90 would leave a rounding trace).
            r.rotate(std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0));
            m = QTransform::fromTranslate(-c.x() * FWidth, -c.y() * FHeight) * r
                * QTransform::fromTranslate(c.x() * FWidth, c.y() * FHeight) * m;
        }
        FLocalMatrix = m;
        FMatrixChanged = false;
    }
    return FLocalMatrix;
}

QTransform TMainShape::AbsoluteMatrix() const
{
    if (FRecalcAbsolute || FMatrixChanged) {
        const QTransform local = LocalMatrix();
        FAbsoluteMatrix = FParent ? local * FParent->GetChildrenMatrix() * FParent->AbsoluteMatrix() : local;
        FInvAbsoluteMatrix = FAbsoluteMatrix.inverted();
        FRecalcAbsolute = false;
    }
    return FAbsoluteMatrix;
}

QTransform TMainShape::InvAbsoluteMatrix() const
{
    AbsoluteMatrix();
    return FInvAbsoluteMatrix;
}

QRectF TMainShape::GetRect() const
{
    if (RotationAngle() == 0)
        return {FPosition.x(), FPosition.y(), FWidth, FHeight};
    return LocalMatrix().mapRect(LocalRect());
}

QRectF TMainShape::AbsoluteRect() const
{
    return AbsoluteMatrix().mapRect(LocalRect());
}

QRectF TMainShape::UpdateRect() const
{
    if (FRecalcUpdateRect || FRecalcAbsolute || FMatrixChanged) {
        QRectF r = AbsoluteRect();
        for (TMainParent* p = FParent.get(); p; p = p->Shape() ? p->Shape()->Parent() : nullptr) {
            if (TMainShape* shape = p->Shape())
                r = r.intersected(shape->UpdateRect());
            else if (p->Control() && p->ClipChildren())
                r = r.intersected(p->Control()->boundingRect());
        }
        FUpdateRect = r;
        FRecalcUpdateRect = false;
    }
    return FUpdateRect;
}

bool TMainShape::ParentedVisible() const
{
    for (TMainParent* p = FParent.get(); p; p = p->Shape() ? p->Shape()->Parent() : nullptr)
        if (!p->Visible())
            return false;
    return true;
}

QRectF TMainShape::StrokeInsetRect() const
{
    QRectF r = LocalRect();
    if (FStroke && FStroke->Kind != TBrushKind::None) {
        const double h = FStroke->Thickness / 2;
        r.adjust(h, h, -h, -h);
    }
    return r;
}

QPointF TMainShape::LocalToAbsoluteVector(QPointF V) const
{
    QTransform m = AbsoluteMatrix();
    return QTransform(m.m11(), m.m12(), m.m21(), m.m22(), 0, 0).map(V);
}

void TMainShape::MatrixChanged()
{
    FMatrixChanged = true;
    FRecalcAbsolute = true;
    FRecalcUpdateRect = true;
}

void TMainShape::ScaleSize(double SY, double SX)
{
    MatrixChanged();
    FWidth *= SX;
    FHeight *= SY;
}

void TMainShape::UpdateVisibility()
{
    bool visible = true;
    if (FNoLayers) {
        visible = false;
    } else {
        const QString text = Text();
        bool hasHide = false, hasVisible = false;
        const QStringList hide = HideFilterList(hasHide);
        if (hasHide) {
            visible = !hide.contains(text);
        } else {
            const QStringList show = VisibleFilterList(hasVisible);
            if (hasVisible)
                visible = show.contains(text);
        }
    }
    SetVisible(visible);
}

void TMainShape::Repaint()
{
    if (FScene && FVisible && ParentedVisible())
        FScene->InvalidateRect(UpdateRect());
}

void TMainShape::Painting(QPainter& Canvas)
{
    const double opacity = ParentOpacity();
    Canvas.setBrush(FFill ? FFill->Brush(opacity) : QBrush(Qt::NoBrush));
    Canvas.setPen(FStroke ? FStroke->Pen(opacity) : QPen(Qt::NoPen));
}

bool TMainShape::MeetsUpdateRects(const QRectF& R) const
{
    if (!FScene)
        return true;
    for (const QRectF& u : FScene->UpdateRects())
        if (RectsMeet(u, R))
            return true;
    return false;
}

// --- lines -------------------------------------------------------------------------

void TLines::AddLine(QPointF P1, QPointF P2)
{
    if (FXY.empty()) {
        PMin = PMax = P1;
    }
    for (QPointF p : {P1, P2}) {
        FXY.push_back(p);
        PMin = {std::min(PMin.x(), p.x()), std::min(PMin.y(), p.y())};
        PMax = {std::max(PMax.x(), p.x()), std::max(PMax.y(), p.y())};
    }
}

void TLines::UpdatePoints()
{
    for (QPointF& p : FXY)
        p -= FPosition;
}

void TLines::ScaleSize(double SY, double SX)
{
    TMainShape::ScaleSize(SY, SX);
    for (QPointF& p : FXY)
        p = {p.x() * SX, p.y() * SY};
}

void TLines::Paint(QPainter& Canvas)
{
    if (!FVisible || FXY.empty())
        return;
    if (PolyLine) {
        Canvas.drawPolyline(FXY.data(), int(FXY.size()));
        return;
    }
    const QTransform m = AbsoluteMatrix();
    for (size_t i = 0; i + 1 < FXY.size(); i += 2) {
        const QRectF box = m.mapRect(QRectF(FXY[i], FXY[i + 1]).normalized()).adjusted(-0.1, -0.1, 0.1, 0.1);
        if (MeetsUpdateRects(box))
            Canvas.drawLine(FXY[i], FXY[i + 1]);
    }
}

// --- rectangles ----------------------------------------------------------------------

TRectangles::TRectangles()
{
    Stroke().Kind = TBrushKind::None;
}

void TRectangles::AddRect(QRectF R)
{
    R = Normalised(R);
    if (FRects.empty()) {
        PMin = R.topLeft();
        PMax = R.bottomRight();
    }
    FRects.push_back(R);
    PMin = {std::min(PMin.x(), R.left()), std::min(PMin.y(), R.top())};
    PMax = {std::max(PMax.x(), R.right()), std::max(PMax.y(), R.bottom())};
}

void TRectangles::UpdatePoints()
{
    for (QRectF& r : FRects)
        r.translate(-FPosition);
}

void TRectangles::ScaleSize(double SY, double SX)
{
    TMainShape::ScaleSize(SY, SX);
    for (QRectF& r : FRects)
        r = QRectF(r.left() * SX, r.top() * SY, r.width() * SX, r.height() * SY);
}

void TRectangles::Paint(QPainter& Canvas)
{
    if (!FVisible)
        return;
    const QTransform m = AbsoluteMatrix();
    const bool fill = FFill && FFill->Kind != TBrushKind::None;
    const bool stroke = FStroke && FStroke->Kind != TBrushKind::None;
    const QPen pen = Canvas.pen();
    for (const QRectF& r : FRects) {
        if (!MeetsUpdateRects(m.mapRect(r)))
            continue;
        if (fill)
            Canvas.fillRect(r, Canvas.brush());
        if (stroke) {
            Canvas.save();
            Canvas.setBrush(Qt::NoBrush);
            Canvas.setPen(pen);
            Canvas.drawRect(r);
            Canvas.restore();
        }
    }
}

// --- polygons ----------------------------------------------------------------------

void TPolygons::AddPolygons(const std::vector<QPointF>& Points, const std::vector<int32_t>& Counts)
{
    FXY = Points;
    FElementsCount = Counts;
    if (!FXY.empty()) {
        PMin = PMax = FXY.front();
        for (QPointF p : FXY) {
            PMin = {std::min(PMin.x(), p.x()), std::min(PMin.y(), p.y())};
            PMax = {std::max(PMax.x(), p.x()), std::max(PMax.y(), p.y())};
        }
    }
}

void TPolygons::UpdatePoints()
{
    for (QPointF& p : FXY)
        p -= FPosition;
}

void TPolygons::ScaleSize(double SY, double SX)
{
    TMainShape::ScaleSize(SY, SX);
    for (QPointF& p : FXY)
        p = {p.x() * SX, p.y() * SY};
}

void TPolygons::Paint(QPainter& Canvas)
{
    if (!FVisible || FXY.empty())
        return;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (FElementsCount.size() < 2) {
        path.addPolygon(QPolygonF(QList<QPointF>(FXY.begin(), FXY.end())));
        path.closeSubpath();
    } else {
        size_t at = 0;
        for (int32_t count : FElementsCount) {
            const size_t end = std::min(FXY.size(), at + size_t(std::max(0, count)));
            if (end > at) {
                path.addPolygon(QPolygonF(QList<QPointF>(FXY.begin() + qsizetype(at), FXY.begin() + qsizetype(end))));
                path.closeSubpath();
            }
            at = end;
        }
    }
    Canvas.drawPath(path);
}

// --- ellipse and rounded rectangle ---------------------------------------------------

void TMainEllipse::Paint(QPainter& Canvas)
{
    if (FVisible)
        Canvas.drawEllipse(StrokeInsetRect());
}

void TMainRoundRectangle::SetRadius(QPointF Value)
{
    FRadius = Value;
    FPath.reset();
}

void TMainRoundRectangle::MatrixChanged()
{
    TMainShape::MatrixChanged();
    FPath.reset();
}

void TMainRoundRectangle::Paint(QPainter& Canvas)
{
    if (!FVisible)
        return;
    if (!FPath) {
        FPath.emplace();
        FPath->addRoundedRect(StrokeInsetRect(), FRadius.x() / 2, FRadius.y() / 2);
        FPath->closeSubpath();
    }
    Canvas.drawPath(*FPath);
}

// --- text measuring ------------------------------------------------------------------

TShapeTextMetrics::TShapeTextMetrics(const TFont_& Font) : FMeasure(&MeasureOf()), FFont(Font)
{
    const render::TLogFontW lf = LogFontOf(Font);
    FMeasure->SelectFont(lf);
    const render::TTextMetric tm = FMeasure->TextMetrics();
    FHeight = tm.tmHeight / 100.0;
    FAscent = tm.tmAscent / 100.0;
    FQFont = render::FontFromLogFont(lf)->Font;
}

double TShapeTextMetrics::Width(QStringView Text) const
{
    int64_t sum = 0;
    for (QChar ch : Text)
        sum += FMeasure->CharWidth(ch.unicode());
    return sum / 100.0;
}

TTextDrawn TShapeTextMetrics::Drawn(const QPainter& Canvas, const QString& Text, QPointF TopLeft,
                                    TAlphaColor Color) const
{
    const QTransform t = Canvas.worldTransform();
    const QRectF rect = t.mapRect(QRectF(TopLeft, QSizeF(Width(Text), FHeight)));
    return {Text, rect, Color, FFont.Size * std::sqrt(t.m12() * t.m12() + t.m22() * t.m22()), FFont.Style};
}

void TShapeTextMetrics::Draw(QPainter& Canvas, QPointF TopLeft, QStringView Text, TAlphaColor Color,
                             double Opacity) const
{
    if (Text.isEmpty())
        return;
    Canvas.save();
    Canvas.translate(TopLeft);
    Canvas.scale(0.01, 0.01);
    Canvas.setFont(FQFont);
    Canvas.setPen(AlphaColorToQColor(Color, Opacity));
    Canvas.drawText(QPointF(0, FAscent * 100), Text.toString());
    Canvas.restore();
}

// --- single-line text ----------------------------------------------------------------

TMainText::TMainText() = default;

void TMainText::SetText(const QString& Value)
{
    if (FText == Value)
        return;
    FText = Value;
    const bool before = FVisible;
    UpdateVisibility();
    if (FVisible && before == FVisible)
        Repaint();
}

void TMainText::SetRotationAngle(double Value)
{
    if (FRotationAngle != Value) {
        FRotationAngle = Value;
        MatrixChanged();
    }
}

void TMainText::SetRotationCenter(QPointF Value)
{
    if (FRotationCenter != Value) {
        FRotationCenter = Value;
        MatrixChanged();
    }
}

void TMainText::DrawString(QPainter& Canvas, const TShapeTextMetrics& M, QPointF TopLeft, const QString& S,
                           TAlphaColor Color)
{
    if (Recorder)
        Recorder->push_back(M.Drawn(Canvas, S, TopLeft, Color));
    M.Draw(Canvas, TopLeft, S, Color, ParentOpacity());
}

void TMainText::Paint(QPainter& Canvas)
{
    if (!FVisible || !FFont)
        return;
    const TAlphaColor color = FFill ? FFill->Color : 0xFF000000;
    if (IsMarkCode(FText)) {
        PaintMarkCode(Canvas, QRectF(0, 0, FWidth, FHeight), FText, color);
        return;
    }
    const TShapeTextMetrics m(*FFont);
    const double size = FFont->Size;
    if (!Stretch) {
        // The label's height on screen, whatever the rotation.
        const QTransform t = Canvas.combinedTransform();
        const double h = FHeight * std::sqrt(t.m12() * t.m12() + t.m22() * t.m22());
        if (h <= 20)
            return;
        // Centred in the measured box inflated by a third of the size: at (0, 0).
        DrawString(Canvas, m, QPointF(0, 0), FText, color);
        return;
    }
    const double w = m.Width(FText);
    double h = m.Height();
    if (size > 20)
        h *= 1 + size / 2500;
    if (w <= 0 || h <= 0)
        return;
    const double sx = FWidth / w, sy = FHeight / h;
    Canvas.save();
    Canvas.scale(sx, sy);
    // Inflated by size/6 and drawn leading: the layout's pad brings the text to 0.
    const QRectF r(-size / 6, -size / 3, w + size / 3, h + 2 * size / 3);
    DrawString(Canvas, m, QPointF(r.left() + TextPad(size), r.top() + (r.height() - m.Height()) / 2), FText, color);
    Canvas.restore();
}

// --- cell text -----------------------------------------------------------------------

void TCellLabel::SetAlign(model::TVKD5LabelAlign Value)
{
    if (FAlign != Value) {
        FAlign = Value;
        Repaint();
    }
}

void TCellLabel::SetCellPositions(std::vector<QPointF> Value)
{
    FCellPoints = std::move(Value);
    Repaint();
}

void TCellLabel::SetCellSize(QPointF Value)
{
    FCellSize = Value;
    Repaint();
}

void TCellLabel::ScaleSize(double SY, double SX)
{
    TMainShape::ScaleSize(SY, SX);
    for (QPointF& p : FCellPoints)
        p = {p.x() * SX, p.y() * SY};
    FCellSize = {FCellSize.x() * SX, FCellSize.y() * SY};
}

void TCellLabel::Select(int32_t Start, int32_t Len)
{
    if ((Start != FSelectStart && Len > 0) || Len != FSelectLen) {
        FSelectStart = Start;
        FSelectLen = Len;
        Repaint();
    }
}

void TCellLabel::Paint(QPainter& Canvas)
{
    if (!FVisible || FCellPoints.empty() || !FFont)
        return;
    if (IsMarkCode(FText)) {
        PaintMarkCode(Canvas, QRectF(0, 0, FWidth, FHeight), FText, FFill ? FFill->Color : 0xFF000000);
        return;
    }
    PaintCells(Canvas);
}

void TCellLabel::PaintCells(QPainter& Canvas)
{
    const TShapeTextMetrics m(*FFont);
    const TAlphaColor color = FFill ? FFill->Color : 0xFF000000;
    const double wW = m.Width(u"W");
    const int n = int(FText.size());
    std::vector<QPointF> cells = FCellPoints;
    double cellWidth = FCellSize.x();
    double scaleX = 1;
    model::TVKD5LabelAlign align = FAlign;
    QPointF find = FFindPoint;
    if (n > int(cells.size())) {
        const double pitch = std::max(FWidth / n, wW);
        std::vector<QPointF> spread;
        for (int i = 0; i < n; ++i)
            spread.emplace_back(i * pitch, cells[size_t(std::min(i, int(cells.size()) - 1))].y());
        cells = std::move(spread);
        cellWidth = pitch;
        align = model::la_Left;
        const double right = cells.back().x() + pitch;
        if (right - FWidth > 0.01)
            scaleX = FWidth / right;
    } else if (wW > cellWidth && cellWidth > 0) {
        scaleX = cellWidth / wW;
        for (QPointF& c : cells)
            c.setX(c.x() / scaleX);
        cellWidth /= scaleX;
    }
    if (!Canvas.isActive() && !FFindCharByPoint && !FCalcCharRect)
        return;
    Canvas.save();
    if (scaleX != 1) {
        Canvas.scale(scaleX, 1);
        find.setX(find.x() / scaleX);
    }
    int first = 0;
    if (align == model::la_Right)
        first = std::max(0, int(cells.size()) - n);
    else if (align == model::la_Center)
        first = std::max(0, (int(cells.size()) - n) / 2);
    if (FFindCharByPoint)
        FCharByPoint = n;
    bool rectStarted = false;
    QRectF charRect;
    int k = 1;
    for (size_t c = size_t(first); c < cells.size(); ++c, ++k) {
        const QRectF cell(cells[c], QSizeF(cellWidth, FCellSize.y()));
        if (k > n) {
            if (n == 0 && !rectStarted) {
                charRect = QRectF(cells[size_t(first)], QSizeF(cellWidth, FCellSize.y()));
                rectStarted = true;
            }
            break;
        }
        if (FFindCharByPoint) {
            if (find.x() < cell.left()) {
                FCharByPoint = 0;
                break;
            }
            if (find.x() < cell.right()) {
                FCharByPoint = find.x() < cell.center().x() ? k - 1 : k;
                break;
            }
            continue;
        }
        const QString ch = FText.mid(k - 1, 1);
        const double cw = m.Width(ch);
        const bool selected = FSelectLen > 0 && k > FSelectStart && k <= FSelectStart + FSelectLen;
        if (FCalcCharRect) {
            if (selected) {
                const QRectF r(cell.left(), cell.top(), cell.width() / 2 + cw / 2, m.Height());
                charRect = rectStarted ? charRect.united(r) : r;
                rectStarted = true;
            }
            continue;
        }
        const QPointF at(cell.left() + (cell.width() - cw) / 2, cell.top());
        if (selected) {
            Canvas.fillRect(cell, AlphaColorToQColor(0x3F0000FF));
            DrawString(Canvas, m, at, ch, 0xFFFFFFFF);
        } else {
            DrawString(Canvas, m, at, ch, color);
        }
    }
    if (FCalcCharRect && rectStarted)
        FCharRect = (QTransform::fromScale(scaleX, 1) * AbsoluteMatrix()).mapRect(charRect);
    Canvas.restore();
}

int32_t TCellLabel::GetCharByPoint(QPointF P)
{
    const int32_t len = std::exchange(FSelectLen, 0);
    FFindCharByPoint = true;
    FFindPoint = P;
    QPainter none;
    PaintCells(none);
    FFindCharByPoint = false;
    FSelectLen = len;
    return FCharByPoint;
}

QRectF TCellLabel::GetCharRect(int32_t, int32_t Char)
{
    const int32_t start = FSelectStart, len = FSelectLen;
    FSelectStart = Char == 0 ? 0 : Char - 1;
    FSelectLen = 1;
    FCalcCharRect = true;
    FCharRect = QRectF();
    QPainter none;
    PaintCells(none);
    FCalcCharRect = false;
    FSelectStart = start;
    FSelectLen = len;
    return FCharRect;
}

// --- memo ----------------------------------------------------------------------------

TMemoLabel::TMemoLabel() = default;

void TMemoLabel::SetText(const QString& Value)
{
    if (FText == Value)
        return;
    FText = Value;
    FLines.clear();
    if (!FText.isEmpty()) {
        QString t = FText;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        FLines = t.split(u'\n');
    }
    FindDecimalPos();
    const bool before = FVisible;
    UpdateVisibility();
    if (FVisible && before == FVisible)
        Repaint();
}

void TMemoLabel::SetRotationAngle(double Value)
{
    if (FRotationAngle != Value) {
        FRotationAngle = Value;
        MatrixChanged();
    }
}

void TMemoLabel::SetRotationCenter(QPointF Value)
{
    if (FRotationCenter != Value) {
        FRotationCenter = Value;
        MatrixChanged();
    }
}

void TMemoLabel::SetAlign(model::TVKD5LabelAlign Value)
{
    if (FAlign != Value) {
        FAlign = Value;
        FindDecimalPos();
        Repaint();
    }
}

void TMemoLabel::SetDecimalChar(QChar Value)
{
    if (FDecimalChar != Value) {
        FDecimalChar = Value;
        FindDecimalPos();
    }
}

void TMemoLabel::SetThousandChar(QChar Value)
{
    if (FThousandChar != Value) {
        FThousandChar = Value;
        FindDecimalPos();
    }
}

void TMemoLabel::FindDecimalPos()
{
    FDecPos = 0;
    if (FAlign != model::la_Decimal || FDecimalChar.isNull())
        return;
    const QString trimmed = FText.trimmed();
    if (trimmed.isEmpty())
        return;
    const QChar last = trimmed.back();
    if (!(last.isDigit() || last == u'-' || last == FDecimalChar || last == FThousandChar))
        return;
    for (qsizetype i = FText.size() - 1; i >= 0; --i) {
        const QChar c = FText[i];
        if (c == FDecimalChar) {
            FDecPos = int32_t(i + 1);
            return;
        }
        if (c == u' ' && i > 0 && FText[i - 1] == u' ') {
            FDecPos = int32_t(i);
            return;
        }
        if (!(c.isDigit() || c == u'-' || c == FThousandChar))
            return;
    }
}

double TMemoLabel::FontSize() const
{
    if (DefFontHeight > 0)
        return DefFontHeight;
    const double h = FHeight - FHeight / 8;
    return DefLinesCount < 2 ? h : h / DefLinesCount;
}

void TMemoLabel::ScaleSize(double SY, double SX)
{
    TMainShape::ScaleSize(SY, SX);
    MarginSize *= SX;
}

void TMemoLabel::Select(int32_t Start, int32_t Len)
{
    if ((Start != FSelectStart && Len > 0) || Len != FSelectLen) {
        FSelectStart = Start;
        FSelectLen = Len;
        Repaint();
    }
}

void TMemoLabel::Paint(QPainter& Canvas)
{
    if (!FVisible || FLines.isEmpty())
        return;
    if (IsMarkCode(Text())) {
        PaintMarkCode(Canvas, QRectF(0, 0, FWidth, FHeight), Text(), FFill ? FFill->Color : 0xFF000000);
        return;
    }
    PaintMemo(&Canvas);
}

int32_t TMemoLabel::BisectChar(const TShapeTextMetrics& M, const QString& Line, double X, double Pad) const
{
    int lo = 0, hi = int(Line.size());
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (M.Width(QStringView(Line).left(mid)) - 2 * Pad < X)
            lo = mid;
        else
            hi = mid;
    }
    // One character left: its middle decides.
    const double before = M.Width(QStringView(Line).left(lo));
    const double after = M.Width(QStringView(Line).left(lo + 1));
    return (X + 2 * Pad) < (before + after) / 2 ? lo : lo + 1;
}

void TMemoLabel::PaintMemo(QPainter* Canvas)
{
    if (!FFont)
        Font();
    TFont_ font = *FFont;
    font.Size = FontSize();
    if (font.Size <= 0)
        return;
    const TShapeTextMetrics m(font);
    const bool tempLine = FLines.isEmpty();
    if (tempLine)
        FLines << QString();
    const TAlphaColor color = FFill ? FFill->Color : 0xFF000000;
    double sx = 1, sy = 1;
    double M = MarginSize;
    double A = FWidth - M;
    double D = 0, I = 0, T = 0;
    if (FAlign == model::la_Decimal && FLines.size() == 1) {
        const QString& line = FLines[0];
        T = m.Height();
        if (FDecPos > 0) {
            D = m.Width(QStringView(line).mid(FDecPos - 1));
            I = m.Width(QStringView(line).left(FDecPos - 1));
        } else {
            I = m.Width(line);
        }
        if (I + D > FWidth) {
            sx = FWidth / (I + D);
            I += D;
            M = 0;
            A = FWidth;
            D = 0;
        } else {
            if (I > A && D < M) {
                M = std::max(M - (I - A), D);
                A = FWidth - M;
                if (I > A)
                    sx = A / I;
            }
            if (A + M < I + D && (A + M) / (I + D) < sx)
                sx = (A + M) / (I + D);
            if (D * sx > M) {
                M = D * sx;
                A = FWidth - M;
            }
        }
    } else {
        for (const QString& line : std::as_const(FLines))
            I = std::max(I, m.Width(line.isEmpty() ? QStringLiteral(" ") : line));
        T = m.Height() * double(FLines.size());
        if (FAlign == model::la_Center) {
            A = FWidth;
            if (I > FWidth)
                sx = FWidth / I;
        } else {
            if (I > A && M > 0 && MarginFloat) {
                M = std::max(0.0, M - (I - A));
                A = FWidth - M;
            }
            if (I > A)
                sx = A / I;
        }
    }
    double L;
    const int lines = int(FLines.size());
    if (lines > 1 && lines > DefLinesCount)
        L = FHeight / lines;
    else if (DefLinesCount < 2)
        L = FHeight;
    else
        L = FHeight / DefLinesCount;
    if (T > FHeight)
        sy = FHeight / T;
    QPointF find = FFindPoint;
    if (Canvas)
        Canvas->save();
    if (sx > 0 && sx != 1) {
        if (Canvas)
            Canvas->scale(sx, 1);
        M /= sx;
        A /= sx;
        find.setX(find.x() / sx);
    }
    if (sy > 0 && sy != 1) {
        if (Canvas)
            Canvas->scale(1, sy);
        L /= sy;
        find.setY(find.y() / sy);
    }
    const double G = m.Height();
    double top = (L - G) / 2;
    const double pad = TextPad(font.Size);
    LastLayout = {sx, sy, M, A, L, {}};
    if (FFindCharByPoint)
        FCharByPoint = 0;
    int32_t offset = 0;
    bool found = false;
    for (int li = 0; li < lines; ++li) {
        const QString& line = FLines[li];
        const double own = m.Width(line);
        double left;
        if (FAlign == model::la_Center)
            left = (A - own) / 2;
        else if (FAlign == model::la_Right || FAlign == model::la_Decimal)
            left = A - I;
        else
            left = M;
        const QRectF rect(left - pad, top, A + M - (left - pad), G);
        LastLayout.LineRects.push_back(rect);
        const QPointF at(left, top);
        if (FFindCharByPoint) {
            if (!found && rect.top() <= find.y() && find.y() < rect.bottom()) {
                int32_t inLine;
                if (find.x() <= rect.left())
                    inLine = 0;
                else if (find.x() - left >= own)
                    inLine = int32_t(line.size());
                else
                    inLine = BisectChar(m, line, find.x() - left, 0);
                FCharByPoint = offset + inLine;
                found = true;
            }
        } else if (FCalcCharRect) {
            if (li == FSelectLine) {
                const double x0 = left + m.Width(QStringView(line).left(FSelectStart));
                const QString sel = line.mid(FSelectStart, FSelectLen);
                const double w = m.Width(sel.isEmpty() ? QStringLiteral(" ") : sel);
                QRectF r(x0, top + font.Size / 8, w, G - font.Size / 4);
                FCharRect = (QTransform::fromScale(sx, sy) * AbsoluteMatrix()).mapRect(r);
            }
        } else if (Canvas) {
            const int lineStart = offset, lineEnd = offset + int(line.size());
            const int selStart = FSelectStart, selEnd = FSelectStart + FSelectLen;
            if (FSelectLen <= 0 || selEnd <= lineStart || selStart >= lineEnd) {
                if (Recorder)
                    Recorder->push_back(m.Drawn(*Canvas, line, at, color));
                m.Draw(*Canvas, at, line, color, ParentOpacity());
            } else {
                const int a = std::max(0, selStart - lineStart), b = std::min(int(line.size()), selEnd - lineStart);
                const QString pre = line.left(a), mid = line.mid(a, b - a), post = line.mid(b);
                double x = left;
                m.Draw(*Canvas, QPointF(x, top), pre, color, ParentOpacity());
                x += m.Width(pre);
                const double wm = m.Width(mid);
                Canvas->fillRect(QRectF(x, top, wm, G), AlphaColorToQColor(0x3F0000FF));
                m.Draw(*Canvas, QPointF(x, top), mid, 0xFFFFFFFF, ParentOpacity());
                m.Draw(*Canvas, QPointF(x + wm, top), post, color, ParentOpacity());
                if (Recorder)
                    Recorder->push_back(m.Drawn(*Canvas, line, at, color));
            }
        }
        offset += int32_t(line.size()) + 2;
        top += L;
    }
    if (Canvas)
        Canvas->restore();
    if (tempLine)
        FLines.clear();
}

int32_t TMemoLabel::GetCharByPoint(QPointF P)
{
    const int32_t len = std::exchange(FSelectLen, 0);
    FFindCharByPoint = true;
    FFindPoint = P;
    PaintMemo(nullptr);
    FFindCharByPoint = false;
    FSelectLen = len;
    return FCharByPoint;
}

QRectF TMemoLabel::GetCharRect(int32_t Line, int32_t Char)
{
    const int32_t line = FSelectLine, start = FSelectStart, len = FSelectLen;
    FSelectLine = std::max(0, Line);
    FSelectStart = Char == 0 ? 0 : Char - 1;
    FSelectLen = 1;
    FCalcCharRect = true;
    FCharRect = QRectF();
    PaintMemo(nullptr);
    FCalcCharRect = false;
    FSelectLine = line;
    FSelectStart = start;
    FSelectLen = len;
    return FCharRect;
}

bool TMemoLabel::FitText(int32_t& CaretLine, int32_t& CaretColumn, bool Grew, bool Typing)
{
    if (!Multiline())
        return false;
    TFont_ font = FFont ? *FFont : TFont_();
    font.Size = FontSize();
    const TShapeTextMetrics m(font);
    const double room = FWidth - MarginSize;
    bool broke = false;
    for (int i = 0; i < FLines.size(); ++i) {
        if (!(i == CaretLine || (Typing && i >= CaretLine)))
            continue;
        QString line = FLines[i];
        if (!Grew && i == CaretLine && CaretColumn > 0 && CaretColumn <= line.size() && line[CaretColumn - 1] == u' ')
            continue;
        if (m.Width(line) <= room)
            continue;
        // The longest prefix ending at a space (or the line's end) that still fits.
        int cut = -1;
        for (int j = int(line.size()); j > 0; --j)
            if ((j == line.size() || line[j] == u' ') && m.Width(QStringView(line).left(j)) <= room) {
                cut = j;
                break;
            }
        if (cut <= 0)
            continue;
        QString rest = line.mid(cut);
        QString head = line.left(cut);
        if (rest.startsWith(u' '))
            rest.remove(0, 1);
        if (head.endsWith(u' '))
            head.chop(1);
        FLines[i] = head;
        FLines.insert(i + 1, rest);
        if (i == CaretLine && CaretColumn > cut) {
            ++CaretLine;
            CaretColumn -= cut + 1;
            CaretColumn = std::max(0, CaretColumn);
        }
        broke = true;
    }
    if (broke) {
        FText = FLines.join(QStringLiteral("\r\n"));
        FindDecimalPos();
        Repaint();
    }
    return true;
}

// --- SVG ---------------------------------------------------------------------------

QString TMainSVG::LayerSymbol() const
{
    return HasLayerOverride ? LayerSymbolOverride : TMainShape::LayerSymbol();
}

TMainSVG::TMainSVG() : FZBitmap(std::make_shared<TZBitmap>())
{
    FZBitmap->Owner = this;
}

TMainSVG::~TMainSVG()
{
    // A job under way keeps the holder alive but delivers nothing any more, and its
    // notice finds no shape.
    FZBitmap->Owner = nullptr;
    DiscardRasteriser();
}

double TMainSVG::BitmapFactor(double W, double H)
{
    double f = 1;
    // Both sides are bounded: a picture from a form module may be of any proportions.
    while ((W * f > MaxBitmapSide || H * f > MaxBitmapSide) && f > 1e-6)
        f /= 2;
    return f;
}

void TMainSVG::LoadPicture()
{
    if (FSVGImage || FPictureLoaded)
        return;
    FPictureLoaded = true;
    auto* svg = model::ObjectAs<model::TVKD5SVG>(FGraphicSource.Get());
    if (!svg)
        return;
    const QString resName = svg->SVGResName();
    if (!svg->SVGHex().isEmpty() || resName.isEmpty()) {
        FSVGImage = render::GetSVGImageByHex(svg->SVGHex(), resName);
        return;
    }
    core::TModuleHandle instance = 0;
    if (!render::GetResModuleInstance(svg->SVGResModuleSymbol(), instance)) {
        FSVGImage = render::GetSVGImageByHex(svg->SVGHex(), resName);
        return;
    }
    FSVGImage = render::GetSVGImageByResName(resName, instance);
    FSVGParams = render::ParamsFromName(resName);
    // The module's small preview, shown until the first rendering arrives.
    const int at = resName.indexOf(QStringLiteral("_SVG"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    QString previewName = resName;
    previewName.replace(at, 4, QStringLiteral("_BMP"));
    QByteArray bytes;
    if (render::GetResModuleResource(svg->SVGResModuleSymbol(), previewName, bytes) == 0 || bytes.isEmpty())
        return;
    QImage preview;
    if (preview.loadFromData(bytes) && !preview.isNull())
        FMiniBMP = std::make_unique<render::TMainBitmap>(preview);
}

platform::IntfPtr<render::ISVGImage> TMainSVG::SVGImage()
{
    LoadPicture();
    return FSVGImage;
}

void TMainSVG::DiscardRasteriser()
{
    if (FRenderGeneration == 0)
        return;
    FZBitmap->NewGeneration();
    FRenderGeneration = 0;
}

void TMainSVG::StartRasteriser(double W, double H)
{
    DiscardRasteriser();
    FRenderGeneration = FZBitmap->NewGeneration();
    StartSVGRasterJob(FZBitmap, FRenderGeneration, FSVGImage, float(W), float(H));
}

void TMainSVG::RenderFinished(uint64_t Generation)
{
    if (FRenderGeneration == Generation)
        FRenderGeneration = 0;
    Repaint();
}

void TMainSVG::ScheduleHQPaint()
{
    if (RasteriserUnderWay())
        return;
    if (!FRepaintTimer)
        FRepaintTimer = NewEditorTimer(false, [this] {
            // While a rendering is under way the timer keeps running and asks again.
            if (RasteriserUnderWay())
                return;
            FRepaintTimer->Stop();
            FHQ = true;
            Repaint();
        });
    FRepaintTimer->Start(50);
    FRepaintTimerStartTime = QDateTime::currentMSecsSinceEpoch();
}

void TMainSVG::Paint(QPainter& Canvas)
{
    if (!FVisible || FWidth <= 0 || FHeight <= 0)
        return;
    const QTransform t = Canvas.combinedTransform();
    const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
    const double w = sx * FWidth, h = sy * FHeight;
    if (w <= 0 || h <= 0)
        return;
    const double f = BitmapFactor(w, h);
    bool smooth = false;
    if (FHQ) {
        if (!RasteriserUnderWay()) {
            LoadPicture();
            StartRasteriser(w * f, h * f);
        }
        FHQ = false;
        smooth = true;
    } else {
        const int held = FZBitmap->Width();
        const int wanted = SVGBitmapWidthFor(w * f);
        if (held == 0 || (held != wanted && FZBitmap->RenderedFor() != wanted)) {
            if (held == 0) {
                LoadPicture();
                if (FMiniBMP)
                    FZBitmap->SetBitmap(std::move(FMiniBMP));
            }
            ScheduleHQPaint();
        }
    }
    const QImage bitmap = FZBitmap->GetBitmap();
    if (bitmap.isNull() || bitmap.width() <= 0)
        return;
    try {
        // Whole, from the shape's origin, w device pixels wide, in its own proportions.
        const double deviceHeight = w * bitmap.height() / bitmap.width();
        const QRectF target(0, 0, FWidth, sy > 0 ? deviceHeight / sy : FHeight);
        Canvas.save();
        Canvas.setOpacity(1);
        Canvas.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        Canvas.drawImage(target, bitmap);
        Canvas.restore();
        FHQ = false;
        core::TrimWorkingSet();
    } catch (...) {
        DiscardRasteriser();
    }
}

} // namespace editor
