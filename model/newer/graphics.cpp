/*
 * Fills the graphic elements of a form from the named parts of its definition and works out the
 * rectangles they occupy. An AddElement method compares the name with those its class knows, casts
 * the part to the holder type it expects, and answers 0 when the value is taken or -1 when it is
 * refused; a name it does not know goes on to the base class. Assign lets the base class copy
 * first and then adds its own fields if the source is of a matching class. The GetRect methods
 * start from the point list, which may not exist yet, so code that reads FXY directly has to allow
 * for null.
 */
#include "model/newer/graphics.h"

#include "model/newer/formdefinition.h"
#include "model/newer/vkd5geometry.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <initializer_list>
#include <utility>

namespace model {

using core::TPoint;
using core::TPoints;
using core::TRect;
using platform::IntfPtr;

namespace {

// The comparison is exact and respects case, unlike the values of styles and alignments, which are
// put in upper case first. Callers usually pass the short and the long name of one part.
bool Named(const QString& AXMLName, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* n : names)
        if (AXMLName == QStringView(n))
            return true;
    return false;
}

// A style set written as one number ("#" and hexadecimal, or decimal digits).
enum class NumericStyle { NotNumeric, Taken, Refused };

// NotNumeric tells the caller to try the items as names, while Refused means that the item began
// as a number and then broke off. With the mask 0xFF, "#1F" gives 31 and "300" gives 44 (300 -
// 256); "12a" is refused and "BOLD" is not numeric. The style is written just when the result is
// Taken.
NumericStyle ReadNumericStyle(const QStringList& items, uint32_t mask, uint32_t& style)
{
    if (items.size() != 1 || items[0].isEmpty())
        return NumericStyle::NotNumeric;
    const QString& item = items[0];
    const QChar first = item[0];
    // QChar::isDigit also accepts the digits of other scripts, which the decimal loop below could
    // not read; the limit of 128 leaves 0 to 9.
    if (!(first.isDigit() && first.unicode() < 128) && first != u'#')
        return NumericStyle::NotNumeric;
    // A very long number wraps round in 64 bits, which leaves its low 32 bits correct, and the
    // mask picks from those alone.
    uint64_t value = 0;
    if (first == u'#') {
        if (item.size() == 1)
            return NumericStyle::Refused;
        for (qsizetype i = 1; i < item.size(); ++i) {
            const int digit = platform::HexDigitValue(item[i].unicode());
            if (digit < 0)
                return NumericStyle::Refused;
            value = value * 16 + uint64_t(digit);
        }
    } else {
        for (QChar c : item) {
            if (c < u'0' || c > u'9')
                return NumericStyle::Refused;
            value = value * 10 + uint64_t(c.unicode() - u'0');
        }
    }
    style = uint32_t(value) & mask;
    return NumericStyle::Taken;
}

// Several names may carry the same ordinal, as "B" and "BOLD" do; the ordinal is turned into a bit
// by StyleBit.
struct StyleName
{
    const char16_t* name;
    int ordinal;
};

// The style list of a font, pen or brush: one number, or names of members.
int32_t ReadStyle(StructureXML* AElement, uint32_t mask, std::initializer_list<StyleName> names, uint32_t& style)
{
    // The part has to be a string array even when the style is a single number. With any other
    // type the style stays as the caller passed it.
    auto* holder = CachedCast<core::ITarn2LIBStringDynArray>(AElement);
    if (!holder)
        return -1;
    QStringList items;
    for (int32_t i = 0; i < holder->Count(); ++i)
        items.append(holder->GetItem(i));
    switch (ReadNumericStyle(items, mask, style)) {
    case NumericStyle::Taken:
        return 0;
    case NumericStyle::Refused:
        return -1;
    case NumericStyle::NotNumeric:
        break;
    }
    // Names replace the earlier style instead of adding to it, so an empty list clears it and
    // succeeds. A refused number, by contrast, has already returned above with the style
    // unchanged.
    style = 0;
    bool allKnown = true;
    for (const QString& item : items) {
        const QString upper = platform::UpperCase(item);
        bool known = false;
        for (const StyleName& n : names) {
            if (upper == QStringView(n.name)) {
                style |= StyleBit(n.ordinal);
                known = true;
            }
        }
        // An unknown name makes the result -1, but the loop goes on, so the bits of the known
        // names are still set: "BOLD" with "XYZ" gives the bold bit and a failure.
        allKnown = allKnown && known;
    }
    return allKnown ? 0 : -1;
}

// The sorted flag counts just when the list is made. A list that already exists keeps its order,
// whichever flag a later caller passes.
platform::TStringList* FilterList(std::unique_ptr<platform::TStringList>& list, bool sorted)
{
    if (!list) {
        list = std::make_unique<platform::TStringList>();
        list->SetCaseSensitive(true);
        list->SetSorted(sorted);
    }
    return list.get();
}

// The target gets a list of its own, so filters added later to one element do not show up in the
// other. A missing source list removes the target's list as well, rather than leaving an empty
// one.
void CopyFilter(const std::unique_ptr<platform::TStringList>& source, std::unique_ptr<platform::TStringList>& target)
{
    if (!source) {
        target.reset();
        return;
    }
    target = std::make_unique<platform::TStringList>();
    target->Assign(*source);
}

// Gives the copy an array of its own, so that a later change to one element's numbers leaves the
// other's alone. Null stays null.
IntfPtr<core::ITarn2LIBIntegerDynArray> CopyIntegers(const IntfPtr<core::ITarn2LIBIntegerDynArray>& source)
{
    if (!source)
        return nullptr;
    IntfPtr<core::ITarn2LIBIntegerDynArray> copy(core::New<core::TTarn2LIBIntegerDynArray>());
    copy->Assign(source.Get());
    return copy;
}

// Angle 0 skips the turn, so an element that is not turned keeps exactly the rectangle its points
// give.
TRect TurnedIf(const TRect& r, bool Useangle, int32_t angle)
{
    return Useangle && angle != 0 ? TurnRect(r, angle) : r;
}

// The alignment is set to left before the text is examined, so a refused text also leaves it at
// left and not at its former value. "JUSTIFY" and "DECIMAL" are accepted for memo labels and
// refused for cell labels.
bool ReadAlign(const QString& text, bool memo, TVKD5LabelAlign& align)
{
    const QString upper = platform::UpperCase(text);
    align = la_Left;
    if (upper == u"LEFT")
        return true;
    if (upper == u"RIGHT")
        align = la_Right;
    else if (upper == u"CENTER")
        align = la_Center;
    else if (memo && upper == u"JUSTIFY")
        align = la_Justify;
    else if (memo && upper == u"DECIMAL")
        align = la_Decimal;
    else
        return false;
    return true;
}

// As with the alignment, a refused text leaves the default behind, here the floating margin.
bool ReadMarginType(const QString& text, TVKD5LabelMarginType& type)
{
    const QString upper = platform::UpperCase(text);
    type = lmt_Float;
    if (upper == u"MFL" || upper == u"MARGINFLOAT")
        return true;
    if (upper == u"MFX" || upper == u"MARGINFIXED") {
        type = lmt_Fixed;
        return true;
    }
    return false;
}

} // namespace

