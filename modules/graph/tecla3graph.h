#pragma once

#include "core/base/types.h"
#include "interfaces/formmoduleadapter.h"
#include "modules/graph/elementpool.h"
#include "modules/graph/smalllist.h"
#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace interfaces {
class IFontMeasureCanvas;
struct TOutlineTextMetrics;
} // namespace interfaces

namespace modules {

class TDefinitionLines;

// The graphic elements of a converted page: lines, areas, texts, pictures, frames and
// data fields, grouped into layers and figures and written as lines of the form
// definition (SaveToStrings). A container does not own what it holds: attributes and
// elements belong to the list of the code that created them.

enum TTecla3FieldType : uint8_t {
    ft_none,
    ft_string,
    ft_boolean,
    ft_currency,
    ft_percent,
    ft_float,
    ft_num,
    ft_DateTime,
    ft_bits
};
enum TTextAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter, taComma };

class TAttributeRule;

class TTecla3Graph : public platform::TObject
{
public:
    // Params are the element's positional parameters, meaning per class.
    explicit TTecla3Graph(interfaces::TMode Mode, std::initializer_list<platform::Variant> Params = {});
    ~TTecla3Graph() override;

    // Elements come from the element pool (elementpool.h).
    static void* operator new(size_t Size);
    static void operator delete(void* Block, size_t Size) noexcept;

    // The class name by which a figure and the attribute rule tell attribute kinds apart.
    virtual const char16_t* ClassName() const { return u"TTecla3Graph"; }

    int32_t ID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    interfaces::TMode mode() const { return Fmode; }
    void Setmode(interfaces::TMode Value) { Fmode = Value; }

    // Attributes and points are kept inside the element while they are few; asking for
    // them as a vector moves them into one for good (so even these reads change the
    // element: one thread at a time).
    const std::vector<TTecla3Graph*>& Attributes() const { return FAttributes.AsVector(); }
    using TElementList = std::vector<TTecla3Graph*, TElementAllocator<TTecla3Graph*>>;
    using TParamList = std::vector<platform::Variant, TElementAllocator<platform::Variant>>;
    const TElementList& Elements() const { return FElements; }
    const TParamList& Params() const { return FParams; }
    const core::TPoints& PointsLog() const { return FPointsLog.AsVector(); }
    size_t PointCount() const { return FPointsLog.size(); }

    virtual TTecla3Graph* AddGraphAttributes(TTecla3Graph* ga);
    virtual TTecla3Graph* AddGraphElement(TTecla3Graph* ga);
    virtual void AddPointLog(const core::TPoint& APoint) { FPointsLog.push_back(APoint); }
    // Room for Count points in all, so that adding them allocates once.
    void ReservePoints(size_t Count) { FPointsLog.reserve(Count); }
    // Appends the element's lines of the form definition; SaveRes embeds resources.
    virtual void SaveToStrings(TDefinitionLines& S, bool SaveRes);
    // The parameter texts joined by a separator that no parameter text holds (the
    // texts come from zero-terminated strings), so that different values never share
    // a signature.
    QString Signature() const;
    // Whether Other's signature is this one's, found without making either.
    bool SameSignature(const TTecla3Graph& Other) const;

    QString AnsiToXML(const QString& tx) const { return tx; }
    // "<key>", or "<key ID="7">" when the element has an ID.
    QString MakeKey(const QString& key) const;

protected:
    // Parameter i, Empty when the element has fewer.
    const platform::Variant& Param(int i) const;
    bool HasParam(int i) const { return i >= 0 && i < int(FParams.size()); }
    // Parameter i as the nearest whole number (halves to even).
    int64_t IntParam(int i) const;
    QString IntParamText(int i) const;
    QString TextParam(int i) const;
    core::TPoint PointAt(int i) const;
    // "<key[ ID="n"]><tag>x,y,...</tag></key>" as one line.
    void AppendShape(TDefinitionLines& S, QLatin1StringView key, QLatin1StringView pointsTag) const;
    // The points as x,y,x,y,... into a line.
    void AppendPoints(TDefinitionLines& S) const;

