/*
 * Models the contents of a drawing in memory as a tree of drawable elements, with font, pen and
 * brush objects that elements refer to through interface pointers. TVKD5ElementGraficzny holds
 * what the elements have in common, and the concrete classes add their own fields and override
 * AddElement, Assign or GetRect where they need more. Composites also carry a child list, so
 * figures and page drawings can nest further elements. NewInstance supplies an empty object of the
 * same class, which Assign can then fill from a source element.
 */
#pragma once

// Graphic elements of the newer model and their attributes (font, pen, brush).
// Coordinates are the definition's logical units; angles tenths of a degree.

#include "model/newer/elements.h"

#include <QByteArray>
#include <memory>

namespace platform {
// A forward declaration is enough here because string lists appear only behind raw pointers and
// unique_ptr. Destroying one needs the full type, so the destructor of TVKD5ElementGraficzny has
// to stay defined outside this header.
class TStringList;
}

namespace model {

// The order is part of the data format of TVKD5PenStyles, since an ordinal is a bit position
// there. The last member, psJOIN_ROUND, has ordinal 14 and so bit value 16384; the 16-bit set has
// room for just one more.
enum TVKD5PenStyle : uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psGEOMETRIC,
    psCOSMETIC,
    psENDCAP_ROUND,
    psENDCAP_SQUARE,
    psENDCAP_FLAT,
    psJOIN_BEVEL,
    psJOIN_MITER,
    psJOIN_ROUND,
};
// The eight members use up TVKD5BrushStyles completely: bsDiagCross has ordinal 7 and bit value
// 128. A ninth member would need a wider set type, both there and in GetStyle.
enum TVKD5BrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross,
};
// As set bits these are 1, 2, 4 and 8, so bold with underline is stored as 5.
enum TVKD5FontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A label holds one of these as a plain value, not as a set, so StyleBit must not be applied to
// it.
enum TVKD5LabelAlign : uint8_t { la_Left, la_Right, la_Center, la_Justify, la_Decimal };
enum TVKD5LabelMarginType : uint8_t { lmt_Float, lmt_Fixed };

// Sets of the enumerations above: bit n for the member of ordinal n.
using TVKD5PenStyles = uint16_t;
using TVKD5BrushStyles = uint8_t;
using TVKD5FontStyles = uint8_t;
// Turns an ordinal into its set bit: psDot, ordinal 2, gives 4. The ordinal must lie between 0 and
// 31, because a wider shift is undefined in C++. The result has 32 bits, so storing it in one of
// the narrower set types drops the higher bits.
constexpr uint32_t StyleBit(int ordinal)
{
    return 1u << ordinal;
}

// Carries colour, name, style, weight and character set but no height; the labels that need a
// height keep their own. The character set has no setter, so outside code can only read it.
class TVKD5Font : public ImplementsElement<TVKD5AtrybutGraficzny, IVKD5Font>
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    uint32_t GetColor() override { return FColor; }
    QString GetName() override { return FName; }
    uint8_t GetStyle() override { return FStyle; }
    int32_t GetWeight() override { return FWeight; }
    int32_t GetCharset() override { return FCharset; }
    void SetColor(uint32_t Value) { FColor = Value; }
    void SetName(const QString& Value) { FName = Value; }
    void SetStyle(TVKD5FontStyles Value) { FStyle = Value; }
    void SetWeight(int32_t Value) { FWeight = Value; }
    // Gives a plain interface pointer to this same object and takes no reference for the caller.
    IVKD5Font* AsFont() { return this; }

private:
    uint32_t FColor = 0;
    QString FName;
    TVKD5FontStyles FStyle = 0;
    int32_t FWeight = 0;
    int32_t FCharset = 0;
};