// --- attributes ----------------------------------------------------------------------

int32_t TVKD5Font::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    int32_t number = 0;
    QString text;
    // In these returns the comma expression stores the number and then yields 0. When the holder
    // gives no integer, the field keeps its former value.
    if (Named(AXMLName, {u"C", u"COLOR"}))
        return HolderInteger(AElement, number) ? (FColor = uint32_t(number), 0) : -1;
    if (Named(AXMLName, {u"W", u"WEIGHT"}))
        return HolderInteger(AElement, number) ? (FWeight = number, 0) : -1;
    if (Named(AXMLName, {u"CS", u"CHARSET"}))
        return HolderInteger(AElement, number) ? (FCharset = number, 0) : -1;
    if (Named(AXMLName, {u"N", u"NAME"})) {
        if (!HolderText(AElement, text))
            return -1;
        // The suffix is cut off with its space, so "Arial CE" is stored as "Arial". The test
        // respects case and looks at the end of the name alone.
        if (text.endsWith(u" CE"))
            text.chop(3);
        FName = text;
        return 0;
    }
    if (Named(AXMLName, {u"S", u"STYLE"})) {
        // Starting from the present style matters for a refused number: ReadStyle then leaves the
        // variable alone, and the assignment after the call puts the same style back.
        uint32_t style = FStyle;
        const int32_t result = ReadStyle(AElement, 0xFF,
                                         {{u"B", fsBold},
                                          {u"BOLD", fsBold},
                                          {u"I", fsItalic},
                                          {u"ITALIC", fsItalic},
                                          {u"U", fsUnderline},
                                          {u"UNDERLINE", fsUnderline},
                                          {u"SO", fsStrikeOut},
                                          {u"STRIKEOUT", fsStrikeOut}},
                                         style);
        FStyle = TVKD5FontStyles(style);
        return result;
    }
    return ImplementsElement::AddElement(AElement, AXMLName);
}