    int32_t FID = 0;
    interfaces::TMode Fmode;
    TSmallList<TTecla3Graph*, 4> FAttributes; // pen, brush, font: rarely more
    TElementList FElements;
    TParamList FParams;
    TSmallList<core::TPoint, 4> FPointsLog; // lines, rectangles, most polygons

private:
    friend class TAttributeRule; // writes attributes without asking for a vector
};

class TTecla3Attributes : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3Attributes"; }
};

// Colour; width; style (2 dotted, 5 no line, any other solid); a further parameter
// takes part in the signature only.
class TTecla3Pen : public TTecla3Attributes
{
public:
    using TTecla3Attributes::TTecla3Attributes;
    const char16_t* ClassName() const override { return u"TTecla3Pen"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
};

// Colour; style (1 hollow, any other solid).
class TTecla3Brush : public TTecla3Attributes
{
public:
    using TTecla3Attributes::TTecla3Attributes;
    const char16_t* ClassName() const override { return u"TTecla3Brush"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
};

// Face name; 0; colour; character set; weight word (negative or above 7FFF
// hexadecimal: italic, the weight being the absolute value minus 8000 hexadecimal).
class TTecla3Font : public TTecla3Attributes
{
public:
    using TTecla3Attributes::TTecla3Attributes;
    const char16_t* ClassName() const override { return u"TTecla3Font"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;

    // Makes the font ready in the canvas through the process-wide font cache: a font
    // found there is selected unless it is the one selected last; a new one is created,
    // cached and selected. The second form also hands out the font's outline metrics
    // (null when they cannot be read).
    void UpdateHandle(interfaces::IFontMeasureCanvas& ACanvas);
    void UpdateHandle(interfaces::IFontMeasureCanvas& ACanvas, const interfaces::TOutlineTextMetrics*& OTM);
};

class TTecla3Polyline : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3Polyline"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
};

class TTecla3Polygon : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3Polygon"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
};

// Two corners of the bounding rectangle.
class TTecla3Ellipse : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3Ellipse"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
};

// All vertices, polygon after polygon; FPolygonPointsCount the vertices per polygon.
class TTecla3PolyPolygon : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3PolyPolygon"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;

    std::vector<int32_t> FPolygonPointsCount;
};

class TTecla3RoundRect : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3RoundRect"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;

    int32_t RadiusX = 0;
    int32_t RadiusY = 0;
};

// Parameter: the ID of the element repeated; points: the offsets of the repeats.
class TTecla3Repeat : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3Repeat"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
};

// X; Y; width; height; text; angle.
class TTecla3StdLabel : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3StdLabel"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
};

// A layer line, then each element with its attributes; the elements after a layer
// line belong to the layer. Attributes given to the layer itself are not written.
class TTecla3Layer : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3Layer"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;

    QString Caption;
    QString Symbol;
};

// A figure definition: its own attributes (one per attribute class: a new one of a
// class takes the old one's place) and its elements.
class TTecla3Figure : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3Figure"; }
    TTecla3Graph* AddGraphAttributes(TTecla3Graph* ga) override;
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
    // The same lines without the figure's opening and closing lines.
    void SaveContentToStrings(TDefinitionLines& S, bool SaveRes);

    // A text written before the figure's attributes.
    void SetIntXML(const QString& Value) { FIntXML = Value; }
    const QString& IntXML() const { return FIntXML; }

private:
    QString FIntXML;
};

// An SVG picture from a module resource or a file; first point the origin, second the
// width and height.
class TTecla3SVG : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3SVG"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;

    QString SVGResName;
    QString SVGFileName;
    QString SVGResModuleSymbol;
    intptr_t DLLInstance = 0; // the module holding SVGResName (0: the program)
};

