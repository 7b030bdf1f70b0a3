/*
 * Implements the point-based drawing elements: lines, polygons, curves, rectangles, ellipses,
 * bitmaps and SVG pictures. They share the point list FXY, which is filled from numbered
 * parameters, changed by moving, rotating and scaling, and handed to MetaGraphic when painting.
 * AddParamValues reads a parameter by its key code and GetParamValues gives it back by index; code
 * 1 is the points, higher codes belong to the single shapes. Each Paint first asks CanPaint, then
 * runs the inherited Paint, then makes its own drawing call. UpdateTextAndParam brings in the
 * visible text and data colour of an element with an ID, which can hide or recolour it.
 */
#include "model/older/shapes.h"

#include "core/files/resourceloader.h"
#include "model/older/attributes.h"
#include "model/older/classinfo_p.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"
#include "render/pictures/svgimage.h"

namespace model {

VKD2_ABSTRACT_IMPL(TVKD2SimpleElement)
VKD2_ABSTRACT_IMPL(TVKD2SimpleGraphElement)
VKD2_ABSTRACT_IMPL(TVKD2RectCustom)
VKD2_GRAPH_IMPL(TVKD2PolyLine)
VKD2_GRAPH_IMPL(TVKD2Polygon)
VKD2_GRAPH_IMPL(TVKD2PolyPolygon)
VKD2_GRAPH_IMPL(TVKD2PolyBezier)
VKD2_GRAPH_IMPL(TVKD2Rectangle)
VKD2_GRAPH_IMPL(TVKD2Ellipse)
VKD2_GRAPH_IMPL(TVKD2RoundRect)
VKD2_GRAPH_IMPL(TVKD2Bitmap)
VKD2_GRAPH_IMPL(TVKD2SVG)

namespace {

// Flattens the points to X, Y, X, Y, the layout PointsOf reads back: (1,2) and (3,4) become 1, 2,
// 3, 4.
TVariants PointValues(const TPoints& points)
{
    TVariants values;
    for (const TPoint& p : points) {
        values.emplace_back(int32_t(p.X));
        values.emplace_back(int32_t(p.Y));
    }
    return values;
}

// The tests run left to right, so CheckPaint is reached only with parameters and a MetaGraphic
// present. A Paint called without them does nothing, and callers may use APaintParams->MetaGraphic
// freely after a true result.
bool CanPaint(TVKD2BasicGraph& e, TPaintParams* APaintParams)
{
    return APaintParams && APaintParams->MetaGraphic && e.CheckPaint(APaintParams);
}

// Hex digits to bytes; false for an odd count or a character that is no hex digit.
bool HexToBytes(const QString& text, QByteArray& out)
{
    // The digits are checked one by one because QByteArray::fromHex skips characters it does not
    // know instead of failing. Spaces are dropped before counting, so "0A 1B" gives two bytes
    // while "0A 1" has three digits and fails. On failure out keeps its old content; empty text
    // succeeds with no bytes.
    QByteArray digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
        digits.append(char(c.unicode()));
    }
    if (digits.size() % 2 != 0)
        return false;
    out = QByteArray::fromHex(digits);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// TVKD2SimpleElement

void TVKD2SimpleElement::SetXY(const TPoints& AXY)
{
    // SetXY, MovePosition, Rotate and ScaleSize all clear bgs_transform after changing FXY, so
    // that nothing worked out from the old points is taken as current. New code that changes the
    // points must do the same.
    FXY = AXY;
    Exclude(bgs_transform);
}

TPoints TVKD2SimpleElement::PointsOf(const TVariants& Values)
{
    TPoints points;
    // Values are taken in pairs and a last one without a partner is dropped: 1, 2, 3 gives the
    // single point (1,2). Writing the test as i + 1 < size also keeps an empty list from
    // underflowing the unsigned size.
    for (size_t i = 0; i + 1 < Values.size(); i += 2)
        points.push_back(TPoint{Values[i].AsInteger(), Values[i + 1].AsInteger()});
    return points;
}

// Any non-empty text hides the element and an empty one shows it again. The transform flag is
// cleared only when the hidden state really changes, so repeating the same kind of text costs
// nothing.
void TVKD2SimpleElement::SetText(const QString& Value)
{
    const bool hide = !Value.isEmpty();
    if (hide != Has(bgs_hide)) {
        Exclude(bgs_transform);
        if (hide)
            Include(bgs_hide);
        else
            Exclude(bgs_hide);
    }
}

// The result may be this very object, so a caller must compare before treating it as a copy of its
// own. That happens only for an element without an ID when ACopy is false. The overrides make the
// same comparison before they copy their extra fields.
TVKD2BasicGraph* TVKD2SimpleElement::GetDuplicate(bool ACopy)
{
    if (ID() == 0 && !ACopy)
        return this;
    // An element with an ID is always given as a copy, so a field's text never
    // changes the design's own element.
    TVKD2BasicGraph* result = TVKD2GraphicElement::GetDuplicate(true);
    // The cast relies on the inherited GetDuplicate(true) creating an object of the same class as
    // this one.
    static_cast<TVKD2SimpleElement*>(result)->FXY = FXY;
    return result;
}

// Gives the stored points as they are, or with AOnlyRect the corners of their bounding rectangle.
// Without points both forms give an empty list.
TPoints TVKD2SimpleElement::GetPoints(TPaintParams*, bool, bool AOnlyRect)
{
    if (!AOnlyRect)
        return FXY;
    TPoints corners;
    if (!FXY.empty())
        RectToPoints(PointsBoundsRect(FXY), false, corners);
    return corners;
}

TRect TVKD2SimpleElement::GetRect(TPaintParams*, bool)
{
    return PointsBoundsRect(FXY);
}

// The inherited part is moved first, then the own points; Rotate and ScaleSize keep the same
// order.
void TVKD2SimpleElement::MovePosition(TPoint DXY)
{
    TVKD2GraphicElement::MovePosition(DXY);
    OffsetPoints(FXY, DXY);
    Exclude(bgs_transform);
}

void TVKD2SimpleElement::Rotate(TPoint ARotatePoint, int AAngle)
{
    TVKD2GraphicElement::Rotate(ARotatePoint, AAngle);
    RotatePoints(FXY, ARotatePoint, AAngle);
    Exclude(bgs_transform);
}

void TVKD2SimpleElement::ScaleSize(const TVKD2Scaler& AScaler)
{
    TVKD2GraphicElement::ScaleSize(AScaler);
    FXY = AScaler.MulDivPoints(FXY);
    Exclude(bgs_transform);
}

// Index 1 is answered here with the points, under the key name whose code ReadPoints looks for;
// other indexes go to the base class. IsNull stays false even when there are no points.
bool TVKD2SimpleElement::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index != 1)
        return TVKD2GraphicElement::GetParamValues(Index, ASymbol, Values, IsNull);
    IsNull = false;
    ASymbol = KeyName(1);
    Values = PointValues(FXY);
    return true;
}