int32_t TVKD5Pen::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    int32_t number = 0;
    if (Named(AXMLName, {u"W", u"WIDTH"}))
        return HolderInteger(AElement, number) ? (FWidth = number, 0) : -1;
    if (Named(AXMLName, {u"C", u"COLOR"}))
        return HolderInteger(AElement, number) ? (FColor = uint32_t(number), 0) : -1;
    if (Named(AXMLName, {u"S", u"STYLE"})) {
        uint32_t style = FStyle;
        // The pen's mask keeps sixteen bits where font and brush keep eight, since the line, join
        // and cap members share this one set.
        const int32_t result = ReadStyle(AElement, 0xFFFF,
                                         {{u"SOLID", psSolid},
                                          {u"CLEAR", psClear},
                                          {u"DOT", psDot},
                                          {u"DASH", psDash},
                                          {u"DASHDOT", psDashDot},
                                          {u"DASHDOTDOT", psDashDotDot},
                                          {u"JOINROUND", psJOIN_ROUND},
                                          {u"JOINMITTER", psJOIN_MITER},
                                          {u"JOINBEVEL", psJOIN_BEVEL},
                                          {u"ENDCAPROUND", psENDCAP_ROUND},
                                          {u"ENDCAPSQUARE", psENDCAP_SQUARE},
                                          {u"ENDCAPFLAT", psENDCAP_FLAT}},
                                         style);
        FStyle = TVKD5PenStyles(style);
        return result;
    }
    return ImplementsElement::AddElement(AElement, AXMLName);
}

// The new width is stored, so reading changes the pen and later calls find 20 at once. Doing this
// on reading makes the result independent of whether the width or the style came first in the
// definition. A solid pen of width 10 stays at 10.
int32_t TVKD5Pen::GetWidth()
{
    // Definitions write 10 for a thin non-solid line that is drawn 20 wide.
    if (FWidth == 10 && !(FStyle & StyleBit(psSolid)))
        FWidth = 20;
    return FWidth;
}

int32_t TVKD5Brush::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    int32_t number = 0;
    if (Named(AXMLName, {u"C", u"COLOR"}))
        return HolderInteger(AElement, number) ? (FColor = uint32_t(number), 0) : -1;
    if (Named(AXMLName, {u"S", u"STYLE"})) {
        uint32_t style = FStyle;
        // As for the font, the result may be -1 although the style has changed, when known and
        // unknown names are mixed.
        const int32_t result = ReadStyle(AElement, 0xFF, {{u"SOLID", bsSolid}, {u"CLEAR", bsClear}}, style);
        FStyle = TVKD5BrushStyles(style);
        return result;
    }
    return ImplementsElement::AddElement(AElement, AXMLName);
}

// --- TVKD5ElementGraficzny ----------------------------------------------------------------

// An element's own empty attributes and point list are made when first asked for:
// the loader gives almost every element shared ones before anybody asks.
TVKD5ElementGraficzny::TVKD5ElementGraficzny() = default;

// This getter and the three after it store what they make, so repeated calls return the same
// object and a change made through it stays with the element.
IntfPtr<IVKD5Brush> TVKD5ElementGraficzny::GetBrush()
{
    if (!FBrush)
        FBrush = core::New<TVKD5Brush>()->AsBrush();
    return FBrush;
}

IntfPtr<IVKD5Font> TVKD5ElementGraficzny::GetFont()
{
    if (!FFont)
        FFont = core::New<TVKD5Font>()->AsFont();
    return FFont;
}

IntfPtr<IVKD5Layer> TVKD5ElementGraficzny::GetLayer()
{
    if (!FLayer)
        FLayer = static_cast<IVKD5Layer*>(core::New<TVKD5Layer>());
    return FLayer;
}

IntfPtr<IVKD5Pen> TVKD5ElementGraficzny::GetPen()
{
    if (!FPen)
        FPen = core::New<TVKD5Pen>()->AsPen();
    return FPen;
}

// Once made, the list stays attached to the element, so points added through the returned pointer
// become the element's own.
IntfPtr<core::ITarn2LIBPointDynArray> TVKD5ElementGraficzny::GetXY()
{
    if (!FXY)
        FXY = core::New<core::TTarn2LIBPointDynArray>();
    return FXY;
}

TVKD5ElementGraficzny::TVKD5ElementGraficzny(const TPoints& AXY, IVKD5Pen* APen, IVKD5Brush* ABrush)
    : TVKD5ElementGraficzny()
{
    // The points are copied, whereas the pen and brush are shared with the caller. A null pen or
    // brush is skipped and gets its default on first use.
    SetXY(AXY);
    SetPen(APen);
    SetBrush(ABrush);
}

