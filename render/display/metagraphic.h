#pragma once

// The recorded drawing of one page of the older form model. A page paints itself
// once into the list (text fitting, font choice and picture lookup happen then);
// the list is replayed, as often as needed, onto the screen, printer or PDF canvas
// under the painter's scale, rotation and offset, for any set of visible layers and
// any partial repaint. Nothing throws out of recording or replay: a record that
// cannot be drawn is skipped and reported once.

#include "render/canvas/gditypes.h"
#include "render/pictures/svgimage.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <map>
#include <span>
#include <vector>

class QRegion;

namespace render {

class TVKD2CustomCanvas;
class TVKD2MetaGraphic;

class TMetaRecord
{
public:
    virtual ~TMetaRecord() = default;
    virtual void Paint(TVKD2MetaGraphic& graphic);

    int32_t FRefCount = 0; // further places in the list holding this record
    bool FPainted = false; // drawn already in the current replay
    bool FFailed = false; // raised once; skipped from then on
};

// Records that change a drawing attribute; they replay on hidden layers too.
class TMetaRecordAttribute : public TMetaRecord
{ };

class TMetaSetTransform final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPointF FDXY;
    bool FModify = false;
    int32_t FRotateAngle = 0;
    TScaleXY FScale;
};

class TMetaCombineTransform final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPoint FDXY;
    int32_t FRotateAngle = 0;
    TScaleXY FScale;
};

class TMetaStoreTransform final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
};

class TMetaRestoreTransform final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
};

class TMetaDrawText final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    uint32_t FFormat = 0;
    TRect FRect;
    QString FText;
};

// Shapes keep their points; the kind says which canvas operation draws them.
class TMetaPolygon final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPoints FPoints;
};

class TMetaPolyPolygon final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPoints FPoints;
    std::vector<int32_t> FPolygonPointsCount;
};

class TMetaPolyLine final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPoints FPoints;
};

class TMetaPolyBezier final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPoints FPoints;
    uint8_t FStyle = 0; // bit 0: filled
};

class TMetaEllipse final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPoints FPoints;
};

class TMetaRectangle final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPoints FPoints;
};

class TMetaRoundRect final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPoints FPoints;
    TPoint FRadius;
};

class TMetaTextOut final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    std::vector<int32_t> FTabPitch;
    QString FText;
    int32_t FX = 0;
    int32_t FY = 0;
};

class TMetaTextColor final : public TMetaRecordAttribute
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TColorRef FColor = 0;
};

class TMetaTextAlign final : public TMetaRecordAttribute
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    uint32_t FAlign = 0;
};

class TMetaUseBrush final : public TMetaRecordAttribute
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TLogBrush RBrush;
};

class TMetaUseFont final : public TMetaRecordAttribute
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TLogFontW RFont;
};

class TMetaUsePen final : public TMetaRecordAttribute
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TLogPen RPen;
};

class TMetaUseROP final : public TMetaRecordAttribute
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    int32_t RROP = 0;
};

class TMetaUseExtPen final : public TMetaRecordAttribute
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TExtLogPen RPen;
};

class TMetaUseLayer final : public TMetaRecordAttribute
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    bool FChangeNullPaint = false;
    QString FSymbol;
};

class TMetaStrechDraw final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    QByteArray FBMP; // the bitmap file's bytes, shared with the element
    TPoints FPoints;
    QImage FRysunek; // decoded on first replay
    bool FDecodeFailed = false;
};

class TMetaStrechSVG final : public TMetaRecord
{
public:
    void Paint(TVKD2MetaGraphic& g) override;
    TPoints FPoints;
    platform::IntfPtr<ISVGImage> FSVGImage;
};

class TVKD2MetaGraphic
{
public:
    TVKD2MetaGraphic();
    ~TVKD2MetaGraphic();
    TVKD2MetaGraphic(const TVKD2MetaGraphic&) = delete;
    TVKD2MetaGraphic& operator=(const TVKD2MetaGraphic&) = delete;

    // Recording offset added to every recorded coordinate (the repeat element).
    void IncXY(TPoint d);
    void DecXY(TPoint d);

