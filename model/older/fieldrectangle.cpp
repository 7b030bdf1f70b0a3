/*
 * Models the outline of a data field on a page and writes field-position corrections as text. The
 * outline's text decides whether it shows: UpdateTextAndParam fetches it from the design, SetText
 * clears bgs_transform when it changes, and the next Transform prepares pen and brush. Paint draws
 * only for the highlight text and calls Transform first. Corrections hold a rectangle and add one
 * line each, which the correction set encloses between its opening and closing lines.
 */
#include "model/older/fieldrectangle.h"

#include "model/older/attributes.h"
#include "model/older/classinfo_p.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"

#include "core/xml/xmldom.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

namespace model {

VKD2_GRAPH_IMPL(TVKD2FieldRectangle)

VKD2_GRAPH_IMPL(TVKD2FieldCorrect)

VKD2_GRAPH_IMPL(TVKD2FieldsCorrect)

namespace {

// These codes belong to this file; kFieldSymbolKey is 3 here but 1 among the field definition
// keys.
enum : int { kXYKey = 1, kRectKey = 2, kFieldSymbolKey = 3 };

// The frame's pen: black, dashed geometric style, 2 device pixels wide.
constexpr TVKD2PenStyles kMouseFramePenStyle = 130;
constexpr TColor kMouseFrameFill = 0x00FFFF;

// The five XML special characters as entities, for attribute values.
QString EscapeAttribute(const QString& AText)
{
    return core::XMLEscape(AText).replace(u'\'', QStringLiteral("&apos;"));
}

} // namespace

// ---------------------------------------------------------------------------
// TVKD2FieldRectangle

bool TVKD2FieldRectangle::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    // Other attributes are refused with false, which is why Transform adds its pen and brush
    // through the base class.
    return dynamic_cast<TVKD2CustomLayer*>(AAttribute) && TVKD2SimpleElement::AddAttribute(AAttribute);
}

bool TVKD2FieldRectangle::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2SimpleElement::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case kXYKey:
        SetXY(PointsOf(Values));
        return true;
    case kRectKey: {
        const TPoints points = PointsOf(Values);
        // Two points are opposite corners in any order: (30,40) and (10,20) become the outline of
        // the rectangle 10,20 to 30,40. Any other number of points is taken as the outline itself.
        if (points.size() == 2) {
            TPoints corners;
            RectToPoints(PointsBoundsRect(points), false, corners);
            SetXY(corners);
        } else {
            SetXY(points);
        }
        return true;
    }
    case kFieldSymbolKey:
        FFieldSymbol = Values.front().AsString();
        return true;
    default:
        return false;
    }
}

bool TVKD2FieldRectangle::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    switch (Index) {
    case kRectKey:
        // The outline is written under XY.
        ASymbol = KeyName(kRectKey);
        Values.clear();
        // Reported as empty but still answered with true, so a caller counting up goes on to the
        // field symbol at index 3.
        IsNull = true;
        return true;
    case kFieldSymbolKey:
        ASymbol = KeyName(kFieldSymbolKey);
        Values = {platform::Variant(FFieldSymbol)};
        IsNull = false;
        return true;
    default:
        return TVKD2SimpleElement::GetParamValues(Index, ASymbol, Values, IsNull);
    }
}

TVKD2BasicGraph* TVKD2FieldRectangle::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2SimpleElement::GetDuplicate(ACopy);
    // Only the symbol is carried over here; FText belongs to the document being shown and is not
    // copied.
    if (result != this)
        static_cast<TVKD2FieldRectangle*>(result)->FFieldSymbol = FFieldSymbol;
    return result;
}

TPoints TVKD2FieldRectangle::GetPoints(TPaintParams*, bool, bool AOnlyRect)
{
    TPoints points = FXY;
    if (!AOnlyRect)
        return points;
    auto* pen = dynamic_cast<TVKD2Pen*>(AttributeByClass(TVKD2Pen::StaticClass()));
    // Until Transform has made a pen the width is 0, and the outline comes back unwidened.
    const int w = pen ? pen->Width() : 0;
    if (w == 0 || points.empty())
        return points;
    // Each point moves away from the centre by the pen width: with width 2 and X from 10 to 30,
    // the centre is 20 and the sides become 8 and 32. A coordinate equal to the centre moves up by
    // the width.
    TPoint centre;
    PointsCenter(points, centre);
    for (TPoint& p : points) {
        p.X += p.X < centre.X ? -w : w;
        p.Y += p.Y < centre.Y ? -w : w;
    }
    return points;
}

void TVKD2FieldRectangle::SetText(const QString& Value)
{
    // Unchanged text keeps bgs_transform, so repeated updates don't set up the pen and brush
    // again.
    if (Value == FText)
        return;
    FText = Value;
    Exclude(bgs_transform);
}

void TVKD2FieldRectangle::UpdateTextAndParam(TPaintParams* APaintParams)
{
    if (ID() == 0 || Has(bgs_NoTextChange))
        return;
    QString text;
    // With no design or no text found, the text becomes empty, which also removes a highlight left
    // from before.
    if (!FFormulDesign
        || !FFormulDesign->GetTempTextForElement(this, APaintParams ? APaintParams->FormulDataID : QString(),
                                                 APaintParams ? APaintParams->PanelID : 0, text))
        text.clear();
    SetText(text);
}