TVKD5ElementGraficzny::~TVKD5ElementGraficzny() = default;

int32_t TVKD5ElementGraficzny::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (AXMLName == u"XY") {
        auto* points = CachedCast<core::ITarn2LIBPointDynArray>(AElement);
        if (!points)
            return -1;
        // The holder itself becomes the point list, without a copy, so later changes by SetXY,
        // Offset or a cell label are made in that same object.
        FXY = points;
        return 0;
    }
    // One flag serves both filters: it picks the list here and saves a second copy of the parsing.
    const bool visible = Named(AXMLName, {u"VF", u"VISIBLEFILTER"});
    if (visible || Named(AXMLName, {u"HF", u"HIDEFILTER"})) {
        QString text;
        if (!HolderText(AElement, text))
            return -1;
        platform::TStringList* list = FilterList(visible ? FVisibleFilter : FHideFilter, true);
        // A filter given twice is replaced, not extended. The text is checked before this step, so
        // a part of the wrong type leaves the old filter as it was.
        list->Clear();
        for (const QString& item : CommaTextItems(text))
            list->Add(item);
        return 0;
    }
    return ImplementsElement::AddElement(AElement, AXMLName);
}

void TVKD5ElementGraficzny::Assign(TVKD5ElementFormularza* Source)
{
    ImplementsElement::Assign(Source);
    auto* source = CachedCast<TVKD5ElementGraficzny>(Source);
    if (!source)
        return;
    // Reading through the getters makes any attribute the source still lacks, so both elements end
    // up sharing one object. Reading the fields directly would let each make its own later.
    // Filters and points are copied instead.
    FBrush = source->GetBrush();
    FFont = source->GetFont();
    FLayer = source->GetLayer();
    FPen = source->GetPen();
    CopyFilter(source->FHideFilter, FHideFilter);
    CopyFilter(source->FVisibleFilter, FVisibleFilter);
    FTextDefault = source->FTextDefault;
    SetXY(source->Points());
}

QString TVKD5ElementGraficzny::GetTextDefault()
{
    return FTextDefault;
}

// Null is ignored here and in the setters for font, layer and pen, so an attribute can be replaced
// but not removed.
void TVKD5ElementGraficzny::SetBrush(IVKD5Brush* Value)
{
    if (Value)
        FBrush = Value;
}

void TVKD5ElementGraficzny::SetFont(IVKD5Font* Value)
{
    if (Value)
        FFont = Value;
}

void TVKD5ElementGraficzny::SetLayer(IVKD5Layer* Value)
{
    if (Value)
        FLayer = Value;
}

void TVKD5ElementGraficzny::SetPen(IVKD5Pen* Value)
{
    if (Value)
        FPen = Value;
}

void TVKD5ElementGraficzny::SetTextDefault(const QString& Value)
{
    if (Value != FTextDefault)
        FTextDefault = Value;
}

// The existing list is emptied and refilled rather than replaced, so whoever holds a pointer to it
// sees the new points. Assign passes a vector made by Points, which Clear does not touch.
void TVKD5ElementGraficzny::SetXY(const TPoints& AXY)
{
    if (!FXY)
        FXY = core::New<core::TTarn2LIBPointDynArray>();
    FXY->Clear();
    for (const TPoint& p : AXY)
        FXY->Add(p);
}

// Returns a separate vector, empty when no list has been made; being const, it does not create one
// as GetXY does.
TPoints TVKD5ElementGraficzny::Points() const
{
    TPoints points;
    if (!FXY)
        return points;
    const int32_t count = FXY->Count();
    points.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        points.push_back(FXY->GetItem(i));
    return points;
}

// A list first made here keeps the order in which items are added. If the definition has already
// supplied a visible filter, that list is sorted and the new item goes in by its order.
void TVKD5ElementGraficzny::AddVisibleFilter(const QString& tx)
{
    FilterList(FVisibleFilter, false)->Add(tx);
}

TRect TVKD5ElementGraficzny::PointsBounds() const
{
    const TPoints points = Points();
    // The second argument is the index of the last point, not the count: four points pass 3, and
    // an empty list passes -1.
    return VKD5PointsBounds(points.data(), int32_t(points.size()) - 1);
}

// Uses the first two points as opposite corners, in either order, and ignores the rest. With fewer
// than two the rectangle is empty.
TRect TVKD5ElementGraficzny::TwoPointRect() const
{
    if (!FXY || FXY->Count() < 2)
        return {};
    return NormalizedRect(FXY->GetItem(0), FXY->GetItem(1));
}

TRect TVKD5ElementGraficzny::GetRect()
{
    return GetRect(false);
}

