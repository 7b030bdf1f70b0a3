#pragma once

// The light-weight shapes a page drawer paints from its own list: lines, rectangles,
// polygons, ellipses, rounded rectangles and texts. A shape is reference-counted, has
// no window and no events; its drawer (or another shape) is its parent, and the
// drawer's coordinate space is the shape's "absolute" space: the drawer's own item
// transform is applied by the painter.

#include "core/base/interfacedobject.h"
#include "editor/classes/svgraster.h"
#include "editor/controls/timersource.h"
#include "interfaces/vkd5intf.h"
#include "model/newer/graphics.h"
#include "platform/runtime/interface.h"
#include "render/pictures/svgimage.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsObject>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace render {
class ISVGImage;
class ITextMeasure;
} // namespace render

namespace editor {

using TAlphaColor = uint32_t;
class TMainShape;

// The measuring the text shapes use; none installed: the installed fonts.
struct ShapeTextMeasureService
{
    using ServiceType = render::ITextMeasure*;
};

enum class TBrushKind : uint8_t { None, Solid };
enum class TStrokeCap : uint8_t { Flat, Round };
enum class TStrokeJoin : uint8_t { Miter, Round, Bevel };
enum class TStrokeDash : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };

// What a shape is painted in: the areas that need painting (drawer coordinates) and
// the way to ask for more.
class IShapeScene
{
public:
    virtual ~IShapeScene() = default;
    virtual const std::vector<QRectF>& UpdateRects() const = 0;
    virtual void InvalidateRect(const QRectF& R) = 0;
};

// Told when a shape it watches goes.
class IShapeFreeNotification
{
public:
    virtual ~IShapeFreeNotification() = default;
    virtual void ShapeFreed(TMainShape* Shape) = 0;
};

// What shapes and figure drawers share, so that both stand in a drawer's lists.
class IElementGraficzny
{
public:
    virtual ~IElementGraficzny() = default;
    virtual int32_t GetID() const = 0;
    virtual QString GetText() const = 0;
    virtual bool GetVisible() const = 0;
    virtual void SetColor(TAlphaColor Color) = 0;
    virtual void SetFontFamily(const QString& Family) = 0;
    virtual void SetFontStyle(uint8_t Style) = 0;
    virtual interfaces::IVKD5ElementGraficzny* GraphicSource() const = 0;
    virtual QString LayerSymbol() const = 0;
    virtual void RecalcAbsolute() = 0;
    virtual void RecalcUpdateRect() = 0;
    virtual void SetActiveLayers(const QStringList* Layers) = 0;
    virtual void SetNewScene(IShapeScene* Scene) = 0;
    virtual void SetText(const QString& Value) = 0;
    virtual void SetVisible(bool Value) = 0;
};

// The parent of a shape: another shape or a control (a drawer item).
class TMainParent
{
public:
    explicit TMainParent(TMainShape* Shape) : FShape(Shape) { }
    explicit TMainParent(QGraphicsObject* Control) : FControl(Control) { }

    TMainShape* Shape() const { return FShape; }
    QGraphicsObject* Control() const { return FControl; }
    // A control's own space is the absolute one of its shapes.
    QTransform AbsoluteMatrix() const;
    QTransform GetChildrenMatrix() const;
    double AbsoluteOpacity() const;
    bool ClipChildren() const;
    bool InPaintTo() const { return false; }
    bool Locked() const { return false; }
    double Height() const;
    double Width() const;
    bool Visible() const;
    IShapeScene* Scene() const;
    bool RecalcUpdateRectFlag() const;
    void SetRecalcUpdateRectFlag(bool Value);

private:
    TMainShape* FShape = nullptr;
    QPointer<QGraphicsObject> FControl;
};

// The rarely used data of a shape: its own ID, text and layer filters.
class TMainShapeKontener
{
public:
    // A copy of List, or emptied for none (the list stays).
    void SetHideFilter(const QStringList* List);
    void SetVisibleFilter(const QStringList* List);
    const QStringList* HideFilter() const { return FHideFilter.get(); }
    const QStringList* VisibleFilter() const { return FVisibleFilter.get(); }