// Reading the width is not neutral, because GetWidth can change what is stored. By its rule, a
// non-solid pen set to 10 gives 10 from Width before the first GetWidth call and 20 after it.
class TVKD5Pen : public ImplementsElement<TVKD5AtrybutGraficzny, IVKD5Pen>
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    uint32_t GetColor() override { return FColor; }
    uint16_t GetStyle() override { return FStyle; }
    // A width of 10 without the solid style reads, and stays, 20.
    int32_t GetWidth() override;
    // The width as read, before GetWidth's correction.
    int32_t Width() const { return FWidth; }
    void SetColor(uint32_t Value) { FColor = Value; }
    void SetStyle(TVKD5PenStyles Value) { FStyle = Value; }
    void SetWidth(int32_t Value) { FWidth = Value; }
    IVKD5Pen* AsPen() { return this; }

private:
    uint32_t FColor = 0;
    // Zero is the empty set and not psSolid, whose bit value is 1. A pen left at 0 therefore
    // counts as being without the solid style when GetWidth applies its rule.
    TVKD5PenStyles FStyle = 0;
    int32_t FWidth = 0;
};

class TVKD5Brush : public ImplementsElement<TVKD5AtrybutGraficzny, IVKD5Brush>
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    uint32_t GetColor() override { return FColor; }
    uint8_t GetStyle() override { return FStyle; }
    void SetColor(uint32_t Value) { FColor = Value; }
    void SetStyle(TVKD5BrushStyles Value) { FStyle = Value; }
    IVKD5Brush* AsBrush() { return this; }

private:
    uint32_t FColor = 0;
    // Zero means that no style is set, which differs from both bsSolid (bit value 1) and bsClear
    // (bit value 2).
    TVKD5BrushStyles FStyle = 0;
};

// The base of every drawable element: points, pen, brush, font, layer, visibility
// filters and default text.
class TVKD5ElementGraficzny : public ImplementsElement<TVKD5ElementFormularza, IVKD5ElementGraficzny>
{
public:
    TVKD5ElementGraficzny();
    // The points copied from AXY; the pen and brush when given.
    TVKD5ElementGraficzny(const core::TPoints& AXY, IVKD5Pen* APen, IVKD5Brush* ABrush);
    ~TVKD5ElementGraficzny() override;

    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    void Assign(TVKD5ElementFormularza* Source) override;

    platform::IntfPtr<IVKD5Brush> GetBrush() override;
    platform::IntfPtr<IVKD5Font> GetFont() override;
    // The element keeps ownership of the list. The caller must not delete the pointer or use it
    // after the element is gone; the same holds for GetVisibleFilter.
    platform::TStringList* GetHideFilter() override { return FHideFilter.get(); }
    platform::IntfPtr<IVKD5Layer> GetLayer() override;
    platform::IntfPtr<IVKD5Pen> GetPen() override;
    QString GetTextDefault() override;
    platform::TStringList* GetVisibleFilter() override { return FVisibleFilter.get(); }
    platform::IntfPtr<core::ITarn2LIBPointDynArray> GetXY() override;
    void SetBrush(IVKD5Brush* Value) override;
    void SetFont(IVKD5Font* Value) override;
    void SetLayer(IVKD5Layer* Value) override;
    void SetPen(IVKD5Pen* Value) override;
    void SetTextDefault(const QString& Value) override;

    // The bounding rectangle; GetRect() is GetRect(false) unless a class says otherwise.
    virtual core::TRect GetRect();
    // Both overloads are virtual, and in C++ overriding one hides the other by name. Subclasses
    // that change the bounds therefore override both or bring the second back with a using
    // declaration; a new subclass has to do the same.
    virtual core::TRect GetRect(bool Useangle);
    // Moves every own point (composites leave their children where they are).
    virtual void Offset(int32_t dx, int32_t dy);
    TVKD5ElementGraficzny* AsGraphicElement() override { return this; }
    // A new, empty element of this object's class.
    virtual TVKD5ElementGraficzny* NewInstance() const;