// An element without an angle of its own ignores the flag; the classes with FAngle take it into
// account.
TRect TVKD5ElementGraficzny::GetRect(bool)
{
    return PointsBounds();
}

// Moves the points in place, in the list the element holds. An element without points stays as it
// is and does not get a list.
void TVKD5ElementGraficzny::Offset(int32_t dx, int32_t dy)
{
    if (!FXY)
        return;
    for (int32_t i = 0; i < FXY->Count(); ++i) {
        TPoint p = FXY->GetItem(i);
        FXY->SetItem(i, {p.X + dx, p.Y + dy});
    }
}

TVKD5ElementGraficzny* TVKD5ElementGraficzny::NewInstance() const
{
    return core::New<TVKD5ElementGraficzny>();
}

// --- composites ---------------------------------------------------------------------

int32_t TVKD5ElementGraficznyZlozony::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    // A part that is itself an element joins the list whatever its name, and the list's own result
    // is returned. Other parts are treated as properties of the composite.
    if (ElementObject(AElement))
        return FListaElementow.Add(AElement);
    return ImplementsElement::AddElement(AElement, AXMLName);
}

int32_t TVKD5ElementGraficznyZlozony::InsertElement(StructureXML* AElement, int32_t Index)
{
    return FListaElementow.Insert(AElement, Index);
}

void TVKD5ElementGraficznyZlozony::Assign(TVKD5ElementFormularza* Source)
{
    ImplementsElement::Assign(Source);
    // The source's children go after those already in this list, in their order.
    if (auto* source = CachedCast<TVKD5ElementGraficznyZlozony>(Source))
        for (int32_t i = 0; i < source->FListaElementow.Count(); ++i)
            FListaElementow.Append(source->FListaElementow.Item(i));
}

// The composite's own ID is tried before the children, so it wins if a child has the same one.
IntfPtr<IVKD5ElementFormularza> TVKD5ElementGraficznyZlozony::FindByID(int32_t AID)
{
    if (IntfPtr<IVKD5ElementFormularza> own = TVKD5ElementFormularza::FindByID(AID))
        return own;
    return FListaElementow.FindByID(AID);
}

IntfPtr<IVKD5ElementFormularza> TVKD5ElementGraficznyZlozony::GetElementy(int32_t Index)
{
    return FListaElementow.Element(Index);
}

int32_t TVKD5ElementGraficznyZlozony::RemoveElement(IVKD5ElementFormularza* AElement)
{
    return FListaElementow.Remove(AElement);
}

TRect TVKD5ElementGraficznyZlozony::GetRect(bool Useangle)
{
    // A composite with a non-empty area of its own points uses that area and does not look at its
    // children. The angle flag has no effect on it in that case.
    TRect result = PointsBounds();
    if (!IsRectEmpty(result))
        return result;
    bool first = true;
    for (int32_t i = 0; i < FListaElementow.Count(); ++i) {
        auto* child = CachedCast<TVKD5ElementGraficzny>(ElementObject(FListaElementow.Item(i)));
        // Figures and parts that are not graphic elements do not count towards the area.
        if (!child || CachedCast<TVKD5Figure>(child))
            continue;
        const TRect r = child->GetRect(Useangle);
        if (IsRectEmpty(r))
            continue;
        // The first non-empty child is taken as it is, so that the empty starting rectangle at the
        // origin plays no part. Children at 100 to 200 and 300 to 400 across give 100 to 400, not
        // 0 to 400.
        result = first ? r : UnionRect(result, r);
        first = false;
    }
    return result;
}

// Both margins exist from the start, so they are there to read even if the definition names
// neither.
TVKD5DefinicjaRysunkuStrony::TVKD5DefinicjaRysunkuStrony()
    : FMargin(core::New<core::TTarn2LIBPoint>()), FMarginForDualMode(core::New<core::TTarn2LIBPoint>())
{ }

int32_t TVKD5DefinicjaRysunkuStrony::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    // The two margins are read by the same code, and the flag chooses which pointer is set. The
    // given point holder is kept, not copied.
    const bool margin = Named(AXMLName, {u"M", u"MARGINS"});
    if (margin || Named(AXMLName, {u"MDM", u"MARGINSDUALMODE"})) {
        auto* point = CachedCast<core::ITarn2LIBPoint>(AElement);
        if (!point)
            return -1;
        (margin ? FMargin : FMarginForDualMode) = point;
        return 0;
    }
    return Implements::AddElement(AElement, AXMLName);
}