    std::unique_ptr<QStringList> FHideFilter;
    QString FText;
    std::unique_ptr<QStringList> FVisibleFilter;
    int32_t ID = 0;
};

class TStroke
{
public:
    TStrokeCap Cap = TStrokeCap::Flat;
    TAlphaColor Color = 0xFF000000;
    TStrokeDash Dash = TStrokeDash::Solid;
    TStrokeJoin Join = TStrokeJoin::Miter;
    TBrushKind Kind = TBrushKind::Solid;
    double Thickness = 1;
    QPen Pen(double Opacity = 1) const;
};

class TFill
{
public:
    TAlphaColor Color = 0xFF000000;
    TBrushKind Kind = TBrushKind::Solid;
    QBrush Brush(double Opacity = 1) const;
};

class TFont_
{
public:
    QString Family = QStringLiteral("Arial");
    double Size = 10;
    uint8_t Style = 0; // bit n: model::TVKD5FontStyle n
};

QColor AlphaColorToQColor(TAlphaColor Color, double Opacity = 1);

// Whether a text is a switch's mark code ("!!x", "!!-", "!!/", "!!\\").
bool IsMarkCode(const QString& Text);
// Draws the mark of a code inside Box: no font maps the codes, so a text shape showing
// one draws the stroke or cross itself.
void PaintMarkCode(QPainter& Canvas, const QRectF& Box, const QString& Code, TAlphaColor Color);

class TMainShape : public core::TTarn2LibInterfacedObject, public IElementGraficzny
{
public:
    TMainShape();
    ~TMainShape() override;

    // --- IElementGraficzny
    int32_t GetID() const override;
    QString GetText() const override;
    bool GetVisible() const override { return FVisible; }
    void SetColor(TAlphaColor Color) override;
    void SetFontFamily(const QString& Family) override;
    void SetFontStyle(uint8_t Style) override;
    // A shape answers through its source field only.
    interfaces::IVKD5ElementGraficzny* GraphicSource() const override { return nullptr; }
    QString LayerSymbol() const override;
    void RecalcAbsolute() override;
    void RecalcUpdateRect() override;
    void SetActiveLayers(const QStringList* Layers) override;
    void SetNewScene(IShapeScene* Scene) override { FScene = Scene; }
    void SetText(const QString& Value) override;
    void SetVisible(bool Value) override;

    void AddFreeNotify(IShapeFreeNotification* Client);
    void RemoveFreeNotify(IShapeFreeNotification* Client);

    interfaces::IVKD5ElementGraficzny* Source() const { return FGraphicSource.Get(); }
    void SetGraphicSource(interfaces::IVKD5ElementGraficzny* Value) { FGraphicSource = Value; }
    void SetID(int32_t Value);
    void SetHideFilter(const QStringList* List);
    void SetVisibleFilter(const QStringList* List);
    // The container's lists when set, else the source element's, else none.
    QStringList HideFilterList(bool& Has) const;
    QStringList VisibleFilterList(bool& Has) const;
    TMainShapeKontener* Kontener() const { return FKontener.get(); }

    TMainParent* Parent() const { return FParent.get(); }
    void SetParent(TMainShape* Value);
    void SetParent(QGraphicsObject* Value);
    IShapeScene* Scene() const { return FScene; }

    double Width() const { return FWidth; }
    double Height() const { return FHeight; }
    QPointF Position() const { return FPosition; }
    QPointF Scale() const { return FScale; }
    void SetWidth(double Value);
    void SetHeight(double Value);
    void SetPosition(QPointF Value);
    void SetSize(double W, double H)
    {
        SetWidth(W);
        SetHeight(H);
    }