// ---------------------------------------------------------------------------
// TVKD2SimpleGraphElement

TColor TVKD2SimpleGraphElement::PenColor() const
{
    // Without a pen the result is 0, which cannot be told apart from a pen whose colour is 0.
    auto* pen = dynamic_cast<TVKD2CustomPen*>(AttributeByClass(TVKD2Pen::StaticClass()));
    return pen ? pen->Color() : 0;
}

TColor TVKD2SimpleGraphElement::BrushColor() const
{
    auto* brush = dynamic_cast<TVKD2CustomBrush*>(AttributeByClass(TVKD2Brush::StaticClass()));
    return brush ? brush->Color() : 0;
}

// The attached pen is never recoloured in place: a duplicate takes the new colour and replaces it,
// so another holder of the old pen sees no change. Without a pen a new one is created, even for
// colour 0. An unchanged colour returns early and keeps the existing object.
void TVKD2SimpleGraphElement::SetPenColor(TColor Value)
{
    auto* old = dynamic_cast<TVKD2Pen*>(AttributeByClass(TVKD2Pen::StaticClass()));
    if (old && old->Color() == Value)
        return;
    // The duplicate is taken before the old pen is removed, since the old one need not survive the
    // removal.
    auto* pen = old ? static_cast<TVKD2Pen*>(old->GetDuplicate(true)) : new TVKD2Pen(FFormulDesign);
    pen->SetColor(Value);
    if (old)
        RemoveAttributes({old});
    // AddAttribute is virtual and a shape may refuse the pen, as the bitmap and SVG elements do.
    // Nobody holds the new pen then, so it has to be freed here.
    if (!AddAttribute(pen))
        FreeIfUnheld(pen);
}