int32_t TVKD5Repeat::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, {u"E", u"ELEMENTS"})) {
        auto* ids = CachedCast<core::ITarn2LIBIntegerDynArray>(AElement);
        if (!ids)
            return -1;
        // The array of IDs is kept as given, while Assign below makes a copy of it.
        ListaID = ids;
        return 0;
    }
    return TVKD5ElementGraficznyZlozony::AddElement(AElement, AXMLName);
}

void TVKD5Repeat::Assign(TVKD5ElementFormularza* Source)
{
    TVKD5ElementGraficznyZlozony::Assign(Source);
    if (auto* source = CachedCast<TVKD5Repeat>(Source))
        ListaID = CopyIntegers(source->ListaID);
}

// The points of a repeat are shifts, not corners. A child covering 0,0 to 10,10 with the places
// (0,0) and (0,50) gives 0,0 to 10,60. Without places, or without graphic children, the result is
// empty. Children are measured without their angle, whatever the flag says.
TRect TVKD5Repeat::GetRect(bool)
{
    TRect result;
    const TPoints places = Points();
    for (int32_t i = 0; i < FListaElementow.Count(); ++i) {
        auto* child = CachedCast<TVKD5ElementGraficzny>(ElementObject(FListaElementow.Item(i)));
        if (!child)
            continue;
        const TRect r = child->GetRect();
        for (size_t k = 0; k < places.size(); ++k) {
            const TRect moved = OffsetRect(r, places[k].X, places[k].Y);
            // The first place starts the result off while it is still empty, so that the area does
            // not begin from the origin by default.
            if (k == 0 && IsRectEmpty(result))
                result = moved;
            else
                result = UnionRect(result, moved);
        }
    }
    return result;
}

// --- shapes -------------------------------------------------------------------------

int32_t TVKD5Draw::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, {u"E", u"ELEMENT"}))
        return HolderInteger(AElement, FElementID) ? 0 : -1;
    if (Named(AXMLName, {u"AE", u"ANGLE"}))
        return HolderInteger(AElement, FAngle) ? 0 : -1;
    // The base class knows the points by the name "XY" alone, so the rectangle's other names are
    // translated before the call. The rectangle, label and memo classes do the same with theirs.
    if (Named(AXMLName, {u"RC", u"RECT"}))
        return TVKD5ElementGraficzny::AddElement(AElement, QStringLiteral("XY"));
    return TVKD5ElementGraficzny::AddElement(AElement, AXMLName);
}

void TVKD5Draw::Assign(TVKD5ElementFormularza* Source)
{
    TVKD5ElementGraficzny::Assign(Source);
    if (auto* source = CachedCast<TVKD5Draw>(Source)) {
        FAngle = source->FAngle;
        FElementID = source->FElementID;
    }
}

TRect TVKD5Draw::GetRect(bool Useangle)
{
    // The angle is applied after the corners are put in order, so the turn starts from a
    // normalized rectangle.
    return TurnedIf(TwoPointRect(), Useangle, FAngle);
}

TVKD5PolyPolygon::TVKD5PolyPolygon() : FElementsCount(core::New<core::TTarn2LIBIntegerDynArray>())
{ }

int32_t TVKD5PolyPolygon::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (AXMLName == u"PC") {
        auto* counts = CachedCast<core::ITarn2LIBIntegerDynArray>(AElement);
        if (!counts)
            return -1;
        // Replaces the array made in the constructor. The counts are not compared with the points
        // here, since the two parts may arrive in either order.
        FElementsCount = counts;
        return 0;
    }
    return TVKD5ElementGraficzny::AddElement(AElement, AXMLName);
}

void TVKD5PolyPolygon::Assign(TVKD5ElementFormularza* Source)
{
    TVKD5ElementGraficzny::Assign(Source);
    // The array is copied, so the new element can change its counts without touching the source. A
    // source without one leaves this element without one too.
    if (auto* source = CachedCast<TVKD5PolyPolygon>(Source))
        FElementsCount = CopyIntegers(source->FElementsCount);
}

int32_t TVKD5PolyPolygon::PolygonCount()
{
    return FElementsCount ? FElementsCount->Count() : 0;
}

// The index goes to the array unchecked, so callers should keep it from 0 to PolygonCount() - 1.
int32_t TVKD5PolyPolygon::GetElementsCount(int32_t Index)
{
    return FElementsCount ? FElementsCount->GetItem(Index) : 0;
}

int32_t TVKD5Rectangle::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, {u"R", u"RECT"}))
        return TVKD5ElementGraficzny::AddElement(AElement, QStringLiteral("XY"));
    return TVKD5ElementGraficzny::AddElement(AElement, AXMLName);
}