    bool HasStroke() const { return bool(FStroke); }
    bool HasFill() const { return bool(FFill); }
    bool HasFont() const { return bool(FFont); }
    TStroke& Stroke();
    TFill& Fill();
    TFont_& Font();
    const TStroke* StrokeIfAny() const { return FStroke.get(); }
    const TFill* FillIfAny() const { return FFill.get(); }
    const TFont_* FontIfAny() const { return FFont.get(); }

    virtual QString Text() const { return FKontener ? FKontener->FText : QString(); }
    virtual double RotationAngle() const { return 0; }
    virtual QPointF RotationCenter() const { return {}; }
    virtual void SetRotationAngle(double) { }
    virtual void SetRotationCenter(QPointF) { }

    QTransform LocalMatrix() const;
    virtual QTransform AbsoluteMatrix() const;
    QTransform InvAbsoluteMatrix() const;
    QTransform GetChildrenMatrix() const { return {}; }
    // The shape's rectangle in its parent (the bounds of its corners when rotated).
    QRectF GetRect() const;
    virtual QRectF AbsoluteRect() const;
    virtual QRectF UpdateRect() const;
    virtual bool ParentedVisible() const;
    QRectF LocalRect() const { return {0, 0, FWidth, FHeight}; }
    QRectF StrokeInsetRect() const;
    QPointF LocalToAbsolute(QPointF P) const { return AbsoluteMatrix().map(P); }
    QPointF AbsoluteToLocal(QPointF P) const { return InvAbsoluteMatrix().map(P); }
    QPointF LocalToAbsoluteVector(QPointF V) const;

    virtual void MatrixChanged();
    // Flattening a one-shape figure: the size and the geometry scale by (SX, SY).
    virtual void ScaleSize(double SY, double SX);
    virtual void UpdateVisibility();
    void Repaint();

    // Puts the shape's brush, pen and font onto the painter.
    virtual void Painting(QPainter& Canvas);
    virtual void Paint(QPainter& Canvas) = 0;
    // A short name of the class (tests and logs).
    virtual const char* KindName() const = 0;

    // True when one of the scene's areas meets R (drawer coordinates); no scene: true.
    bool MeetsUpdateRects(const QRectF& R) const;
    double ParentOpacity() const { return FParent ? FParent->AbsoluteOpacity() : 1.0; }

protected:
    mutable QTransform FAbsoluteMatrix;
    mutable QTransform FInvAbsoluteMatrix;
    mutable QTransform FLocalMatrix;
    std::unique_ptr<TFill> FFill;
    std::unique_ptr<TFont_> FFont;
    platform::IntfPtr<interfaces::IVKD5ElementGraficzny> FGraphicSource;
    double FHeight = 0;
    std::unique_ptr<TMainShapeKontener> FKontener;
    mutable bool FMatrixChanged = true;
    bool FNoLayers = false;
    std::vector<IShapeFreeNotification*> FNotifyList;
    std::unique_ptr<TMainParent> FParent;
    QPointF FPosition;
    mutable bool FRecalcAbsolute = true;
    mutable bool FRecalcUpdateRect = true;
    QPointF FScale{1, 1};
    IShapeScene* FScene = nullptr;
    std::unique_ptr<TStroke> FStroke;
    mutable QRectF FUpdateRect;
    bool FVisible = true;
    double FWidth = 0;

    TMainShapeKontener& EnsureKontener();
};

using TMainShapePtr = platform::IntfPtr<TMainShape>;

// Segments (pairs of points) or, with PolyLine, one open line through all points.
class TLines : public TMainShape
{
public:
    bool PolyLine = false;
    void AddLine(QPointF P1, QPointF P2);
    void UpdatePoints();
    void ScaleSize(double SY, double SX) override;
    void Paint(QPainter& Canvas) override;
    const char* KindName() const override { return "Lines"; }
    const std::vector<QPointF>& Points() const { return FXY; }
    QPointF PMin, PMax;

private:
    std::vector<QPointF> FXY;
};