// ID of the figure drawn; x1; y1; x2; y2; visible filter; a name (not written).
class TTecla3Draw : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3Draw"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
};

// x1; y1; x2; y2; field symbol.
class TTecla3FieldRect : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3FieldRect"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
};

// The definition of one data field; written with the tag of its FieldType.
class TTecla3DataField : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3DataField"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
    void AddIdElement(int32_t AID) { IDElements.push_back(AID); }
    // Attaches an attribute that the definition owns, for attributes that must live as
    // long as the definition (its font outlives the page conversion that made it).
    TTecla3Graph* AdoptGraphAttributes(std::unique_ptr<TTecla3Graph> ga);

    TTextAlignment Align = taLeftJustify;
    int32_t BitsID = 0; // the bit-set field a bit belongs to
    QString DataLinkSymbols;
    QString DataSectionSymbol;
    QString DateFormat;
    uint8_t Decimal = 0;
    // The number shown to the user; a leading "-" marks a field the user does not edit.
    QString DisplaySymbol;
    TTecla3FieldType FieldType = ft_none;
    int32_t FontHeight = 0;
    uint8_t Group = 0;
    std::vector<int32_t> IDElements; // the graphic elements of the field
    int32_t MaxLines = 0;
    core::TRoundStyle RoundStyle = core::rs_Ignore;
    QString Symbol;
    long double ToRound = 0; // the rounding unit
    QString Value;

protected:
    std::vector<std::unique_ptr<TTecla3Graph>> FOwnedAttributes;

    // The SV and NE parts from DisplaySymbol.
    void ShownAndNoEdit(QString& shown, QString& noEdit) const;
};

class TTecla3MultiDataField : public TTecla3DataField
{
public:
    using TTecla3DataField::TTecla3DataField;
    const char16_t* ClassName() const override { return u"TTecla3MultiDataField"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
    virtual void AddDataField(TTecla3DataField* DataField);
    // True when a contained bit field has that frame number.
    bool RamkaExists(int32_t nrRamki) const;

    std::vector<TTecla3DataField*> FDataFields;
};

// A bit-set field: its boolean bits are kept in the order of their bit numbers.
class TTecla3BitsDataField : public TTecla3MultiDataField
{
public:
    using TTecla3MultiDataField::TTecla3MultiDataField;
    const char16_t* ClassName() const override { return u"TTecla3BitsDataField"; }
    void AddDataField(TTecla3DataField* DataField) override;
};

class TTecla3BitDataField : public TTecla3DataField
{
public:
    using TTecla3DataField::TTecla3DataField;
    const char16_t* ClassName() const override { return u"TTecla3BitDataField"; }

    int32_t nrRamki = 0; // the frame (bit) number
};

// A comb of cells; parameters: hide filter; visible filter (both optional).
class TTecla3SquareLabel : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3SquareLabel"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;
    void AutoAdd(int32_t AX, int32_t AY, int32_t ACellWidth, int32_t ACellHeight, int32_t ACellCount);

    int32_t CellCount = 0;
    int32_t CellHeight = 0;
    int32_t CellWidth = 0;
    int32_t X = 0;
    int32_t Y = 0;
    TTextAlignment TextAlignment = taLeftJustify;
};

// A text box; parameters: hide filter; visible filter (both optional); first point
// (x, y), second (width, height).
class TTecla3EditLabel : public TTecla3Graph
{
public:
    using TTecla3Graph::TTecla3Graph;
    const char16_t* ClassName() const override { return u"TTecla3EditLabel"; }
    void SaveToStrings(TDefinitionLines& S, bool SaveRes) override;

    int32_t FontHeight = 0;
    int32_t LinesCount = 0;
    int32_t Margin = 0;
    int32_t MaxLines = 0;
    bool MarginFixed = false;
    QString Text;
    TTextAlignment TextAlignment = taLeftJustify;
};

} // namespace modules