    // The points become a copy of AXY; an empty list for none.
    void SetXY(const core::TPoints& AXY);
    // Returns the list by value, whereas GetXY hands out an interface to an array object.
    core::TPoints Points() const;
    void AddVisibleFilter(const QString& tx);
    IVKD5ElementGraficzny* AsGraphic() { return this; }

protected:
    // The bounds of every own point.
    core::TRect PointsBounds() const;
    // The rectangle of points 0 and 1, normalised; (0,0,0,0) with fewer points.
    core::TRect TwoPointRect() const;

    // Brush, font, layer and pen are held by interface pointer, so several elements can refer to
    // the same object. A change made to a shared pen then shows in each element that holds it.
    platform::IntfPtr<IVKD5Brush> FBrush;
    platform::IntfPtr<IVKD5Font> FFont;
    std::unique_ptr<platform::TStringList> FHideFilter;
    platform::IntfPtr<IVKD5Layer> FLayer;
    platform::IntfPtr<IVKD5Pen> FPen;
    QString FTextDefault;
    std::unique_ptr<platform::TStringList> FVisibleFilter;
    platform::IntfPtr<core::ITarn2LIBPointDynArray> FXY;
};

// A graphic element with children (figure, page drawing, repeat, sub-field frame).
class TVKD5ElementGraficznyZlozony
    : public ImplementsElement<TVKD5ElementGraficzny, IVKD5ElementGraficznyZlozony, IVKD5ElementZlozony>
{
public:
    // A concrete class has to repeat this override. A subclass that left it out would inherit its
    // parent's version, and a new instance would come out as the parent's class.
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5ElementGraficznyZlozony>(); }
    // The list receives this object as its owner while construction is still under way. Virtual
    // calls made through that pointer at this stage would not yet reach an override in a derived
    // class.
    TVKD5ElementGraficznyZlozony() : FListaElementow(this) { }

    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    int32_t InsertElement(StructureXML* AElement, int32_t Index) override;
    void Assign(TVKD5ElementFormularza* Source) override;
    platform::IntfPtr<IVKD5ElementFormularza> FindByID(int32_t AID) override;
    int32_t ElementyCount() override { return FListaElementow.Count(); }
    platform::IntfPtr<IVKD5ElementFormularza> GetElementy(int32_t Index) override;
    int32_t RemoveElement(IVKD5ElementFormularza* AElement) override;
    // The inner call is virtual, so a subclass that changes GetRect(bool) also changes what this
    // form returns.
    core::TRect GetRect() override { return GetRect(false); }
    core::TRect GetRect(bool Useangle) override;
    IVKD5ElementZlozony* AsComposite() override { return this; }
    // Hands out the list itself, not a copy, so changes made through it take effect at once and do
    // not pass through InsertElement or RemoveElement.
    TElementList& Elementy() { return FListaElementow; }

protected:
    TElementList FListaElementow;
};

// Adds no data to the composite. Its class and its interface are what tell a figure from other
// composites.
class TVKD5Figure : public platform::Implements<TVKD5ElementGraficznyZlozony, IVKD5Figure>
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5Figure>(); }
};

class TVKD5DefinicjaRysunkuStrony
    : public platform::Implements<TVKD5ElementGraficznyZlozony, IVKD5DefinicjaRysunkuStrony>
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5DefinicjaRysunkuStrony>(); }
    TVKD5DefinicjaRysunkuStrony();
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    // Returns the stored point object, so a caller that alters it alters this page's margin. The
    // dual-mode margin is handed out in the same way.
    platform::IntfPtr<core::ITarn2LIBPoint> GetMargin() override { return FMargin; }
    platform::IntfPtr<core::ITarn2LIBPoint> GetMarginForDualMode() override { return FMarginForDualMode; }
    int32_t GetPageNumber() override { return FPageNumber; }
    void SetPageNumber(int32_t Value) { FPageNumber = Value; }