// Works like SetPenColor. A polyline takes no brush, so there the new brush is refused and freed
// again.
void TVKD2SimpleGraphElement::SetBrushColor(TColor Value)
{
    auto* old = dynamic_cast<TVKD2Brush*>(AttributeByClass(TVKD2Brush::StaticClass()));
    if (old && old->Color() == Value)
        return;
    auto* brush = old ? static_cast<TVKD2Brush*>(old->GetDuplicate(true)) : new TVKD2Brush(FFormulDesign);
    brush->SetColor(Value);
    if (old)
        RemoveAttributes({old});
    if (!AddAttribute(brush))
        FreeIfUnheld(brush);
}

// Applies the field's current text and colour. It needs an ID and a design to ask, and does
// nothing without either. The single data colour goes to both pen and brush; each shape keeps only
// the kinds of attribute it accepts.
void TVKD2SimpleGraphElement::UpdateTextAndParam(TPaintParams* APaintParams)
{
    if (ID() == 0 || Has(bgs_NoTextChange) || !FFormulDesign)
        return;
    QString text;
    TRParamForFieldData param;
    if (!FFormulDesign->GetVisibleTextAndParamForElement(ID(), APaintParams ? APaintParams->FormulDataID : QString(),
                                                         text, param)) {
        // The design knows no text for this ID. The flag makes later calls return at once instead
        // of asking again.
        Include(bgs_NoTextChange);
        return;
    }
    SetText(text);
    SetPenColor(param.FDataColor);
    SetBrushColor(param.FDataColor);
}

// Layers are accepted for every shape; APen and ABrush say whether pens and brushes are too. A
// null attribute is refused, because dynamic_cast of null gives null, so the AddAttribute
// overrides stop before the base class sees it.
bool TVKD2SimpleGraphElement::AcceptsAttribute(const TVKD2GraphicAttribute* AAttribute, bool APen, bool ABrush) const
{
    return dynamic_cast<const TVKD2CustomLayer*>(AAttribute)
        || (APen && dynamic_cast<const TVKD2CustomPen*>(AAttribute))
        || (ABrush && dynamic_cast<const TVKD2CustomBrush*>(AAttribute));
}

// Handles only the symbol with key code 1 and returns false for others, which lets callers chain
// it with || after the inherited reader. The new points replace the old ones.
bool TVKD2SimpleGraphElement::ReadPoints(const QString& ASymbol, const TVariants& Values)
{
    if (KeyCode(ASymbol) != 1)
        return false;
    SetXY(PointsOf(Values));
    return true;
}

// ---------------------------------------------------------------------------
// Lines and polygons

bool TVKD2PolyLine::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    // A line has no inside, so brushes are refused.
    return AcceptsAttribute(AAttribute, true, false) && TVKD2SimpleGraphElement::AddAttribute(AAttribute);
}

bool TVKD2PolyLine::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    // The inherited reader goes first, and ReadPoints sees only the symbols it did not take.
    return TVKD2SimpleGraphElement::AddParamValues(ASymbol, Values) || ReadPoints(ASymbol, Values);
}

void TVKD2PolyLine::Paint(TPaintParams* APaintParams)
{
    if (!CanPaint(*this, APaintParams))
        return;
    TVKD2SimpleGraphElement::Paint(APaintParams);
    APaintParams->MetaGraphic->PolyLine(FXY);
}

bool TVKD2Polygon::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    return AcceptsAttribute(AAttribute, true, true) && TVKD2SimpleGraphElement::AddAttribute(AAttribute);
}

bool TVKD2Polygon::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    return TVKD2SimpleGraphElement::AddParamValues(ASymbol, Values) || ReadPoints(ASymbol, Values);
}

void TVKD2Polygon::Paint(TPaintParams* APaintParams)
{
    if (!CanPaint(*this, APaintParams))
        return;
    TVKD2SimpleGraphElement::Paint(APaintParams);
    APaintParams->MetaGraphic->Polygon(FXY);
}

bool TVKD2PolyPolygon::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    return AcceptsAttribute(AAttribute, true, true) && TVKD2SimpleGraphElement::AddAttribute(AAttribute);
}