    // Shapes: return the record's index.
    int Polygon(std::span<const TPoint> points);
    int PolyLine(std::span<const TPoint> points);
    int Ellipse(std::span<const TPoint> points);
    int Rectangle(std::span<const TPoint> points);
    int PolyBezier(std::span<const TPoint> points, uint8_t style);
    int RoundRect(std::span<const TPoint> points, TPoint radius);
    int PolyPolygon(std::span<const int32_t> counts, std::span<const TPoint> points);
    // Not recorded when a pitch entry before the last is 0. The text is taken over.
    void TextOut(int32_t x, int32_t y, std::span<const int32_t> tabPitch, QString text);
    void DrawText(const QString& text, const TRect& rect, uint32_t format);
    void StrechDraw(std::span<const TPoint> points, const QByteArray& bitmap);
    // The same picture at the same points is one record listed again.
    void StretchSVG(std::span<const TPoint> points, const platform::IntfPtr<ISVGImage>& image);
    void SetTransform(TScaleXY scale, int32_t rotateAngle, TPointF dxy, bool modify);
    void CombineTransform(TScaleXY scale, int32_t rotateAngle, TPoint dxy);
    void StoreTransform();
    void RestoreTransform();

    // Attributes are recorded only when they differ from the one recorded last.
    void UseBrush(const TLogBrush& brush);
    void UsePen(const TLogPen& pen);
    void UseExtPen(const TExtLogPen& pen);
    void UseFont(const TLogFontW& font);
    void SetTextColor(TColorRef color);
    void SetTextAlign(uint32_t align);
    void UseROP(int32_t rop);
    void UseLayer(const QString& symbol);

    void ClearLayers();
    void AddActiveLayer(const QString& layerSymbol);
    bool IsLayerActive(const QString& layerSymbol) const;
    // One symbol per line.
    QString ActiveLayersText() const;

    // Replays from Position onward; paint is a device region or null for all.
    void Play(const QRegion* paint);
    void Clear();

    int Count() const { return int(MetaRecords.size()); }
    TMetaRecord* Records(int index) const { return MetaRecords[size_t(index)]; }

    TVKD2CustomCanvas* Canvas() const { return FCanvas; }
    void SetCanvas(TVKD2CustomCanvas* canvas) { FCanvas = canvas; }
    bool ToPrinter() const { return FToPrinter; }
    void SetToPrinter(bool value) { FToPrinter = value; }
    // The recording is made for PDF output.
    bool ToPrinterPDF() const { return FToPrinterPDF; }
    void SetToPrinterPDF(bool value) { FToPrinterPDF = value; }
    TPoint DXY() const { return FDXY; }
    void SetDXY(TPoint value) { FDXY = value; }
    int32_t FontScalePercent() const { return FFontScale; }
    void SetFontScalePercent(int32_t value) { FFontScale = value; }
    bool BlackFonts() const { return FBlackFonts; }
    void SetBlackFonts(bool value) { FBlackFonts = value; }
    int Position() const { return FPosition; }
    void SetPosition(int value) { FPosition = value; }
    bool NullPaint() const { return FNullPaint; }

    // Replay state the records use.
    struct TLastTransform
    {
        TPointF DXY;
        int32_t RotateAngle = 0;
        TScaleXY Scale;
    };
    TLastTransform oldTransform;
    // False when the rectangle (logical units) is outside the paint region after
    // widening by margin device units.
    bool InPaintRegion(const TRect& rect, int margin) const;
    bool InPaintRegion(std::span<const TPoint> points) const;
    bool HasPaintRegion() const { return RGPaint != nullptr; }

private:
    friend class TMetaUseLayer;
    int Append(TMetaRecord* record);
    void PaintRecord(TMetaRecord* record);
    TPoints Offset(std::span<const TPoint> points) const;
    void ResetRemembered();
    void RebuildAttributes();

    QStringList FActiveLayers; // sorted, no duplicates
    TVKD2CustomCanvas* FCanvas = nullptr;
    TPoint FDXY;
    bool FNullPaint = false;
    int FPosition = 0;
    TLogBrush oldBrush;
    TColorRef oldColor = 0;
    TExtLogPen oldExtPen;
    TLogFontW oldFont;
    QString oldLeyerSymbol;
    TLogPen oldPen;
    int32_t oldROP = 0;
    uint32_t oldTextAlign = 0;
    bool FToPrinter = false;
    bool FToPrinterPDF = false;
    std::map<QString, TMetaStrechSVG*> FSVGList;
    int32_t FFontScale = 0;
    bool FBlackFonts = false;
    std::vector<TMetaRecord*> MetaRecords;
    const QRegion* RGPaint = nullptr;
    // Text and font records of earlier recordings, reused by the next ones: a page
    // records a text output for every line and every cell, and a font for most.
    static constexpr size_t kSpareRecords = 65536;
    std::vector<TMetaTextOut*> FSpareTexts;
    std::vector<TMetaUseFont*> FSpareFonts;
    // A spare record, or a new one.
    template <class T>
    static T* Reused(std::vector<T*>& spare);
};

} // namespace render