private:
    platform::IntfPtr<core::ITarn2LIBPoint> FMargin;
    platform::IntfPtr<core::ITarn2LIBPoint> FMarginForDualMode;
    int32_t FPageNumber = 0;
};

// Has children like any composite and, besides them, a public list that refers to elements by
// number. No constructor here fills ListaID, so test the pointer before using it.
class TVKD5Repeat : public TVKD5ElementGraficznyZlozony
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5Repeat>(); }
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    void Assign(TVKD5ElementFormularza* Source) override;
    core::TRect GetRect() override { return GetRect(false); }
    core::TRect GetRect(bool Useangle) override;
    // IDs of the elements repeated; may be none.
    platform::IntfPtr<core::ITarn2LIBIntegerDynArray> ListaID;
};

// A figure drawn at a place (by the figure's ID).
class TVKD5Draw : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5Draw>(); }
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    void Assign(TVKD5ElementFormularza* Source) override;
    core::TRect GetRect() override { return GetRect(false); }
    core::TRect GetRect(bool Useangle) override;
    int32_t GetAngle() const { return FAngle; }
    int32_t ElementID() const { return FElementID; }

private:
    // In tenths of a degree, so a quarter turn is 900.
    int32_t FAngle = 0;
    // Refers to the figure by number and not by pointer. The figure is not kept alive by this
    // object, and the number has to be resolved when the figure is needed.
    int32_t FElementID = 0;
};

// Holds the same data as TVKD5Polygon. Only the class tells the two apart, so code that treats
// them differently must look at the type.
class TVKD5PolyLine : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5PolyLine>(); }
    using TVKD5ElementGraficzny::TVKD5ElementGraficzny;
};

class TVKD5Polygon : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5Polygon>(); }
    using TVKD5ElementGraficzny::TVKD5ElementGraficzny;
};

class TVKD5PolyPolygon : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5PolyPolygon>(); }
    TVKD5PolyPolygon();
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    void Assign(TVKD5ElementFormularza* Source) override;
    int32_t PolygonCount();
    int32_t GetElementsCount(int32_t Index);

private:
    // The base class has a single point list, and these counts divide it among the polygons.
    // Counts of 4 and 3 give points 0 to 3 to the first polygon and 4 to 6 to the second, so
    // counts and points must be changed together.
    platform::IntfPtr<core::ITarn2LIBIntegerDynArray> FElementsCount;
};

class TVKD5Ellipse : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5Ellipse>(); }
    using TVKD5ElementGraficzny::GetRect;
    using TVKD5ElementGraficzny::TVKD5ElementGraficzny;
    // Takes points 0 and 1 as opposite corners in either order and ignores further points: (50,40)
    // and (10,20) give the rectangle from (10,20) to (50,40). GetRect(bool) remains the base
    // version.
    core::TRect GetRect() override { return TwoPointRect(); }
};

class TVKD5Rectangle : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5Rectangle>(); }
    using TVKD5ElementGraficzny::TVKD5ElementGraficzny;
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    using TVKD5ElementGraficzny::GetRect;
    core::TRect GetRect() override { return TwoPointRect(); }
};

// Unlike TVKD5Rectangle, this class does not inherit the constructor that takes points. Code
// creates it empty and then calls SetXY for the corners and SetRadius for the rounding.
class TVKD5RoundRectangle : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5RoundRectangle>(); }
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    using TVKD5ElementGraficzny::GetRect;
    core::TRect GetRect() override { return TwoPointRect(); }
    core::TPoint Radius() const { return FRadius; }
    void SetRadius(core::TPoint Value) { FRadius = Value; }

private:
    // A point rather than a single number, so the horizontal and vertical radii can differ.
    core::TPoint FRadius;
};