class TRectangles : public TMainShape
{
public:
    TRectangles();
    void AddRect(QRectF R);
    void UpdatePoints();
    void ScaleSize(double SY, double SX) override;
    void Paint(QPainter& Canvas) override;
    const char* KindName() const override { return "Rectangles"; }
    const std::vector<QRectF>& Rects() const { return FRects; }
    QPointF PMin, PMax;

private:
    std::vector<QRectF> FRects;
};

class TPolygons : public TMainShape
{
public:
    void AddPolygons(const std::vector<QPointF>& Points, const std::vector<int32_t>& Counts);
    void UpdatePoints();
    void ScaleSize(double SY, double SX) override;
    void Paint(QPainter& Canvas) override;
    const char* KindName() const override { return "Polygons"; }
    const std::vector<QPointF>& Points() const { return FXY; }
    const std::vector<int32_t>& Counts() const { return FElementsCount; }
    QPointF PMin, PMax;

private:
    std::vector<int32_t> FElementsCount;
    std::vector<QPointF> FXY;
};

class TMainEllipse : public TMainShape
{
public:
    void Paint(QPainter& Canvas) override;
    const char* KindName() const override { return "Ellipse"; }
};

class TMainRoundRectangle : public TMainShape
{
public:
    QPointF Radius() const { return FRadius; }
    void SetRadius(QPointF Value);
    void MatrixChanged() override;
    void Paint(QPainter& Canvas) override;
    const char* KindName() const override { return "RoundRectangle"; }

private:
    QPointF FRadius;
    std::optional<QPainterPath> FPath;
};

// What the text editors ask of a text shape.
class ITextShape
{
public:
    virtual ~ITextShape() = default;
    virtual int32_t GetCharByPoint(QPointF P) = 0;
    virtual QRectF GetCharRect(int32_t Line, int32_t Char) = 0;
    virtual bool Multiline() const = 0;
    virtual void Select(int32_t Start, int32_t Len) = 0;
    virtual int32_t SelectLen() const = 0;
    virtual int32_t SelectStart() const = 0;
    virtual model::TVKD5LabelAlign TextAlign() const = 0;
    virtual bool FitText(int32_t& CaretLine, int32_t& CaretColumn, bool Grew, bool Typing) = 0;
    virtual QString GetTextShapeText() const = 0;
    virtual void SetTextShapeText(const QString& Value) = 0;
};

// One string a text shape painted: where (in the painter's world coordinates), in what
// colour, em and style.
struct TTextDrawn
{
    QString Text;
    QRectF Rect;
    TAlphaColor Color = 0;
    double Em = 0;
    uint8_t Style = 0;
};

// Measured text of a shape's font: widths and heights in drawer units.
class TShapeTextMetrics
{
public:
    TShapeTextMetrics(const TFont_& Font);
    double Width(QStringView Text) const;
    double Height() const { return FHeight; }
    double Ascent() const { return FAscent; }
    const TFont_& Font() const { return FFont; }
    // What the recorders of the text shapes note of one drawn string.
    TTextDrawn Drawn(const QPainter& Canvas, const QString& Text, QPointF TopLeft, TAlphaColor Color) const;
    // Draws the text with its top-left at P, character by character at the measured
    // advances (so drawing and measuring agree).
    void Draw(QPainter& Canvas, QPointF TopLeft, QStringView Text, TAlphaColor Color, double Opacity) const;

private:
    render::ITextMeasure* FMeasure;
    double FHeight = 0;
    double FAscent = 0;
    QFont FQFont;
    const TFont_& FFont;
};

class TMainText : public TMainShape, public ITextShape
{
public:
    TMainText();
    QString Text() const override { return FText; }
    void SetText(const QString& Value) override;
    double RotationAngle() const override { return FRotationAngle; }
    QPointF RotationCenter() const override { return FRotationCenter; }
    void SetRotationAngle(double Value) override;
    void SetRotationCenter(QPointF Value) override;
    bool Stretch = false;
    void Paint(QPainter& Canvas) override;
    const char* KindName() const override { return "Text"; }

