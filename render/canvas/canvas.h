#pragma once

// The drawing surface of the older form model: one canvas over QPainter serves the
// screen (QImage, widgets), the printer and PDF. Coordinates are logical units; a
// world transform built from scale, rotation and offset (offsets in device pixels)
// maps them to the device, with a stack of saved transforms. Pens, brushes and fonts
// come as Windows descriptions and are mapped by tables; text is drawn as positioned
// glyphs so that explicit per-character advances hold on every device. Measurement
// goes through an ITextMeasure, the installed fonts unless a test puts in another.

#include "render/canvas/gditypes.h"
#include "render/canvas/glyphcaches.h"

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QImage;
class QPainter;

namespace render {

class ITextMeasure;
class TQtTextMeasure;
struct TCanvasFont;

class TVKD2CustomCanvas
{
public:
    TVKD2CustomCanvas();
    virtual ~TVKD2CustomCanvas();
    TVKD2CustomCanvas(const TVKD2CustomCanvas&) = delete;
    TVKD2CustomCanvas& operator=(const TVKD2CustomCanvas&) = delete;

    // The device: a painter that is active on it (not owned). The painter's transform
    // at this moment counts as the device's own; the canvas's state is applied to it.
    void SetPainter(QPainter* painter);
    QPainter* Painter() const { return FPainter; }
    bool HandleAllocated() const { return FPainter != nullptr; }
    // Dots per inch of the device (96 without one).
    int LogPixelsX() const;
    int LogPixelsY() const;
    // Raster operations apply on raster devices (images, screen) only.
    bool IsRasterDevice() const;

    // Measurement (not owned); null returns to the installed fonts.
    void SetTextMeasure(ITextMeasure* measure);
    ITextMeasure& TextMeasure() const { return *FMeasure; }

    // Transform
    TXForm CalcTransform(TScaleXY scale, int32_t rotateAngle, TPointF dxy) const;
    bool SetTransform(const TXForm& wt, bool modify);
    bool SetTransform(TScaleXY scale, int32_t rotateAngle, TPointF dxy);
    TXForm GetTransform();
    static TXForm CombineTransform(const TXForm& t1, const TXForm& t2);
    void TransformStore();
    // Pops the transform last stored; without one nothing happens.
    void TransformRestore();
    TPointF LastDXYTransform() const { return FLastDXYTransform; }
    int32_t LastRotateTransform() const { return FLastRotateTransform; }
    TScaleXY LastScaleTransform() const { return FLastScaleTransform; }
    size_t StoredTransformCount() const { return FStored.size(); }

    // Device state
    void SetGraphicMode(int32_t value);
    int32_t GetGraphicMode() const { return FGMAdvenced ? GM_ADVANCED : GM_COMPATIBLE; }
    void SetTextAlign(uint32_t value) { FTextAlign = value; }
    uint32_t GetTextAlign() const { return FTextAlign; }
    void SetBrushOrg(TPoint value);
    TPoint GetBrushOrg() const { return FBrushOrg; }
    void SetBkMode(int32_t mode);
    // Moves the device origin; answers the previous one.
    TPoint SetViewPortOrg(TPoint p);
    void UseROP(int32_t rop);
    int32_t CurrentROP() const { return FROP; }
    void UseTextColor(TColorRef color);
    TColorRef TextColor() const { return FTextColor; }

    // Drawing objects
    void UseLogPen(const TLogPen& pen);
    void UseExtLogPen(const TExtLogPen& pen);
    void UseLogBrush(const TLogBrush& brush);
    void UseLogFont(const TLogFontW& font);
    const QPen& CurrentPen() const { return FPen; }
    const QBrush& CurrentBrush() const { return FBrush; }
    const TLogFontW& CurrentLogFont() const { return FLogFont; }

    // Shapes (between BeginPath and EndPath they add to the path instead)
    void Ellipse(std::span<const TPoint> points);
    void Rectangle(std::span<const TPoint> points);
    void Rectangle(const TRect& rect);
    void RoundRect(std::span<const TPoint> points, TPoint corner);
    void Polygon(std::span<const TPoint> points);
    void Polyline(std::span<const TPoint> points);
    void PolyBezier(std::span<const TPoint> points);
    void PolyPolygon(std::span<const int32_t> counts, std::span<const TPoint> points);
    void PolyBezierFill(std::span<const TPoint> points);
    // Draws the image scaled into the rectangle.
    void StretchDraw(const TRect& rect, const QImage& image);
    // Draws the image at its own pixel size, one image pixel per device pixel.
    void DrawImageAt(TPoint p, const QImage& image);