bool TVKD2FieldRectangle::Transform(TPaintParams* APaintParams)
{
    const bool result = TVKD2SimpleElement::Transform(APaintParams);
    if (!Has(bgs_transform)) {
        auto* pen = dynamic_cast<TVKD2Pen*>(AttributeByClass(TVKD2Pen::StaticClass()));
        if (!pen) {
            pen = new TVKD2Pen(FFormulDesign);
            // The base class is named explicitly because this class's own AddAttribute accepts
            // only layers and would refuse the pen.
            TVKD2SimpleElement::AddAttribute(pen);
        }
        auto* brush = dynamic_cast<TVKD2Brush*>(AttributeByClass(TVKD2Brush::StaticClass()));
        if (!brush) {
            brush = new TVKD2Brush(FFormulDesign);
            TVKD2SimpleElement::AddAttribute(brush);
        }
        if (VisibleMouseFrame()) {
            brush->SetStyle(0);
            brush->SetColor(kMouseFrameFill);
            pen->SetColor(0);
            pen->SetStyle(kMouseFramePenStyle);
            const TVKD2Scaler* scaler = APaintParams ? APaintParams->Scaler : nullptr;
            // Two device pixels are converted to logical units, so the frame keeps its thickness
            // on screen at different scales. Without a scaler the width is 2 logical units.
            pen->SetWidth(scaler ? scaler->PixToLog(TPoint{2, 0}).X : 2);
            pen->Exclude(bgs_transform);
        }
        Include(bgs_transform);
    }
    TransformAttributes(APaintParams);
    return result;
}

void TVKD2FieldRectangle::Paint(TPaintParams* APaintParams)
{
    if (!(VisibleCalcFrame() || VisibleDataRequiredFrame() || VisibleMouseFrame()))
        return;
    // Transform has to run before PaintAttributes, since it creates the pen and brush on first
    // use.
    if (!APaintParams || !APaintParams->MetaGraphic || !Transform(APaintParams) || !CheckPaint(APaintParams))
        return;
    PaintAttributes(APaintParams);
    TVKD2MetaGraphic& g = *APaintParams->MetaGraphic;
    // Pen AND NOT screen, twice: the fill tints the page like a highlighter and
    // the printed text stays readable.
    g.UseROP(R2_MASKPENNOT);
    // Both passes are needed. With a pen channel of 255, a white page channel goes 255, 0, 255 and
    // a black one 0, 255, 0, so page and print survive; with a pen channel of 0 the result is 0.
    // One pass alone would leave the page inverted.
    g.Polygon(FXY);
    g.Polygon(FXY);
    g.UseROP(R2_NOT);
    // Later records of the list draw with the ordinary mode again.
    g.UseROP(R2_COPYPEN);
}

// ---------------------------------------------------------------------------
// TVKD2FieldCorrect

bool TVKD2FieldCorrect::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2CustomFieldCorrect::AddParamValues(ASymbol, Values))
        return true;
    if (KeyCode(ASymbol) != kXYKey)
        return false;
    // Cleared first so that sides without a value don't keep old numbers: 10,20 gives left 10, top
    // 20, right 0, bottom 0. Values after the fourth are ignored.
    FRectNew = TRect{};
    int32_t* sides[] = {&FRectNew.Left, &FRectNew.Top, &FRectNew.Right, &FRectNew.Bottom};
    for (size_t i = 0; i < Values.size() && i < 4; ++i)
        *sides[i] = Values[i].AsInteger();
    return true;
}

bool TVKD2FieldCorrect::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index != kXYKey)
        return TVKD2CustomFieldCorrect::GetParamValues(Index, ASymbol, Values, IsNull);
    ASymbol = KeyName(kXYKey);
    Values = {platform::Variant(FRectNew.Left), platform::Variant(FRectNew.Top), platform::Variant(FRectNew.Right),
              platform::Variant(FRectNew.Bottom)};
    // Never marked empty, even when all four sides are 0.
    IsNull = false;
    return true;
}

void TVKD2FieldCorrect::SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData)
{
    TVKD2CustomFieldCorrect::SaveToStrings(AStrings, AFormulsDefinitions, AFormulData);
    // The sides are written in the order AddParamValues reads them. The symbol is escaped because
    // a quote in it would end the attribute early.
    AStrings.Add(QStringLiteral("<FC S=\"") + EscapeAttribute(FieldSymbol()) + QStringLiteral("\"><XY>")
                 + QString::number(FRectNew.Left) + u',' + QString::number(FRectNew.Top) + u','
                 + QString::number(FRectNew.Right) + u',' + QString::number(FRectNew.Bottom)
                 + QStringLiteral("</XY></FC>"));
}

// ---------------------------------------------------------------------------
// TVKD2FieldsCorrect

void TVKD2FieldsCorrect::SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData)
{
    TVKD2CustomFieldsCorrect::SaveToStrings(AStrings, AFormulsDefinitions, AFormulData);
    AStrings.Add(QStringLiteral("<FSC ID=\"") + EscapeAttribute(ID()) + QStringLiteral("\" T=\"")
                 + EscapeAttribute(FTitle) + QStringLiteral("\">"));
    // Corrections follow in list order between the two lines; an empty set still writes both.
    for (int i = 0; i < Count(); ++i)
        FieldCorrect(i)->SaveToStrings(AStrings, AFormulsDefinitions, AFormulData);
    AStrings.Add(QStringLiteral("</FSC>"));
}

} // namespace model