int32_t TVKD5RoundRectangle::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, {u"R", u"RECT"}))
        return TVKD5ElementGraficzny::AddElement(AElement, QStringLiteral("XY"));
    if (Named(AXMLName, {u"RA", u"RADIUS"})) {
        auto* point = CachedCast<core::ITarn2LIBPoint>(AElement);
        if (!point)
            return -1;
        // The value is copied out of the holder, so later changes to that point do not reach the
        // radius. The page margins, by contrast, keep the holder.
        FRadius = point->GetValue();
        return 0;
    }
    return TVKD5ElementGraficzny::AddElement(AElement, AXMLName);
}

int32_t TVKD5SVG::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, {u"RES", u"RESNAME"}))
        return HolderText(AElement, FSVGResName) ? 0 : -1;
    if (Named(AXMLName, {u"RMS", u"RESMODULESYMBOL"}))
        return HolderText(AElement, FSVGResModuleSymbol) ? 0 : -1;
    if (Named(AXMLName, {u"SH", u"SVGHEX"})) {
        auto* hex = CachedCast<core::ITarn2LIBAnsiString>(AElement);
        if (!hex)
            return -1;
        // The hexadecimal text is stored as it came; nothing is decoded or checked at this point.
        FSVGHex = hex->GetValue();
        return 0;
    }
    return TVKD5ElementGraficzny::AddElement(AElement, AXMLName);
}

// --- text elements ------------------------------------------------------------------

int32_t TVKD5Label::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, {u"R", u"RECT"}))
        return TVKD5ElementGraficzny::AddElement(AElement, QStringLiteral("XY"));
    // The text goes straight into the field that GetTextDefault returns, so a label's caption is
    // its default text.
    if (Named(AXMLName, {u"TX", u"TEXT"}))
        return HolderText(AElement, FTextDefault) ? 0 : -1;
    if (Named(AXMLName, {u"AE", u"ANGLE"}))
        return HolderInteger(AElement, FAngle) ? 0 : -1;
    return TVKD5ElementGraficzny::AddElement(AElement, AXMLName);
}

void TVKD5Label::Assign(TVKD5ElementFormularza* Source)
{
    TVKD5ElementGraficzny::Assign(Source);
    if (auto* source = CachedCast<TVKD5Label>(Source))
        FAngle = source->FAngle;
}

TRect TVKD5Label::GetRect(bool Useangle)
{
    TRect r = TwoPointRect();
    // Without two points there is no height to adjust, and the empty rectangle is returned without
    // being turned.
    if (!FXY || FXY->Count() < 2)
        return r;
    // The text cell reaches a twentieth of its height above the points.
    r.Top -= (r.Bottom - r.Top) / 20;
    // The height is measured again with the raised top, so the order of these two lines matters.
    // From 0 to 400 the top becomes -20, and the bottom loses 420 / 20 = 21 and becomes 379.
    // Integer division leaves heights below 20 as they are.
    r.Bottom -= (r.Bottom - r.Top) / 20;
    return TurnedIf(r, Useangle, FAngle);
}

int32_t TVKD5CellLabel::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, {u"TX", u"TEXT"}))
        return HolderText(AElement, FTextDefault) ? 0 : -1;
    if (Named(AXMLName, {u"AE", u"ANGLE"}))
        return HolderInteger(AElement, FAngle) ? 0 : -1;
    if (Named(AXMLName, {u"AL", u"ALIGN"})) {
        QString text;
        if (!HolderText(AElement, text))
            return -1;
        // The false argument rules out the two memo alignments, so "JUSTIFY" gives -1 here and the
        // cell label is left-aligned.
        return ReadAlign(text, false, FAlign) ? 0 : -1;
    }
    if (AXMLName == u"XY") {
        const int32_t result = TVKD5ElementGraficzny::AddElement(AElement, AXMLName);
        // The first point of a cell label is the size of one cell.
        if (result >= 0 && FXY && FXY->Count() > 0) {
            // With the points (20,30), (0,0), (20,0) the cell is 20 by 30 and two places remain.
            // The size has to be read before the deletion, which moves the next point to index 0.
            // An empty list leaves the former size.
            FCellSize = FXY->GetItem(0);
            FXY->Delete(0);
        }
        return result;
    }
    return TVKD5ElementGraficzny::AddElement(AElement, AXMLName);
}

void TVKD5CellLabel::Assign(TVKD5ElementFormularza* Source)
{
    TVKD5ElementGraficzny::Assign(Source);
    if (auto* source = CachedCast<TVKD5CellLabel>(Source)) {
        FAlign = source->FAlign;
        FAngle = source->FAngle;
        // The cell size has to be copied by itself, because it is no longer among the points that
        // the base class copies.
        FCellSize = source->FCellSize;
        FFontHeight = source->FFontHeight;
    }
}