// Can carry its picture as data or name it by a resource name together with a module symbol.
// Outside code can set the two names, but the data has no setter.
class TVKD5SVG : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5SVG>(); }
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    // The image as hexadecimal digits (8-bit text).
    QByteArray SVGHex() const { return FSVGHex; }
    QString SVGResName() const { return FSVGResName; }
    QString SVGResModuleSymbol() const { return FSVGResModuleSymbol; }
    void SetSVGResName(const QString& Value) { FSVGResName = Value; }
    void SetSVGResModuleSymbol(const QString& Value) { FSVGResModuleSymbol = Value; }

private:
    // Two digits stand for one byte, so an image of 1000 bytes takes 2000 characters here.
    QByteArray FSVGHex;
    QString FSVGResName;
    QString FSVGResModuleSymbol;
};

class TVKD5Label : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5Label>(); }
    using TVKD5ElementGraficzny::TVKD5ElementGraficzny;
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    void Assign(TVKD5ElementFormularza* Source) override;
    core::TRect GetRect() override { return GetRect(false); }
    core::TRect GetRect(bool Useangle) override;
    int32_t GetAngle() const { return FAngle; }

private:
    // In tenths of a degree: 450 is an eighth of a turn.
    int32_t FAngle = 0;
};

class TVKD5CellLabel : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5CellLabel>(); }
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    void Assign(TVKD5ElementFormularza* Source) override;
    core::TRect GetRect() override { return GetRect(false); }
    core::TRect GetRect(bool Useangle) override;
    TVKD5LabelAlign Align() const { return FAlign; }
    int32_t Angle() const { return FAngle; }
    core::TPoint CellSize() const { return FCellSize; }
    int32_t FontHeight() const { return FFontHeight; }

private:
    TVKD5LabelAlign FAlign = la_Left;
    int32_t FAngle = 0;
    core::TPoint FCellSize;
    // Kept here because TVKD5Font has no height of its own; TVKD5MemoLabel does likewise.
    int32_t FFontHeight = 0;
};

// The layout values have getters but no setters, so they can only come in through the class's own
// code, such as AddElement and Assign. Until then the initial values below apply: left alignment,
// floating margins and zeros.
class TVKD5MemoLabel : public TVKD5ElementGraficzny
{
public:
    TVKD5ElementGraficzny* NewInstance() const override { return core::New<TVKD5MemoLabel>(); }
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    void Assign(TVKD5ElementFormularza* Source) override;
    core::TRect GetRect() override { return GetRect(false); }
    core::TRect GetRect(bool Useangle) override;
    // QChar(0) until read: then the form definition's default decimal character.
    QChar GetDecimalChar();
    TVKD5LabelAlign Align() const { return FAlign; }
    int32_t Angle() const { return FAngle; }
    int32_t FontHeight() const { return FFontHeight; }
    int32_t LinesCount() const { return FLinesCount; }
    int32_t MarginLeft() const { return FMarginLeft; }
    TVKD5LabelMarginType MarginLeftType() const { return FMarginLeftType; }
    int32_t MarginRight() const { return FMarginRight; }
    TVKD5LabelMarginType MarginRightType() const { return FMarginRightType; }
    int32_t MaxChars() const { return FMaxChars; }
    int32_t MaxLines() const { return FMaxLines; }

private:
    TVKD5LabelAlign FAlign = la_Left;
    int32_t FAngle = 0;
    // The default constructor of QChar yields the null character, which is the "not read" mark
    // GetDecimalChar goes by. Code that needs the character should therefore ask GetDecimalChar.
    QChar FDecimalChar;
    int32_t FFontHeight = 0;
    int32_t FLinesCount = 0;
    int32_t FMarginLeft = 0;
    // Each side has its own type, so a fixed left margin can go with a floating right one.
    TVKD5LabelMarginType FMarginLeftType = lmt_Float;
    int32_t FMarginRight = 0;
    TVKD5LabelMarginType FMarginRightType = lmt_Float;
    int32_t FMaxChars = 0;
    int32_t FMaxLines = 0;
};

} // namespace model