    // --- ITextShape
    int32_t GetCharByPoint(QPointF) override { return 0; }
    QRectF GetCharRect(int32_t, int32_t) override { return {}; }
    bool Multiline() const override { return false; }
    void Select(int32_t, int32_t) override { }
    int32_t SelectLen() const override { return 0; }
    int32_t SelectStart() const override { return 0; }
    model::TVKD5LabelAlign TextAlign() const override { return model::la_Left; }
    bool FitText(int32_t&, int32_t&, bool, bool) override { return false; }
    QString GetTextShapeText() const override { return Text(); }
    void SetTextShapeText(const QString& Value) override { SetText(Value); }

    using TDrawn = TTextDrawn;
    // The strings painted while set (tests, the paint benchmark).
    std::vector<TDrawn>* Recorder = nullptr;

protected:
    void DrawString(QPainter& Canvas, const TShapeTextMetrics& M, QPointF TopLeft, const QString& S, TAlphaColor Color);
    double FRotationAngle = 0;
    QPointF FRotationCenter;
    QString FText;
};

// One character per cell.
class TCellLabel : public TMainText
{
public:
    model::TVKD5LabelAlign Align() const { return FAlign; }
    void SetAlign(model::TVKD5LabelAlign Value);
    const std::vector<QPointF>& CellPositions() const { return FCellPoints; }
    void SetCellPositions(std::vector<QPointF> Value);
    QPointF CellSize() const { return FCellSize; }
    void SetCellSize(QPointF Value);
    void ScaleSize(double SY, double SX) override;
    void Paint(QPainter& Canvas) override;
    const char* KindName() const override { return "CellLabel"; }

    int32_t GetCharByPoint(QPointF P) override;
    QRectF GetCharRect(int32_t Line, int32_t Char) override;
    void Select(int32_t Start, int32_t Len) override;
    int32_t SelectLen() const override { return FSelectLen; }
    int32_t SelectStart() const override { return FSelectStart; }
    model::TVKD5LabelAlign TextAlign() const override { return FAlign; }

private:
    void PaintCells(QPainter& Canvas);
    model::TVKD5LabelAlign FAlign = model::la_Left;
    bool FCalcCharRect = false;
    std::vector<QPointF> FCellPoints;
    QPointF FCellSize;
    int32_t FCharByPoint = 0;
    QRectF FCharRect;
    bool FFindCharByPoint = false;
    QPointF FFindPoint;
    int32_t FSelectLen = 0;
    int32_t FSelectStart = 0;
};

// Lines of text with decimal alignment, a floating margin and compression.
class TMemoLabel : public TMainShape, public ITextShape
{
public:
    TMemoLabel();
    QString Text() const override { return FText; }
    void SetText(const QString& Value) override;
    double RotationAngle() const override { return FRotationAngle; }
    QPointF RotationCenter() const override { return FRotationCenter; }
    void SetRotationAngle(double Value) override;
    void SetRotationCenter(QPointF Value) override;

    model::TVKD5LabelAlign Align() const { return FAlign; }
    void SetAlign(model::TVKD5LabelAlign Value);
    QChar DecimalChar() const { return FDecimalChar; }
    void SetDecimalChar(QChar Value);
    QChar ThousandChar() const { return FThousandChar; }
    void SetThousandChar(QChar Value);
    double DefFontHeight = 0;
    int32_t DefLinesCount = 0;
    bool MarginFloat = false;
    double MarginSize = 0;
    int32_t MaxChars = 0;
    int32_t DecPos() const { return FDecPos; }
    const QStringList& Lines() const { return FLines; }
    // The font size the text is painted with.
    double FontSize() const;

    void ScaleSize(double SY, double SX) override;
    void Paint(QPainter& Canvas) override;
    const char* KindName() const override { return "MemoLabel"; }