    // Paths and regions (regions are in device units)
    void BeginPath();
    void EndPath();
    void FillPath();
    QRegion PathToRegion();
    QRegion CreatePolygonRgn(std::span<const TPoint> points) const;
    QRegion CreateRectRgn(const TRect& rect) const;
    // Null removes the clip.
    int32_t SelectClipRgn(const QRegion* region);
    const QRegion* GetClipRgn() const { return nullptr; }

    // Logical to device units under the current transform and device origin
    void LPToDP(std::span<TPoint> points) const;
    TPoint LPToDP(TPoint p) const;
    TRect LPToDP(const TRect& rect) const;

    // Text
    void TextOut(int32_t x, int32_t y, const QString& text);
    // Each pitch entry is the advance after the character at its position.
    void TextOut(int32_t x, int32_t y, const QString& text, std::span<const int32_t> tabPitch);
    // Answers the height of the text; with DT_CALCRECT only measures into rect.
    int32_t DrawText(const QString& text, TRect& rect, uint32_t format);
    TSize TextExtent(const QString& text);
    TSize TextExtent(const QString& text, std::span<const int32_t> tabPitch);
    int32_t TextWidth(const QString& text) { return TextExtent(text).cx; }
    int32_t TextHeight(const QString& text) { return TextExtent(text).cy; }
    TTextMetric GetTextMetrics();
    bool GetOutlineTextMetrics(TOutlineTextMetric& metrics);

    // Glyph metrics
    TVKD2ABCS GetCharABC(char16_t firstChar, char16_t lastChar);
    std::vector<int32_t> GetCharWidth(char16_t firstChar, char16_t lastChar);
    // The same, appended to `into`.
    void GetCharABC(char16_t firstChar, char16_t lastChar, TVKD2ABCS& into);
    void GetCharWidth(char16_t firstChar, char16_t lastChar, std::vector<int32_t>& into);
    TABC GetABC(char16_t ch, const QString& analyzeText);
    int32_t GetFontWidth(char16_t ch, const QString& analyzeText)
    {
        TFontsWidths& widths = FontsWidths();
        widths.Analyze(analyzeText);
        return widths.GetFontWidth(ch);
    }
    // GetFontWidth of each character of the text (the whole text analysed), as far as
    // `widths` reaches.
    void GetFontWidths(const QString& text, std::span<int32_t> widths);
    void ClearFontsInfo();
    // Widens (or narrows) the advances so that the text of measured width wt fills w:
    // at separators only when justify is set, else spread over the gaps.
    bool CalcAddPitch(const QString& text, int32_t wt, int32_t w, std::span<int32_t> pitch, bool justify);
    bool CalcAddPitch(const QString& text, int32_t w, std::span<int32_t> pitch, bool justify);

    virtual void StoreStates() { }
    virtual void RestoreStates() { }

private:
    struct TStoredTransform
    {
        TXForm WT;
        TPointF DXY;
        int32_t RotateAngle = 0;
        TScaleXY Scale;
    };

    QTransform LogicalToDevice() const;
    void ApplyTransform();
    void ApplyAll();
    void DrawShape(const QPainterPath& path, bool fill);
    void DrawGlyphs(double x, double y, const QString& text, std::span<const int32_t> advances);
    void UpdateRasterOp();
    // Text leaves its colour as the painter's pen; shapes put the canvas pen back.
    void ShapePen();

    QPainter* FPainter = nullptr;
    QTransform FDeviceBase;
    std::unique_ptr<TQtTextMeasure> FOwnMeasure;
    ITextMeasure* FMeasure = nullptr;
    std::unique_ptr<TABCs> FABCS;
    TPoint FBrushOrg;
    std::unique_ptr<TFontsWidths> FFontsWidths;
    // The width cache, created on first use.
    TFontsWidths& FontsWidths()
    {
        if (!FFontsWidths)
            FFontsWidths = std::make_unique<TFontsWidths>(this);
        return *FFontsWidths;
    }
    bool FGMAdvenced = false;
    TPointF FLastDXYTransform;
    int32_t FLastRotateTransform = 0;
    TScaleXY FLastScaleTransform;
    std::vector<TStoredTransform> FStored;
    TXForm FWT;
    TPoint FViewportOrg;
    uint32_t FTextAlign = 0;
    int32_t FROP = R2_COPYPEN;
    int32_t FBkMode = OPAQUE;
    TColorRef FTextColor = 0;
    QPen FPen;
    bool FPenIsText = false;
    TColorRef FPainterTextColor = 0;
    QBrush FBrush;
    TLogFontW FLogFont;
    std::shared_ptr<const TCanvasFont> FFont;
    // The fonts this canvas resolved, by description (created on first use).
    struct TFontMemory;
    std::unique_ptr<TFontMemory> FFontMemory;
    std::shared_ptr<const TCanvasFont> Resolved(const TLogFontW& font);
    std::optional<QPainterPath> FPath;
    bool FPathOpen = false;
};

} // namespace render