bool TVKD2PolyPolygon::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2SimpleGraphElement::AddParamValues(ASymbol, Values) || ReadPoints(ASymbol, Values))
        return true;
    if (KeyCode(ASymbol) != 2)
        return false;
    // The counts say how many points of FXY belong to each polygon: 4 and 3 split a list of seven
    // points into a four-sided and a three-sided one. A new list replaces the earlier one, so all
    // counts must come in one call.
    FPolygonsPointCount.clear();
    for (const platform::Variant& v : Values)
        FPolygonsPointCount.push_back(v.AsInteger());
    Exclude(bgs_transform);
    return true;
}

bool TVKD2PolyPolygon::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index != 2)
        return TVKD2SimpleGraphElement::GetParamValues(Index, ASymbol, Values, IsNull);
    IsNull = false;
    ASymbol = KeyName(2);
    Values.clear();
    for (const int32_t n : FPolygonsPointCount)
        Values.emplace_back(n);
    return true;
}

TVKD2BasicGraph* TVKD2PolyPolygon::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2SimpleGraphElement::GetDuplicate(ACopy);
    // When the result is this object there is nothing to copy; otherwise the counts must follow
    // the points, as Paint passes both together.
    if (result != this)
        static_cast<TVKD2PolyPolygon*>(result)->FPolygonsPointCount = FPolygonsPointCount;
    return result;
}

void TVKD2PolyPolygon::Paint(TPaintParams* APaintParams)
{
    if (!CanPaint(*this, APaintParams))
        return;
    TVKD2SimpleGraphElement::Paint(APaintParams);
    APaintParams->MetaGraphic->PolyPolygon(FPolygonsPointCount, FXY);
}

bool TVKD2PolyBezier::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    return AcceptsAttribute(AAttribute, true, true) && TVKD2SimpleGraphElement::AddAttribute(AAttribute);
}

// Unlike the polygons, this class tests its own codes 1 and 2 before asking the base class.
bool TVKD2PolyBezier::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    switch (KeyCode(ASymbol)) {
    case 1:
        SetXY(PointsOf(Values));
        return true;
    case 2: {
        bool result = true;
        // The style is rebuilt from zero, so bits of an earlier call do not remain.
        FStyle = 0;
        for (const platform::Variant& v : Values) {
            if (platform::VarIsNumeric(v)) {
                const int bit = v.AsInteger();
                // A number names a bit position, not a mask: 0 and 3 together give 1 | 8 = 9.
                // Positions outside 0 to 7 do not fit the byte and are passed over without making
                // the call fail.
                if (bit >= 0 && bit <= 7)
                    FStyle = uint8_t(FStyle | (1u << bit));
            } else if (KeyCode(v.AsString()) == 10) {
                FStyle = uint8_t(FStyle | 1u);
            } else {
                // An unknown name makes the call return false, but the remaining values are still
                // read and the bits found are kept.
                result = false;
            }
        }
        Exclude(bgs_transform);
        return result;
    }
    default:
        return TVKD2SimpleGraphElement::AddParamValues(ASymbol, Values);
    }
}

bool TVKD2PolyBezier::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index != 2)
        return TVKD2SimpleGraphElement::GetParamValues(Index, ASymbol, Values, IsNull);
    ASymbol = KeyName(2);
    Values = {platform::Variant(int32_t(FStyle))};
    // A style without any bits is reported as null, although Values still holds a 0.
    IsNull = FStyle == 0;
    return true;
}

TVKD2BasicGraph* TVKD2PolyBezier::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2SimpleGraphElement::GetDuplicate(ACopy);
    if (result != this)
        static_cast<TVKD2PolyBezier*>(result)->FStyle = FStyle;
    return result;
}

void TVKD2PolyBezier::Paint(TPaintParams* APaintParams)
{
    if (!CanPaint(*this, APaintParams))
        return;
    TVKD2SimpleGraphElement::Paint(APaintParams);
    APaintParams->MetaGraphic->PolyBezier(FXY, FStyle);
}

// ---------------------------------------------------------------------------
// Rectangles

bool TVKD2RectCustom::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    return AcceptsAttribute(AAttribute, true, true) && TVKD2SimpleGraphElement::AddAttribute(AAttribute);
}

