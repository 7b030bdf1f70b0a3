#pragma once
// The simple drawn elements: lines, polygons, Bézier curves, rectangles, rounded
// rectangles, ellipses and embedded bitmaps. Each keeps its points in logical units
// and records itself into the display list when painted.
#include "model/older/graph.h"

#include <QByteArray>

namespace model {

class TVKD2SimpleElement : public TVKD2GraphicElement
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2GraphicElement::TVKD2GraphicElement;
    const TPoints& XY() const { return FXY; }
    void SetXY(const TPoints& AXY);
    void AddXY(const TPoints& AXY) { SetXY(AXY); }

    void SetText(const QString& Value) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) override;
    void MovePosition(TPoint DXY) override;
    void Rotate(TPoint ARotatePoint, int AAngle) override;
    void ScaleSize(const TVKD2Scaler& AScaler) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;

protected:
    // X, Y pairs; an unpaired last value is ignored.
    static TPoints PointsOf(const TVariants& Values);
    TPoints FXY;
};

class TVKD2SimpleGraphElement : public TVKD2SimpleElement
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2SimpleElement::TVKD2SimpleElement;
    // The colour of the element's pen or brush (0 without one). Setting a different
    // colour gives the element its own changed copy of the attribute.
    TColor PenColor() const;
    void SetPenColor(TColor Value);
    TColor BrushColor() const;
    void SetBrushColor(TColor Value);
    void UpdateTextAndParam(TPaintParams* APaintParams) override;

protected:
    // Which attribute kinds the element takes.
    bool AcceptsAttribute(const TVKD2GraphicAttribute* AAttribute, bool APen, bool ABrush) const;
    // Reads the XY points under code 1 after the simple element declined the name.
    bool ReadPoints(const QString& ASymbol, const TVariants& Values);
};

class TVKD2PolyLine : public TVKD2SimpleGraphElement
{
    VKD2_GRAPH_CLASS(TVKD2PolyLine)
public:
    using TVKD2SimpleGraphElement::TVKD2SimpleGraphElement;
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    void Paint(TPaintParams* APaintParams) override;
};

class TVKD2Polygon : public TVKD2SimpleGraphElement
{
    VKD2_GRAPH_CLASS(TVKD2Polygon)
public:
    using TVKD2SimpleGraphElement::TVKD2SimpleGraphElement;
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    void Paint(TPaintParams* APaintParams) override;
};

class TVKD2PolyPolygon : public TVKD2SimpleGraphElement
{
    VKD2_GRAPH_CLASS(TVKD2PolyPolygon)
public:
    using TVKD2SimpleGraphElement::TVKD2SimpleGraphElement;
    const std::vector<int32_t>& PolygonsPointCount() const { return FPolygonsPointCount; }
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    std::vector<int32_t> FPolygonsPointCount;
};

class TVKD2PolyBezier : public TVKD2SimpleGraphElement
{
    VKD2_GRAPH_CLASS(TVKD2PolyBezier)
public:
    using TVKD2SimpleGraphElement::TVKD2SimpleGraphElement;
    // Bit 0 set: filled.
    uint8_t Style() const { return FStyle; }
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    uint8_t FStyle = 0;
};

// Two points are the corners of a rectangle; three or more an outline already rotated.
class TVKD2RectCustom : public TVKD2SimpleGraphElement
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2SimpleGraphElement::TVKD2SimpleGraphElement;
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    TPoints GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect) override;
    TRect GetRect(TPaintParams* APaintParams, bool AUseTransformate) override;
    void Rotate(TPoint ARotatePoint, int AAngle) override;
};

class TVKD2Rectangle : public TVKD2RectCustom
{
    VKD2_GRAPH_CLASS(TVKD2Rectangle)
public:
    using TVKD2RectCustom::TVKD2RectCustom;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    void Paint(TPaintParams* APaintParams) override;
};

class TVKD2Ellipse : public TVKD2RectCustom
{
    VKD2_GRAPH_CLASS(TVKD2Ellipse)
public:
    using TVKD2RectCustom::TVKD2RectCustom;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    void Paint(TPaintParams* APaintParams) override;
};

class TVKD2RoundRect : public TVKD2RectCustom
{
    VKD2_GRAPH_CLASS(TVKD2RoundRect)
public:
    using TVKD2RectCustom::TVKD2RectCustom;
    TPoint Radius() const { return FRadius; }
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    TPoint FRadius;
};

class TVKD2Bitmap : public TVKD2RectCustom
{
    VKD2_GRAPH_CLASS(TVKD2Bitmap)
public:
    using TVKD2RectCustom::TVKD2RectCustom;
    const QByteArray& BMP() const { return FBMP; }
    int IB() const { return FIB; }
    // Whether a BMP text was refused (odd digit count or a non-hex character); such
    // an element keeps no bitmap and draws nothing.
    bool BMPRefused() const { return FBMPRefused; }
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    void SetResInstance(uintptr_t ResInstance) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    QByteArray FBMP;
    int FIB = 0;
    uintptr_t FResInstance = 0;
    bool FBMPRefused = false;
};

// An SVG picture: from a form module's resource, from its own hexadecimal text, or
// from a resource of the module the design came from; resolved on first paint.
class TVKD2SVG : public TVKD2RectCustom
{
    VKD2_GRAPH_CLASS(TVKD2SVG)
public:
    explicit TVKD2SVG(IVKD2GraphDesign* ADesigner = nullptr);
    ~TVKD2SVG() override;
    const QByteArray& HEX() const { return FHEX; }
    QString ResName() const { return FResName; }
    QString ResModuleSymbol() const { return FResModuleSymbol; }
    // The picture, resolving it when not yet done; nil when none is found.
    ISVGImage* SVGImage();
    bool AddAttribute(TVKD2GraphicAttribute* AAttribute) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;
    void SetResInstance(uintptr_t ResInstance) override;
    void Paint(TPaintParams* APaintParams) override;

private:
    QByteArray FHEX;
    QString FResName;
    QString FResModuleSymbol;
    ISVGImage* FSVGImage = nullptr; // one reference held
    uintptr_t FResInstance = 0;
};

} // namespace model