TRect TVKD5CellLabel::GetRect(bool Useangle)
{
    if (!FXY || FXY->Count() == 0)
        return {};
    const TPoint first = FXY->GetItem(0);
    const TPoint last = FXY->GetItem(FXY->Count() - 1);
    // The last point is where the last cell starts, so the size of one cell is added to reach its
    // far corner. Places from (100,50) to (300,50) with cells of 20 by 30 give 100,50 to 320,80; a
    // single place gives one cell.
    return TurnedIf(NormalizedRect(first, {last.X + FCellSize.X, last.Y + FCellSize.Y}), Useangle, FAngle);
}

int32_t TVKD5MemoLabel::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, {u"TX", u"TEXT"}))
        return HolderText(AElement, FTextDefault) ? 0 : -1;
    if (Named(AXMLName, {u"R", u"RECT"}))
        return TVKD5ElementGraficzny::AddElement(AElement, QStringLiteral("XY"));
    struct IntegerName
    {
        const char16_t* shortName;
        const char16_t* longName;
        int32_t* target;
    };
    // Each row ties two names to the field they fill, so a further whole-number property needs
    // just one more row. The pointers lead into this object, which is why the table is built anew
    // on each call.
    const IntegerName integers[] = {
        {u"AE", u"ANGLE", &FAngle},
        {u"FH", u"FONTHEIGHT", &FFontHeight},
        {u"LC", u"LINESCOUNT", &FLinesCount},
        {u"MXL", u"MAXLINES", &FMaxLines},
        {u"MXC", u"MAXCHARS", &FMaxChars},
        {u"MGL", u"MARGINLEFT", &FMarginLeft},
        {u"MGR", u"MARGINRIGHT", &FMarginRight},
    };
    for (const IntegerName& n : integers)
        if (Named(AXMLName, {n.shortName, n.longName}))
            return HolderInteger(AElement, *n.target) ? 0 : -1;
    QString text;
    // The text is read first, and if that fails the alignment is not touched. If the text is read
    // but unknown, the alignment falls back to left.
    if (Named(AXMLName, {u"AL", u"ALIGN"}))
        return HolderText(AElement, text) && ReadAlign(text, true, FAlign) ? 0 : -1;
    if (Named(AXMLName, {u"MGLT", u"MARGINLEFTTYPE"}))
        return HolderText(AElement, text) && ReadMarginType(text, FMarginLeftType) ? 0 : -1;
    if (Named(AXMLName, {u"MGRT", u"MARGINRIGHTTYPE"}))
        return HolderText(AElement, text) && ReadMarginType(text, FMarginRightType) ? 0 : -1;
    if (Named(AXMLName, {u"DC", u"DECCHAR"})) {
        if (!HolderText(AElement, text))
            return -1;
        // Of a longer text the first character counts. An empty text stores the null character,
        // which makes GetDecimalChar ask the form for its default.
        FDecimalChar = text.isEmpty() ? QChar(0) : text[0];
        return 0;
    }
    return TVKD5ElementGraficzny::AddElement(AElement, AXMLName);
}

void TVKD5MemoLabel::Assign(TVKD5ElementFormularza* Source)
{
    TVKD5ElementGraficzny::Assign(Source);
    if (auto* source = CachedCast<TVKD5MemoLabel>(Source)) {
        FAlign = source->FAlign;
        FAngle = source->FAngle;
        // A null character is copied as null, so the copy looks up the default through its own
        // form. If the source has already looked it up, the copy gets that character instead.
        FDecimalChar = source->FDecimalChar;
        FFontHeight = source->FFontHeight;
        FLinesCount = source->FLinesCount;
        FMarginLeft = source->FMarginLeft;
        FMarginLeftType = source->FMarginLeftType;
        FMarginRight = source->FMarginRight;
        FMarginRightType = source->FMarginRightType;
        FMaxChars = source->FMaxChars;
        FMaxLines = source->FMaxLines;
    }
}

TRect TVKD5MemoLabel::GetRect(bool Useangle)
{
    return TurnedIf(TwoPointRect(), Useangle, FAngle);
}

QChar TVKD5MemoLabel::GetDecimalChar()
{
    // The default is fetched on first use and then kept, so a later change of the form's default
    // does not reach this label. While the label has no form, null is returned and the next call
    // tries again.
    if (FDecimalChar.isNull())
        if (TVKD5DefinicjaFormularza* def = DefinicjaFormularza())
            FDecimalChar = def->GetDefaultDecimalChar();
    return FDecimalChar;
}

} // namespace model