// Three or more points are an outline and are returned unchanged. Two points are opposite corners,
// and the rectangle grows by the full pen width on each side: (10,10) and (50,30) with width 2
// give the corners of (8,8) to (52,32). Fewer than two points give an empty list.
TPoints TVKD2RectCustom::GetPoints(TPaintParams*, bool, bool)
{
    if (FXY.size() >= 3)
        return FXY;
    if (FXY.size() < 2)
        return {};
    auto* pen = dynamic_cast<TVKD2Pen*>(AttributeByClass(TVKD2Pen::StaticClass()));
    const int w = pen ? pen->Width() : 0;
    TPoints corners;
    RectToPoints(TRect{FXY[0].X - w, FXY[0].Y - w, FXY[1].X + w, FXY[1].Y + w}, false, corners);
    return corners;
}

// Two points are used as left, top, right and bottom in their stored order, without the pen width
// that GetPoints adds. Longer lists give their bounds, shorter ones an empty rectangle.
TRect TVKD2RectCustom::GetRect(TPaintParams*, bool)
{
    if (FXY.size() == 2)
        return TRect{FXY[0].X, FXY[0].Y, FXY[1].X, FXY[1].Y};
    if (FXY.size() < 2)
        return {};
    return PointsBoundsRect(FXY);
}

void TVKD2RectCustom::Rotate(TPoint ARotatePoint, int AAngle)
{
    // Two corners can only describe an upright rectangle, so turning just them would lose the
    // angle. They are replaced by the full outline first, and the inherited Rotate then turns
    // every point and clears the transform flag. From then on the element has an outline, and the
    // two-point branches no longer apply to it.
    if (FXY.size() == 2) {
        TPoints outline;
        RectToPoints(TRect{FXY[0].X, FXY[0].Y, FXY[1].X, FXY[1].Y}, true, outline);
        FXY = outline;
    }
    TVKD2SimpleGraphElement::Rotate(ARotatePoint, AAngle);
}

bool TVKD2Rectangle::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    return TVKD2RectCustom::AddParamValues(ASymbol, Values) || ReadPoints(ASymbol, Values);
}

void TVKD2Rectangle::Paint(TPaintParams* APaintParams)
{
    if (!CanPaint(*this, APaintParams))
        return;
    TVKD2RectCustom::Paint(APaintParams);
    // Up to two points mean the rectangle was not rotated; a longer list is the outline left by
    // Rotate and must be drawn as a polygon.
    if (FXY.size() < 3)
        APaintParams->MetaGraphic->Rectangle(FXY);
    else
        APaintParams->MetaGraphic->Polygon(FXY);
}

bool TVKD2Ellipse::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    return TVKD2RectCustom::AddParamValues(ASymbol, Values) || ReadPoints(ASymbol, Values);
}

void TVKD2Ellipse::Paint(TPaintParams* APaintParams)
{
    if (!CanPaint(*this, APaintParams))
        return;
    TVKD2RectCustom::Paint(APaintParams);
    if (FXY.size() < 3)
        APaintParams->MetaGraphic->Ellipse(FXY);
    else
        APaintParams->MetaGraphic->Polygon(FXY);
}

bool TVKD2RoundRect::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2RectCustom::AddParamValues(ASymbol, Values) || ReadPoints(ASymbol, Values))
        return true;
    if (KeyCode(ASymbol) != 2)
        return false;
    // Missing values leave their part of the radius alone: a single 12 sets X to 12 and keeps Y.
    if (!Values.empty())
        FRadius.X = Values[0].AsInteger();
    if (Values.size() > 1)
        FRadius.Y = Values[1].AsInteger();
    Exclude(bgs_transform);
    return true;
}

bool TVKD2RoundRect::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index != 2)
        return TVKD2RectCustom::GetParamValues(Index, ASymbol, Values, IsNull);
    IsNull = false;
    ASymbol = KeyName(2);
    Values = {platform::Variant(int32_t(FRadius.X)), platform::Variant(int32_t(FRadius.Y))};
    return true;
}

TVKD2BasicGraph* TVKD2RoundRect::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2RectCustom::GetDuplicate(ACopy);
    // The radius is the only field this class adds to a duplicate; points come with the inherited
    // call.
    if (result != this)
        static_cast<TVKD2RoundRect*>(result)->FRadius = FRadius;
    return result;
}

void TVKD2RoundRect::Paint(TPaintParams* APaintParams)
{
    if (!CanPaint(*this, APaintParams))
        return;
    TVKD2RectCustom::Paint(APaintParams);
    APaintParams->MetaGraphic->RoundRect(FXY, FRadius);
}