    int32_t GetCharByPoint(QPointF P) override;
    QRectF GetCharRect(int32_t Line, int32_t Char) override;
    bool Multiline() const override { return DefLinesCount > 1 || FLines.size() > 1; }
    void Select(int32_t Start, int32_t Len) override;
    int32_t SelectLen() const override { return FSelectLen; }
    int32_t SelectStart() const override { return FSelectStart; }
    model::TVKD5LabelAlign TextAlign() const override { return FAlign; }
    bool FitText(int32_t& CaretLine, int32_t& CaretColumn, bool Grew, bool Typing) override;
    QString GetTextShapeText() const override { return Text(); }
    void SetTextShapeText(const QString& Value) override { SetText(Value); }

    // What the last layout found (tests): the scales, the margin, the available width
    // and each line's rectangle in shape units (before the scales).
    struct TLayout
    {
        double SX = 1, SY = 1, M = 0, A = 0, L = 0;
        std::vector<QRectF> LineRects;
    };
    TLayout LastLayout;
    std::vector<TMainText::TDrawn>* Recorder = nullptr;

private:
    void FindDecimalPos();
    void PaintMemo(QPainter* Canvas);
    int32_t BisectChar(const TShapeTextMetrics& M, const QString& Line, double X, double Pad) const;

    model::TVKD5LabelAlign FAlign = model::la_Left;
    bool FCalcCharRect = false;
    int32_t FCharByPoint = 0;
    QRectF FCharRect;
    QChar FDecimalChar;
    int32_t FDecPos = 0;
    bool FFindCharByPoint = false;
    QPointF FFindPoint;
    QStringList FLines;
    double FRotationAngle = 0;
    QPointF FRotationCenter;
    int32_t FSelectLen = 0;
    int32_t FSelectLine = 0;
    int32_t FSelectStart = 0;
    QString FText;
    QChar FThousandChar;
};

// An SVG picture of the definition, rasterised off the main thread at the size it is
// shown (at most 4000 x 4000 device pixels); until the rendering arrives the bitmap
// held (or the module's preview) is drawn stretched without smoothing.
class TMainSVG : public TMainShape
{
public:
    using TZBitmap = TSVGZBitmap;
    // Bitmaps larger than this many device pixels either way are rendered at half
    // the size, halved again until they fit.
    static constexpr double MaxBitmapSide = 4000;

    TMainSVG();
    ~TMainSVG() override;

    QString LayerSymbolOverride;
    bool HasLayerOverride = false;
    QString LayerSymbol() const override;
    void Paint(QPainter& Canvas) override;
    const char* KindName() const override { return "SVG"; }
    interfaces::IVKD5ElementGraficzny* GraphicSource() const override { return FGraphicSource.Get(); }
    render::TSVGComponentParams SVGParams() const { return FSVGParams; }

    // The picture, loaded from the definition element on first use (a module's
    // resource when its module is loaded, else the hex text).
    platform::IntfPtr<render::ISVGImage> SVGImage();
    void SetSVGImage(platform::IntfPtr<render::ISVGImage> Value) { FSVGImage = std::move(Value); }
    const TZBitmap& ZBitmap() const { return *FZBitmap; }
    // The factor (1, 1/2, 1/4, ...) that brings W x H device pixels within the bound.
    static double BitmapFactor(double W, double H);

    // Starts rendering at W x H pixels; a rendering under way is abandoned first.
    void StartRasteriser(double W, double H);
    bool RasteriserUnderWay() const { return FRenderGeneration != 0; }
    // A job of Generation handed its bitmap over (main thread, from the job's notice).
    void RenderFinished(uint64_t Generation);

private:
    void LoadPicture();
    void ScheduleHQPaint();
    void DiscardRasteriser();

    std::shared_ptr<TZBitmap> FZBitmap;
    std::unique_ptr<render::TMainBitmap> FMiniBMP;
    platform::IntfPtr<render::ISVGImage> FSVGImage;
    bool FPictureLoaded = false;
    uint64_t FRenderGeneration = 0; // the job whose result is awaited; 0: none
    std::unique_ptr<TEditorTimer> FRepaintTimer;
    qint64 FRepaintTimerStartTime = 0;
    bool FHQ = false;
    render::TSVGComponentParams FSVGParams = 0;
};

} // namespace editor