// ---------------------------------------------------------------------------
// Bitmap

bool TVKD2Bitmap::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    // Only layers are accepted, so the colours set by UpdateTextAndParam have no lasting effect on
    // a bitmap.
    return AcceptsAttribute(AAttribute, false, false) && TVKD2SimpleGraphElement::AddAttribute(AAttribute);
}

bool TVKD2Bitmap::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    switch (KeyCode(ASymbol)) {
    case 1:
        SetXY(PointsOf(Values));
        return true;
    case 2:
        // The picture may arrive in several pieces, within one call or over several, and each is
        // appended: "0A0B" then "0C" gives three bytes. Every piece must have an even number of
        // digits by itself, so "0A0" followed by "B" is refused.
        for (const platform::Variant& v : Values) {
            QByteArray bytes;
            // After one bad piece the flag stays set and later pieces are ignored, as a picture
            // continued from its middle would be useless. Those calls return false too, but the
            // error is added only once.
            if (FBMPRefused)
                break;
            if (!HexToBytes(v.AsString(), bytes)) {
                // Half a picture is no picture: the element keeps none.
                FBMPRefused = true;
                FBMP.clear();
                AddErr(QStringLiteral("Niepoprawny zapis szesnastkowy obrazu w elemencie %1.").arg(ID()));
                return false;
            }
            FBMP.append(bytes);
        }
        Exclude(bgs_transform);
        return !FBMPRefused;
    case 3:
        // Only the first value counts, and an empty list resets the number to 0.
        FIB = Values.empty() ? 0 : Values.front().AsInteger();
        return true;
    default:
        return TVKD2RectCustom::AddParamValues(ASymbol, Values);
    }
}

bool TVKD2Bitmap::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index != 2 && Index != 3)
        return TVKD2RectCustom::GetParamValues(Index, ASymbol, Values, IsNull);
    IsNull = false;
    ASymbol = KeyName(Index);
    if (Index == 2)
        Values = {platform::Variant(QString::fromLatin1(FBMP.toHex().toUpper()))};
    else
        Values = {platform::Variant(int32_t(FIB))};
    return true;
}

TVKD2BasicGraph* TVKD2Bitmap::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2RectCustom::GetDuplicate(ACopy);
    // With ACopy false, an element that has an ID is still duplicated, but without its picture
    // data. Paint fetches the picture through ElementByID in that case, so the two methods depend
    // on each other.
    if (result != this && ACopy) {
        auto* copy = static_cast<TVKD2Bitmap*>(result);
        copy->FBMP = FBMP; // implicitly shared
        copy->FIB = FIB;
        copy->FResInstance = FResInstance;
        copy->FBMPRefused = FBMPRefused;
    }
    return result;
}

void TVKD2Bitmap::SetResInstance(uintptr_t ResInstance)
{
    TVKD2RectCustom::SetResInstance(ResInstance);
    FResInstance = ResInstance;
}

void TVKD2Bitmap::Paint(TPaintParams* APaintParams)
{
    if (!CanPaint(*this, APaintParams) || FXY.size() < 2)
        return;
    // Only the picture comes from the element found by ID; position and attributes remain those of
    // this object. If the lookup finds no bitmap, the own data is used.
    const TVKD2Bitmap* source = this;
    if (ID() != 0)
        if (auto* found = dynamic_cast<TVKD2Bitmap*>(ElementByID(ID())))
            source = found;
    if (source->FBMP.isEmpty())
        return;
    TVKD2RectCustom::Paint(APaintParams);
    TPoints corners;
    // Two points are expanded to the corners of a rectangle; a longer list, such as one left by
    // Rotate, is passed on as the target outline.
    if (FXY.size() == 2)
        RectToPoints(TRect{FXY[0].X, FXY[0].Y, FXY[1].X, FXY[1].Y}, false, corners);
    else
        corners = FXY;
    APaintParams->MetaGraphic->StrechDraw(corners, source->FBMP);
}

// ---------------------------------------------------------------------------
// SVG

TVKD2SVG::TVKD2SVG(IVKD2GraphDesign* ADesigner) : TVKD2RectCustom(ADesigner)
{ }

TVKD2SVG::~TVKD2SVG()
{
    // Gives back the reference taken in SVGImage; the pointer is null if no image was ever
    // created.
    if (FSVGImage)
        FSVGImage->_Release();
}

bool TVKD2SVG::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    return AcceptsAttribute(AAttribute, false, false) && TVKD2SimpleGraphElement::AddAttribute(AAttribute);
}

bool TVKD2SVG::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    // Codes 2 to 4 use only the first value, and an empty list sets the field to empty text.
    const QString first = Values.empty() ? QString() : Values.front().AsString();
    switch (KeyCode(ASymbol)) {
    case 1:
        SetXY(PointsOf(Values));
        return true;
    case 2:
        // The digits are kept as text with the spaces removed and are neither decoded nor checked
        // here. Unlike the bitmap data, a new value replaces the old one.
        FHEX = QString(first).remove(QLatin1Char(' ')).toLatin1();
        return true;
    case 3:
        FResName = first;
        return true;
    case 4:
        FResModuleSymbol = first;
        return true;
    default:
        return TVKD2RectCustom::AddParamValues(ASymbol, Values);
    }
}

bool TVKD2SVG::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index < 2 || Index > 4)
        return TVKD2RectCustom::GetParamValues(Index, ASymbol, Values, IsNull);
    IsNull = false;
    ASymbol = KeyName(Index);
    // Index is 2, 3 or 4 here, so the last branch can only mean 4.
    const QString text = Index == 2 ? QString::fromLatin1(FHEX) : Index == 3 ? FResName : FResModuleSymbol;
    Values = {platform::Variant(text)};
    return true;
}

TVKD2BasicGraph* TVKD2SVG::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2RectCustom::GetDuplicate(ACopy);
    if (result != this && ACopy) {
        auto* copy = static_cast<TVKD2SVG*>(result);
        copy->FHEX = FHEX;
        copy->FResName = FResName;
        copy->FResModuleSymbol = FResModuleSymbol;
        copy->FResInstance = FResInstance;
    }
    return result;
}

void TVKD2SVG::SetResInstance(uintptr_t ResInstance)
{
    TVKD2RectCustom::SetResInstance(ResInstance);
    FResInstance = ResInstance;
}

// Creates the image on first use and keeps it. The caller gets a pointer that this element owns
// and must not release it. A failed attempt is not remembered, so the next call tries again.
ISVGImage* TVKD2SVG::SVGImage()
{
    if (FSVGImage)
        return FSVGImage;
    const TVKD2SVG* source = this;
    if (ID() != 0)
        if (auto* found = dynamic_cast<TVKD2SVG*>(ElementByID(ID())))
            source = found;
    platform::IntfPtr<ISVGImage> image;
    core::TModuleHandle module = 0;
    const auto own = core::TModuleHandle(FResInstance);
    // The sources are tried in order: a named resource in the module found by its symbol, the
    // stored hex text, a resource in the module given by SetResInstance, and last a lookup by name
    // with empty data. The first condition that holds decides; if its call yields no image, the
    // later sources are not tried.
    if (!source->FResName.isEmpty() && GetResModuleInstance(source->FResModuleSymbol, module))
        image = GetSVGImageByResName(source->FResName, module);
    else if (!source->FHEX.isEmpty())
        image = GetSVGImageByHex(source->FHEX, source->FResName);
    else if (own != 0 && core::ResourceExists(FResName, own))
        image = GetSVGImageByResName(FResName, own);
    else
        image = GetSVGImageByHex(QByteArray(), FResName);
    if (image) {
        FSVGImage = image.Get();
        // The local pointer gives up its reference when the method ends, so the member needs one
        // of its own. The destructor releases it.
        FSVGImage->_AddRef();
    }
    return FSVGImage;
}

void TVKD2SVG::Paint(TPaintParams* APaintParams)
{
    if (!CanPaint(*this, APaintParams) || FXY.size() < 2 || (FHEX.isEmpty() && FResName.isEmpty()))
        return;
    // The image is obtained before the inherited Paint runs, so an element without a usable image
    // paints nothing at all.
    ISVGImage* image = SVGImage();
    if (!image)
        return;
    TVKD2RectCustom::Paint(APaintParams);
    TPoints corners;
    if (FXY.size() == 2)
        RectToPoints(TRect{FXY[0].X, FXY[0].Y, FXY[1].X, FXY[1].Y}, false, corners);
    else
        corners = FXY;
    APaintParams->MetaGraphic->StretchSVG(corners, platform::IntfPtr<ISVGImage>(image));
}

} // namespace model
