/*
 * Lays out and records three kinds of text: a label fitted to the width of its rectangle, a row of
 * cells holding one character each, and a memo of several lines with alignment and margins. Text
 * and settings come in through AddParamValues or, for elements with an ID, from the design through
 * UpdateTextAndParam. Paint calls Transform, which measures on the canvas, leaves start points in
 * PStart, advances in FTabPitch and the chosen font in the internal font attribute, and then
 * records the result with TextOut. The flag bgs_transform marks a layout as done; a changed text
 * clears it, so the next Transform works again. Measuring uses whatever font the canvas holds, so
 * UseLogFont has to come before a width is asked for.
 */
#include "model/older/textelements.h"

#include "model/older/attributes.h"
#include "model/older/classinfo_p.h"
#include "model/older/pageelements.h"
#include "model/older/paramtext.h"
#include "model/older/xmlnode.h"
#include "render/canvas/canvas.h"
#include "render/canvas/drawingsettings.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"

#include "platform/runtime/formatsettings.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

namespace model {

VKD2_ABSTRACT_IMPL(TVKD2TextElement)

VKD2_GRAPH_IMPL(TVKD2LabelElement)
VKD2_GRAPH_IMPL(TVKD2CellLabelElement)
VKD2_GRAPH_IMPL(TVKD2MemoElement)

namespace {

// Key codes (shared by the three classes where they agree).
enum : int { kRectKey = 1, kTextKey = 2, kAngleKey = 3 };
enum : int { kLabelHideKey = 4 };
// Codes 4 and 5 have no key here; GetParamValues answers them with an empty name and a null value.
enum : int { kCellAlignKey = 6, kCellHideKey = 7 };
enum : int {
    kMemoFontHeightKey = 4,
    kMemoLinesKey = 5,
    kMemoMaxLinesKey = 6,
    kMemoMaxCharsKey = 7,
    kMemoAlignKey = 8,
    kMemoMarginLeftKey = 9,
    kMemoMarginRightKey = 10,
    kMemoMarginLeftTypeKey = 11,
    kMemoMarginRightTypeKey = 12,
    kMemoDecCharKey = 13,
    kMemoHideKey = 14,
};
// Value names: alignments from 21 on, margin types from 31 on.
enum : int { kFirstAlignName = 21, kFirstMarginTypeName = 31 };

// The numbers are offsets from kFirstAlignName, so the value name with code 23 means alCenter. The
// cell label takes the first three by name, the memo all five.
enum : int { alLeft = 0, alRight = 1, alCenter = 2, alJustify = 3, alDecimal = 4 };
// A floating margin may shrink when the text needs its room; a fixed one is taken off the room
// before the text is fitted.
enum : int { mtFloat = 0, mtFixed = 1 };

// The enlargement of small fonts and the general height factor, in the single
// precision the layout has always used.
constexpr float kSmallFontFactor = 1.2f;
constexpr float kHeightFactor = 1.0f;
// Heights below this are enlarged, so 369 is and 370 is not.
constexpr int32_t kSmallFontLimit = 370;
// A print-mark label is widened at most this far from its left edge.
constexpr int32_t kMaxPrintMarkWidth = 13500;

// Halves to even. rint rounds as nearbyint does in the default rounding mode, without
// saving and restoring the floating-point environment around it (which costs more
// than the rounding itself in extended precision).
int32_t RoundInt(long double v)
{
    return int32_t(std::rint(v));
}

// Drops the fraction, so a font width or height computed from a proportion is not rounded up past
// the room it was meant for.
int32_t Trunc(double v)
{
    return int32_t(v);
}

// Works on a copy. Escapement and orientation are in tenths of a degree and are set to the same
// value, so the characters turn together with their base line.
TLogFontW WithEscapement(TLogFontW font, int angle)
{
    if (angle != 0) {
        font.lfEscapement = angle;
        font.lfOrientation = angle;
    }
    return font;
}

// A number, or a value name numbered from AFirstName on; false leaves the value.
bool ReadNamedNumber(const platform::Variant& AValue, int AFirstName, int ACount,
                     const std::function<int(const QString&)>& AKeyCode, int& AResult)
{
    // A number is taken as it stands; the range applies to names. With AFirstName 21 and ACount 3,
    // a name of code 23 gives 2, while code 24 returns false and AResult keeps the caller's value.
    if (platform::VarIsNumeric(AValue)) {
        AResult = AValue.AsInteger();
        return true;
    }
    const int code = AKeyCode(AValue.AsString());
    if (code < AFirstName || code >= AFirstName + ACount)
        return false;
    AResult = code - AFirstName;
    return true;
}

// Measures in the font last selected on the canvas. An empty text is 0 wide without asking the
// canvas.
int32_t TextWidthOf(TVKD2CustomCanvas& ACanvas, const QString& AText)
{
    return AText.isEmpty() ? 0 : ACanvas.TextWidth(AText);
}

// The width of one line of text as the canvas lays it out without prefixes: a tab
// takes the place of one blank.
int32_t LaidOutWidth(TVKD2CustomCanvas& ACanvas, const QString& ALine)
{
    // The text is copied only when it holds a tab; other lines are measured where they are.
    if (!ALine.contains(u'\t'))
        return TextWidthOf(ACanvas, ALine);
    return TextWidthOf(ACanvas, QString(ALine).replace(u'\t', u' '));
}

// Natural advances of a line, one entry per character and a last 0.
std::vector<int32_t> NaturalPitch(TVKD2CustomCanvas& ACanvas, const QString& ALine)
{
    std::vector<int32_t> pitch(size_t(ALine.size()) + 1, 0);
    ACanvas.GetFontWidths(ALine, pitch);
    return pitch;
}

} // namespace

// Label texts that ApplyPrintMark exchanges for the footer text. It compares them without regard
// to case.
QStringList PrintMarkTexts()
{
    return {QStringLiteral("Wydrukowano z programu do wypełniania formularzy"),
            QStringLiteral("Wydruk z programu do wypełniania formularzy")};
}

// Label texts that ApplyPrintMark clears. Here the comparison is exact, case included.
QStringList SiteAddresses()
{
    return {QStringLiteral("http://www.formularze.example.pl"), QStringLiteral("https://www.formularze.example.pl")};
}

// ---------------------------------------------------------------------------
// TVKD2TextElement

TVKD2TextElement::TVKD2TextElement(IVKD2GraphDesign* ADesigner) : TVKD2SimpleElement(ADesigner)
{ }

TVKD2TextElement::~TVKD2TextElement() = default;

// The field has to be set before the call: SyncFontAttribute compares the fields with the font
// attribute and replaces the attribute when they differ. The name and style setters work the same
// way.
void TVKD2TextElement::SetFontColor(TColor Value)
{
    FFontColor = Value;
    SyncFontAttribute();
}

void TVKD2TextElement::SetFontName(const QString& Value)
{
    FFontName = Value;
    SyncFontAttribute();
}

void TVKD2TextElement::SetFontStyles(TFontStyles Value)
{
    FFontStyles = Value;
    SyncFontAttribute();
}

// Empty both without a list and with an empty one; GetParamValues tells the two apart by testing
// FHideFilters itself.
QString TVKD2TextElement::HideFilter() const
{
    return FHideFilters ? FHideFilters->CommaText() : QString();
}

// Even an empty Value leaves a list behind, so GetParamValues then reports an empty filter and not
// a null one. Whether the element is hidden is decided in SetText.
void TVKD2TextElement::SetHideFilter(const QString& Value)
{
    if (!FHideFilters)
        FHideFilters = std::make_unique<platform::TStringList>();
    FHideFilters->SetCommaText(Value);
}

int TVKD2TextElement::GetFontHeight() const
{
    const TRect r = PointsBoundsRect(FXY);
    return r.Bottom - r.Top;
}

// Takes fonts and layers and refuses other kinds. SyncFontAttribute and KeepLayoutFont call the
// simple element's version directly and so go past this test.
bool TVKD2TextElement::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    if (!dynamic_cast<TVKD2CustomFont*>(AAttribute) && !dynamic_cast<TVKD2CustomLayer*>(AAttribute))
        return false;
    return TVKD2SimpleElement::AddAttribute(AAttribute);
}

// Copies through the common getters and setters, so one body serves the three classes. When the
// base hands back this same element there is nothing to copy. The font fields are written
// directly, which keeps SyncFontAttribute from replacing attributes on the copy.
TVKD2BasicGraph* TVKD2TextElement::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2SimpleElement::GetDuplicate(ACopy);
    if (result == this)
        return result;
    auto* copy = static_cast<TVKD2TextElement*>(result);
    copy->FFontColor = FFontColor;
    copy->FFontName = FFontName;
    copy->FFontStyles = FFontStyles;
    copy->SetText(GetText());
    copy->SetAlign(GetAlign());
    copy->SetAngle(GetAngle());
    copy->SetDefLineCount(GetDefLineCount());
    copy->SetMaxLines(GetMaxLines());
    copy->SetMaxChars(GetMaxChars());
    copy->SetFontHeight(GetFontHeight());
    copy->SetMargin(0, GetMargin(0));
    copy->SetMargin(1, GetMargin(1));
    copy->SetMarginType(0, GetMarginType(0));
    copy->SetMarginType(1, GetMarginType(1));
    if (FHideFilters) {
        // The copy gets a list of its own, so a later SetHideFilter on one element leaves the
        // other's filter alone.
        copy->FHideFilters = std::make_unique<platform::TStringList>();
        copy->FHideFilters->Assign(*FHideFilters);
    }
    return result;
}

// The rectangle lies unturned in FXY and the angle is applied on demand around the first point,
// the same pivot the memo layout uses. With fewer than two points the result is empty.
TPoints TVKD2TextElement::RectCorners(bool AUseTransformate) const
{
    TPoints corners;
    if (FXY.size() < 2)
        return corners;
    RectToPoints(TRect{FXY[0].X, FXY[0].Y, FXY[1].X, FXY[1].Y}, false, corners);
    if (AUseTransformate && GetAngle() != 0)
        RotatePoints(corners, FXY[0], GetAngle());
    return corners;
}

TPoints TVKD2TextElement::GetPoints(TPaintParams*, bool AUseTransformate, bool)
{
    return RectCorners(AUseTransformate);
}

TRect TVKD2TextElement::GetRect(TPaintParams*, bool AUseTransformate)
{
    // Angles are tenths of a degree, so multiples of 3600 are full turns and count as unturned.
    // For a turned element the result is the upright box around the turned corners.
    if (AUseTransformate && GetAngle() % 3600 != 0)
        return PointsBoundsRect(RectCorners(true));
    return PointsBoundsRect(FXY);
}

// An unturned rectangle includes its left and top edges but not its right and bottom ones: from 0
// to 100, 0 hits and 100 does not. A turned one is tested as a polygon.
bool TVKD2TextElement::PtIn(TPaintParams* APaintParams, TPoint APoint)
{
    if (GetAngle() % 3600 != 0)
        return PointInPolygon(APoint, GetPoints(APaintParams, true, false));
    const TRect r = GetRect(APaintParams, true);
    return APoint.X >= r.Left && APoint.X < r.Right && APoint.Y >= r.Top && APoint.Y < r.Bottom;
}

// Only the position turns with the points; the turn itself is kept in the angle. The offset to the
// second point is saved first and restored afterwards, so FXY stays an upright rectangle. Corners
// (0,0) and (100,20) turned by 900 around (0,0) keep their values, and the angle grows by 900.
// Without the restoring, the turn would count twice, once in the points and once in the angle.
void TVKD2TextElement::Rotate(TPoint ARotatePoint, int AAngle)
{
    const bool two = FXY.size() >= 2;
    const TPoint diff = two ? TPoint{FXY[1].X - FXY[0].X, FXY[1].Y - FXY[0].Y} : TPoint{};
    TVKD2SimpleElement::Rotate(ARotatePoint, AAngle);
    if (two)
        FXY[1] = TPoint{FXY[0].X + diff.X, FXY[0].Y + diff.Y};
    SetAngle(GetAngle() + AAngle);
}

void TVKD2TextElement::ScaleSize(const TVKD2Scaler& AScaler)
{
    const int angle = GetAngle();
    if (angle % 3600 == 0 || FXY.size() < 2) {
        TVKD2SimpleElement::ScaleSize(AScaler);
        return;
    }
    // Scaled in the element's own frame, so the rectangle keeps its orientation.
    RotatePoints(FXY, FXY[0], angle);
    TVKD2SimpleElement::ScaleSize(AScaler);
    // Turns back around the first point as scaled. The first rotation left that point in place, so
    // both turns use the same corner of the rectangle.
    RotatePoints(FXY, FXY[0], -angle);
}

// Handles hiding only: the element is hidden while its whole text is an entry of the filter list.
// The overrides store the text themselves. A change of the hidden state also asks for a new
// layout.
void TVKD2TextElement::SetText(const QString& Value)
{
    const bool hide = FHideFilters && FHideFilters->IndexOf(Value) >= 0;
    if (hide == Has(bgs_hide))
        return;
    if (hide)
        Include(bgs_hide);
    else
        Exclude(bgs_hide);
    Exclude(bgs_transform);
}

// Takes text and font data from the design by ID. Elements with ID 0, without a design or flagged
// bgs_NoTextChange keep what they have.
void TVKD2TextElement::UpdateTextAndParam(TPaintParams* APaintParams)
{
    if (ID() == 0 || Has(bgs_NoTextChange) || !FFormulDesign)
        return;
    QString text;
    TRParamForFieldData param;
    if (!FFormulDesign->GetVisibleTextAndParamForElement(ID(), APaintParams ? APaintParams->FormulDataID : QString(),
                                                         text, param)) {
        // Remembers the failed lookup, so later calls return at once and do not ask the design
        // again for as long as the flag is set.
        Include(bgs_NoTextChange);
        return;
    }
    SetText(text);
    // The three fields are set directly and synced once; going through the setters could replace
    // the font attribute up to three times.
    FFontColor = param.FDataColor;
    FFontName = param.FontName;
    FFontStyles = param.FontStyles;
    SyncFontAttribute();
}

// A text node with an unsplit key is handed to AddParamValues as one single value. Other nodes
// take the simple element's way.
bool TVKD2TextElement::LoadParamsFromNode(const TXMLNode& XMLNode, TVKD2ClassesRegister* RegisterList)
{
    if (XMLNode.IsTextElement() && IsUnsplitKey(XMLNode.NodeName())) {
        AddParamValues(XMLNode.NodeName(), {platform::Variant(ReadUnsplitParamText(XMLNode.Text()))});
        return true;
    }
    return TVKD2SimpleElement::LoadParamsFromNode(XMLNode, RegisterList);
}

TVKD2InternalFont* TVKD2TextElement::InternalFont() const
{
    return dynamic_cast<TVKD2InternalFont*>(AttributeByClass(TVKD2InternalFont::StaticClass()));
}

// Null when the element has no font attribute; LayoutFont then returns false and there is nothing
// to draw with.
TVKD2Font* TVKD2TextElement::FontAttribute() const
{
    return dynamic_cast<TVKD2Font*>(AttributeByClass(TVKD2Font::StaticClass()));
}

// Brings the font attribute in line with the colour, name and style fields. The attribute held so
// far is not altered: a duplicate is changed and takes its place, so another holder of the old one
// sees no difference. An empty FFontName matches whatever face the attribute has.
void TVKD2TextElement::SyncFontAttribute()
{
    TVKD2Font* font = FontAttribute();
    if (font && font->Color() == FFontColor && font->Style() == FFontStyles
        && (FFontName.isEmpty() || platform::SameText(FFontName, font->FontName())))
        return;
    auto* changed = font ? static_cast<TVKD2Font*>(font->GetDuplicate(true)) : new TVKD2Font(FFormulDesign);
    // An element without a name of its own keeps the face it has.
    if (!FFontName.isEmpty())
        changed->SetFontName(FFontName);
    changed->SetColor(FFontColor);
    changed->SetStyle(FFontStyles);
    changed->SetWeight((FFontStyles & fsBold) ? 600 : 400);
    // The old attribute goes only after the duplicate was made from it, since removing it may
    // release it. A new one that is refused has no holder and is freed here.
    if (font)
        RemoveAttributes({font});
    if (!TVKD2SimpleElement::AddAttribute(changed))
        FreeIfUnheld(changed);
}

// Starts from an empty description and fills in face, weight and style; height, width and angle
// are left at 0 for the caller. The label asks for the charset, the cell label and the memo do
// not.
bool TVKD2TextElement::LayoutFont(TLogFontW& AFont, bool AWithCharset) const
{
    const TVKD2Font* attr = FontAttribute();
    if (!attr)
        return false;
    AFont = TLogFontW{};
    if (AWithCharset && attr->Charset() != 0)
        AFont.lfCharSet = uint8_t(attr->Charset());
    const QString face = attr->FontName();
    // The characters as they are: utf16() would copy a literal to end it with a zero.
    SetFaceName(AFont, reinterpret_cast<const char16_t*>(face.constData()), int(face.size()));
    const TFontStyles style = attr->Style();
    AFont.lfWeight = (style & fsBold) ? 800 : 400;
    // A stored weight takes precedence over the one derived from the bold style; 0 stands for none
    // stored.
    if (attr->StoredWeight() != 0)
        AFont.lfWeight = attr->Weight();
    AFont.lfItalic = (style & fsItalic) ? 1 : 0;
    AFont.lfUnderline = (style & fsUnderline) ? 1 : 0;
    AFont.lfStrikeOut = (style & fsStrikeOut) ? 1 : 0;
    return true;
}

// Puts the layout's font into the internal font attribute, creating that on first use. Transform
// calls it, so the font is in place before Paint reaches PaintAttributes.
void TVKD2TextElement::KeepLayoutFont(const TLogFontW& AFont)
{
    TVKD2InternalFont* internal = InternalFont();
    if (!internal) {
        internal = new TVKD2InternalFont(FFormulDesign);
        if (!TVKD2SimpleElement::AddAttribute(internal)) {
            FreeIfUnheld(internal);
            return;
        }
    }
    internal->SetLogFont(AFont);
}

// Changes AHeight in place and returns the old height minus the new one. Callers add that to the
// top, so the lower edge stays put. At 100 percent a height of 300 becomes 360 and the result is
// -60, which starts the text 60 higher. At 50 percent 400 becomes 200 and the result is 200. A
// percentage of 0 counts as 100.
int32_t TVKD2TextElement::ApplyHeightFactor(int32_t& AHeight, int32_t AFontScalePercent)
{
    const long double s = AFontScalePercent == 0 ? 100 : AFontScalePercent;
    // The limit is compared with the height before scaling, so 400 shown at 50 percent is not
    // enlarged although it ends up below 370.
    const long double factor = AHeight < kSmallFontLimit
        ? static_cast<long double>(kSmallFontFactor) * kHeightFactor * s / 100
        : s / 100 * kHeightFactor;
    const int32_t height = RoundInt(AHeight * factor);
    const int32_t dy = AHeight - height;
    AHeight = height;
    return dy;
}

// Values must not be empty; the three callers test that before they call.
bool TVKD2TextElement::ReadHideFilter(const TVariants& Values)
{
    SetHideFilter(Values.front().AsString());
    return true;
}

// Works on a copy, so the stored text keeps its line breaks. The memo joins its lines with CR LF,
// which this turns into plain LF.
QString TVKD2TextElement::TextForWriting(const QString& AText)
{
    return QString(AText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// ---------------------------------------------------------------------------
// TVKD2LabelElement

void TVKD2LabelElement::SetText(const QString& Value)
{
    // Comes before the comparison, so a filter list set since the last call takes effect even when
    // the text is the same.
    TVKD2TextElement::SetText(Value);
    if (Value == FText)
        return;
    FText = Value;
    Exclude(bgs_transform);
}

bool TVKD2LabelElement::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    switch (KeyCode(ASymbol)) {
    case kRectKey:
        SetXY(PointsOf(Values));
        return true;
    case kTextKey:
        if (Values.empty())
            return true;
        SetText(Values.front().AsString());
        return true;
    case kAngleKey:
        if (!Values.empty())
            FAngle = Values.front().AsInteger();
        return true;
    case kLabelHideKey:
        return Values.empty() || ReadHideFilter(Values);
    default:
        return TVKD2TextElement::AddParamValues(ASymbol, Values);
    }
}

bool TVKD2LabelElement::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    switch (Index) {
    case kTextKey:
        ASymbol = KeyName(Index);
        Values = {platform::Variant(TextForWriting(FText))};
        IsNull = false;
        return true;
    case kAngleKey:
        ASymbol = KeyName(Index);
        Values = {platform::Variant(int32_t(FAngle))};
        IsNull = false;
        return true;
    case kLabelHideKey:
        ASymbol = KeyName(Index);
        Values = {platform::Variant(HideFilter())};
        // Null means that no list was ever set; a list without entries is reported as an empty
        // text.
        IsNull = !FHideFilters;
        return true;
    default:
        return TVKD2TextElement::GetParamValues(Index, ASymbol, Values, IsNull);
    }
}

// Rewrites the label's own text and points, not just its layout, while a footer replacement is in
// force. Transform calls it ahead of reading the rectangle, so the fitting below already works
// with the new width.
void TVKD2LabelElement::ApplyPrintMark(TVKD2CustomCanvas& ACanvas)
{
    if (!FooterReplacement())
        return;
    if (SiteAddresses().contains(FText)) {
        FText.clear();
        return;
    }
    if (!PrintMarkTexts().contains(FText, Qt::CaseInsensitive))
        return;
    const QString oldText = FText;
    FText = FooterText();
    if (FXY.size() < 2)
        return;
    const TRect r = PointsBoundsRect(FXY);
    const int32_t w = r.Right - r.Left + 1;
    const int32_t oldWidth = TextWidthOf(ACanvas, oldText);
    // The rectangle grows or shrinks in the ratio of the two text widths, so both must be measured
    // in the same font. With an old text 200 wide, a new one 300 wide and w 1000, extra is 1500 -
    // 1000 = 500. An old width of 0 gives no ratio and leaves the width as it is.
    const int32_t extra = oldWidth == 0 ? 0 : RoundInt(double(TextWidthOf(ACanvas, FText)) / double(oldWidth) * w) - w;
    int32_t right = std::min(FXY[1].X + extra, FXY[0].X + kMaxPrintMarkWidth);
    if (TVKD2PageDef* page = PageBeingPainted()) {
        const int32_t pageRight = page->GetRect(nullptr, false).Right;
        if (right > pageRight) {
            // Past the page's right edge the label slides left by the overshoot and keeps its
            // width: a right edge of 1050 on a page ending at 1000 moves both sides by 50.
            FXY[0].X -= right - pageRight;
            right = pageRight;
        }
    }
    FXY[1].X = right;
}

// Fits the whole text to the width of the rectangle, stretching as well as shrinking it. The
// attributes are transformed on each call, even when the layout still stands.
bool TVKD2LabelElement::Transform(TPaintParams* APaintParams)
{
    const bool result = TransformAttributes(APaintParams);
    if (Has(bgs_transform))
        return result;
    TVKD2CustomCanvas* canvas = APaintParams ? APaintParams->Canvas() : nullptr;
    if (!canvas)
        return false;
    // Set ahead of the early exits, so a label without text or font is not examined again until
    // the flag is cleared. Without a canvas the flag stays clear and a later call can still do the
    // layout.
    Include(bgs_transform);
    // 1. (The font's description is read here: there is none without the attribute.)
    TLogFontW font;
    if (FText.isEmpty() || !LayoutFont(font, true))
        return result;
    // 2.
    ApplyPrintMark(*canvas);
    if (FText.isEmpty())
        return result;
    // 3.
    const TRect r = PointsBoundsRect(FXY);
    // Both edge units count: points at 100 and 199 make a width of 100. The height below is taken
    // the same way.
    const int32_t w = r.Right - r.Left + 1;
    if (w == 0 || FXY.empty())
        return false;
    font.lfHeight = r.Bottom - r.Top + 1;
    font = WithEscapement(font, FAngle);
    // 4. The drawn font keeps its natural width; the advances do the fitting.
    KeepLayoutFont(font);
    canvas->UseLogFont(font);
    // 5.
    const int32_t average = canvas->GetTextMetrics().tmAveCharWidth;
    // Selects the font anew, because lfWidth changes between calls. The result is at least 1,
    // since the fitting divides by it.
    const auto measure = [&] {
        canvas->UseLogFont(font);
        return std::max(canvas->TextWidth(FText), 1);
    };
    font.lfWidth = average;
    int32_t cx = measure();
    // One proportional step in either direction: with average 50, measured width 1000 and w 800
    // the font width becomes 40, with w 1500 it becomes 75. Real widths need not follow exactly,
    // so the loop below narrows further if the text is still too wide.
    if (cx != w) {
        const int32_t fitted = Trunc(double(w) / cx * average);
        if (fitted != average) {
            font.lfWidth = fitted;
            cx = measure();
        }
    }
    while (w < cx && font.lfWidth > 1) {
        const int32_t old = font.lfWidth;
        font.lfWidth = Trunc(double(w) / cx * font.lfWidth);
        // If truncation gives the same width again, one unit is taken off, so each round narrows
        // the font and the loop comes to an end.
        if (font.lfWidth == old)
            --font.lfWidth;
        cx = measure();
    }
    // 6.
    FTabPitch.assign(size_t(FText.size()) + 1, 0);
    // The canvas still holds the fitted font here, while the kept one has lfWidth 0. The advances
    // therefore have to carry the fitted width into the drawing.
    canvas->CalcAddPitch(FText, cx, w, FTabPitch, false);
    // 7.
    PStart = FXY[0];
    return result;
}

void TVKD2LabelElement::Paint(TPaintParams* APaintParams)
{
    // The hidden flag is tested after Transform, so a hidden label is still laid out but records
    // nothing.
    if (!APaintParams || !APaintParams->MetaGraphic || !CheckPaint(APaintParams) || !Transform(APaintParams)
        || Has(bgs_hide))
        return;
    PaintAttributes(APaintParams);
    if (!FText.isEmpty() && !FTabPitch.empty())
        APaintParams->MetaGraphic->TextOut(PStart.X, PStart.Y, FTabPitch, FText);
}

// ---------------------------------------------------------------------------
// TVKD2CellLabelElement

void TVKD2CellLabelElement::SetTruncate(bool Value)
{
    // Cells that do not share one line force truncation, because a longer text is squeezed into a
    // single evenly spaced row starting at the first cell. Cells at Y 10, 10 and 90 thus truncate
    // whatever Value says.
    bool truncate = Value;
    if (FXY.size() >= 3)
        for (size_t i = 2; i < FXY.size(); ++i)
            truncate = truncate || FXY[i].Y != FXY[1].Y;
    if (truncate != FTruncate)
        Exclude(bgs_transform);
    FTruncate = truncate;
}

void TVKD2CellLabelElement::SetAlign(int Value)
{
    FAlign = Value;
    Exclude(bgs_transform);
}

void TVKD2CellLabelElement::SetAngle(int Value)
{
    FAngle = Value;
    Exclude(bgs_transform);
}

// The index is ignored: the result holds the positions of all cells from the last layout, those
// without a character included.
TPoints TVKD2CellLabelElement::GetCharPosition(int) const
{
    TPoints points;
    points.reserve(PStart.size());
    for (const TRCellPosition& p : PStart)
        points.push_back(p.XY);
    return points;
}

// In this class FXY[0] is not a point but the size of a cell, X its width and Y its height. The
// points from index 1 on are the upper left corners of the cells. Code that moves, turns or counts
// points has to keep the two apart.
int TVKD2CellLabelElement::GetFontHeight() const
{
    return FXY.empty() ? 0 : FXY[0].Y;
}

TPoint TVKD2CellLabelElement::GetLinePosition(int) const
{
    return FXY.size() >= 2 ? FXY[1] : TPoint{};
}

// The number of entries the layout makes. With 10 cells and 12 characters it is 10 when truncating
// and 12 otherwise, where the cells become narrower.
int TVKD2CellLabelElement::GetMaxChars() const
{
    const int cells = FXY.empty() ? 0 : int(FXY.size()) - 1;
    return FTruncate ? cells : std::max(cells, int(FText.size()));
}

void TVKD2CellLabelElement::SetText(const QString& Value)
{
    TVKD2TextElement::SetText(Value);
    if (Value == FText)
        return;
    FText = Value;
    Exclude(bgs_transform);
}

bool TVKD2CellLabelElement::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    switch (KeyCode(ASymbol)) {
    case kRectKey:
        SetXY(PointsOf(Values));
        // Repeated with the present value, because the new cells may no longer share one line.
        SetTruncate(FTruncate);
        return true;
    case kTextKey:
        if (!Values.empty())
            SetText(Values.front().AsString());
        return true;
    case kAngleKey:
        if (!Values.empty())
            SetAngle(Values.front().AsInteger());
        return true;
    case kCellAlignKey: {
        // Starts from the present alignment; a name outside the first three leaves it unchanged,
        // and the key still counts as read.
        int align = FAlign;
        if (!Values.empty()
            && ReadNamedNumber(
                Values.front(), kFirstAlignName, 3, [this](const QString& n) { return KeyCode(n); }, align))
            SetAlign(align);
        return true;
    }
    case kCellHideKey:
        return Values.empty() || ReadHideFilter(Values);
    default:
        return TVKD2TextElement::AddParamValues(ASymbol, Values);
    }
}

bool TVKD2CellLabelElement::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    IsNull = false;
    switch (Index) {
    case kTextKey:
        ASymbol = KeyName(Index);
        Values = {platform::Variant(TextForWriting(FText))};
        return true;
    case kAngleKey:
        ASymbol = KeyName(Index);
        Values = {platform::Variant(int32_t(FAngle))};
        return true;
    case 4:
    case 5:
        // No keys of their own.
        ASymbol.clear();
        Values.clear();
        IsNull = true;
        return true;
    case kCellAlignKey:
        ASymbol = KeyName(Index);
        Values = {platform::Variant(int32_t(FAlign))};
        return true;
    case kCellHideKey:
        ASymbol = KeyName(Index);
        Values = {platform::Variant(HideFilter())};
        IsNull = !FHideFilters;
        return true;
    default:
        return TVKD2TextElement::GetParamValues(Index, ASymbol, Values, IsNull);
    }
}

TVKD2BasicGraph* TVKD2CellLabelElement::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2TextElement::GetDuplicate(ACopy);
    // The common setters used by the base do not cover FTruncate, so it is carried over here.
    if (result != this)
        static_cast<TVKD2CellLabelElement*>(result)->FTruncate = FTruncate;
    return result;
}

// Gives four corners for each cell, or with AOnlyRect the four corners of the box around them. The
// box is formed before the rotation, so it turns with the row around the first cell's corner.
TPoints TVKD2CellLabelElement::GetPoints(TPaintParams*, bool AUseTransformate, bool AOnlyRect)
{
    TPoints points;
    if (FXY.size() < 2)
        return points;
    const TPoint size = FXY[0];
    for (size_t i = 1; i < FXY.size(); ++i) {
        TPoints corners;
        RectToPoints(TRect{FXY[i].X, FXY[i].Y, FXY[i].X + size.X, FXY[i].Y + size.Y}, false, corners);
        points.insert(points.end(), corners.begin(), corners.end());
    }
    if (AOnlyRect) {
        TPoints corners;
        RectToPoints(PointsBoundsRect(points), false, corners);
        points = corners;
    }
    if (AUseTransformate && FAngle != 0)
        RotatePoints(points, FXY[1], FAngle);
    return points;
}

TRect TVKD2CellLabelElement::GetRect(TPaintParams* APaintParams, bool AUseTransformate)
{
    return PointsBoundsRect(GetPoints(APaintParams, AUseTransformate, true));
}

void TVKD2CellLabelElement::MovePosition(TPoint DXY)
{
    // Goes past the simple element's version and offsets the points from index 1 on, because
    // FXY[0] is the cell size and must not change when the element moves.
    TVKD2GraphicElement::MovePosition(DXY);
    if (FXY.size() > 1)
        OffsetPoints(std::span<TPoint>(FXY).subspan(1), DXY);
    // The layout moves along, so it stays valid without a new one.
    for (TRCellPosition& p : PStart)
        p.XY = TPoint{p.XY.X + DXY.X, p.XY.Y + DXY.Y};
}

// Gives each character a cell and centres it there. A changed font scale forces a new layout even
// when the text is the same, since the height and the vertical shift depend on it.
bool TVKD2CellLabelElement::Transform(TPaintParams* APaintParams)
{
    const bool result = TransformAttributes(APaintParams);
    TVKD2MetaGraphic* g = APaintParams ? APaintParams->MetaGraphic : nullptr;
    const int32_t scale = g && g->FontScalePercent() != 0 ? g->FontScalePercent() : 100;
    if (Has(bgs_transform) && scale == FLastFontScalePercent)
        return result;
    TVKD2CustomCanvas* canvas = APaintParams ? APaintParams->Canvas() : nullptr;
    if (!canvas)
        return false;
    Include(bgs_transform);
    // 1.
    TLogFontW font;
    if (!LayoutFont(font, false)) {
        PStart.clear();
        FTabPitch.clear();
        return result;
    }
    const int cells = FXY.empty() ? 0 : int(FXY.size()) - 1;
    const int length = int(FText.size());
    // A text longer than the row narrows the cells so that the row keeps its width: 12 characters
    // in 10 cells of 60 give 10 / 12, hence cells of 50, and 12 * 50 is again 600.
    double ratio = 1;
    if (!FTruncate && length > cells)
        ratio = double(cells) / length;
    // 2.
    const int32_t w = FXY.empty() ? 0 : RoundInt(FXY[0].X * static_cast<long double>(ratio));
    if (w == 0 || cells == 0) {
        PStart.clear();
        FTabPitch.clear();
        return false;
    }
    // 3.
    font.lfHeight = FXY[0].Y;
    FLastBlackFonts = g && g->BlackFonts();
    FLastFontScalePercent = scale;
    const int32_t dy = ApplyHeightFactor(font.lfHeight, scale);
    font = WithEscapement(font, FAngle);
    canvas->UseLogFont(font);
    // 4.
    const int32_t widthOfW = canvas->TextWidth(QStringLiteral("W"));
    if (widthOfW > w) {
        const int32_t average = canvas->GetTextMetrics().tmAveCharWidth;
        font.lfWidth = Trunc(double(w) / widthOfW * average * ratio);
        canvas->UseLogFont(font);
    }
    // 5.
    const int n = GetMaxChars();
    PStart.assign(size_t(n), TRCellPosition{});
    FTabPitch.assign(size_t(n), 0);
    // 6.
    int d = 1;
    // d is the character, counted from 1, that falls into cell i; outside 1 to length the cell
    // stays empty. Five characters in eight cells start at d = -2 when right aligned, so three
    // cells stay empty in front, and at 0 when centred, which leaves one in front and two behind.
    // A truncated text of ten in eight cells starts at 3 when right aligned and shows its last
    // eight.
    if (FAlign == alRight)
        d = length - n + 1;
    else if (FAlign == alCenter)
        d = (length - n) / 2 + 1;
    // 7.
    for (int i = 0; i < n; ++i, ++d) {
        // When truncating, each entry has a stored corner. Otherwise there may be more entries
        // than cells, so the corners are computed from the first one in steps of w.
        const TPoint corner = FTruncate ? FXY[size_t(i) + 1] : TPoint{FXY[1].X + i * w, FXY[1].Y};
        TRCellPosition& cell = PStart[size_t(i)];
        if (d >= 1 && d <= length) {
            cell.Char = FText.at(d - 1).unicode(); // read only: the text stays shared
            // Centring goes by the black width, without the side bearings: 30 in a cell of 60
            // starts 15 from the corner.
            const int32_t black = int32_t(canvas->GetABC(cell.Char, FText).abcB);
            FTabPitch[size_t(i)] = black;
            cell.XY = TPoint{corner.X + (w - black) / 2, corner.Y};
        } else {
            // A zero character marks an empty cell, which Paint passes over.
            cell.Char = 0;
            FTabPitch[size_t(i)] = FXY[0].X;
            cell.XY = corner;
        }
        // Added ahead of the rotation, because the shift belongs to the unturned frame of the
        // element.
        cell.XY.Y += dy;
    }
    // 8.
    if (FAngle % 3600 != 0)
        for (TRCellPosition& cell : PStart)
            RotatePoint(cell.XY, FXY[1], FAngle);
    // 9.
    KeepLayoutFont(font);
    return result;
}

void TVKD2CellLabelElement::UpdateTextAndParam(TPaintParams* APaintParams)
{
    TVKD2TextElement::UpdateTextAndParam(APaintParams);
    // Has to follow the base call, which sets the colour from the design and would otherwise undo
    // the black.
    if (APaintParams && APaintParams->MetaGraphic && APaintParams->MetaGraphic->BlackFonts())
        SetFontColor(0);
}

void TVKD2CellLabelElement::Paint(TPaintParams* APaintParams)
{
    if (!APaintParams || !APaintParams->MetaGraphic || !CheckPaint(APaintParams) || !Transform(APaintParams)
        || Has(bgs_hide))
        return;
    PaintAttributes(APaintParams);
    // Characters are recorded one by one without advances, so the kept font itself has the fitted
    // width, unlike the label's.
    for (const TRCellPosition& cell : PStart)
        if (cell.Char != 0)
            APaintParams->MetaGraphic->TextOut(cell.XY.X, cell.XY.Y, {}, QString(QChar(cell.Char)));
}

// ---------------------------------------------------------------------------
// TVKD2MemoElement

TVKD2MemoElement::TVKD2MemoElement(IVKD2GraphDesign* ADesigner)
    : TVKD2TextElement(ADesigner), FDecimalChar(platform::SystemFormatSettings().DecimalSeparator)
{ }

TVKD2MemoElement::~TVKD2MemoElement() = default;

std::vector<int32_t> TVKD2MemoElement::GetArrayPitch(int indexLine) const
{
    if (indexLine < 0 || size_t(indexLine) >= FTabPitch.size())
        return {};
    return FTabPitch[size_t(indexLine)];
}

TPoint TVKD2MemoElement::GetLinePosition(int indexLine) const
{
    if (indexLine < 0 || size_t(indexLine) >= PStart.size())
        return {};
    return PStart[size_t(indexLine)];
}

// Index 0 is the left margin and 1 the right one, as for the margin types. Other indexes read as 0
// and are ignored when setting.
int TVKD2MemoElement::GetMargin(int AMarg) const
{
    return AMarg == 0 || AMarg == 1 ? FMargin[size_t(AMarg)] : 0;
}

void TVKD2MemoElement::SetMargin(int AMarg, int Value)
{
    if (AMarg == 0 || AMarg == 1)
        FMargin[size_t(AMarg)] = Value;
}

int TVKD2MemoElement::GetMarginType(int AMarg) const
{
    return AMarg == 0 || AMarg == 1 ? FMarginType[size_t(AMarg)] : 0;
}

void TVKD2MemoElement::SetMarginType(int AMarg, int Value)
{
    if (AMarg == 0 || AMarg == 1)
        FMarginType[size_t(AMarg)] = Value;
}

// Joins with CR LF whatever breaks the text came with, so the result can differ from the text that
// was set.
QString TVKD2MemoElement::GetText() const
{
    return FText.join(QLatin1String("\r\n"));
}

void TVKD2MemoElement::SetText(const QString& Value)
{
    TVKD2TextElement::SetText(Value);
    // Compared with the text as it was given. The joined lines would not do: a text set with plain
    // LF comes back with CR LF and would look changed each time.
    if (Value == FOrgText)
        return;
    FOrgText = Value;
    FText.clear();
    if (!Value.isEmpty()) {
        QString text = Value;
        // The pairs go first; otherwise a CR LF would count as two line breaks.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
        // A text ending in a line break keeps an empty last line.
        FText = text.split(u'\n');
    }
    Exclude(bgs_transform);
}

bool TVKD2MemoElement::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    const int code = KeyCode(ASymbol);
    // An empty Values leaves here, so the front element read below exists.
    if (code == 0 || Values.empty())
        return TVKD2TextElement::AddParamValues(ASymbol, Values);
    const auto keyCode = [this](const QString& n) { return KeyCode(n); };
    const platform::Variant& first = Values.front();
    switch (code) {
    case kRectKey:
        SetXY(PointsOf(Values));
        return true;
    case kTextKey:
        SetText(first.AsString());
        return true;
    case kAngleKey:
        FAngle = first.AsInteger();
        return true;
    case kMemoFontHeightKey:
        FFontHeight = first.AsInteger();
        return true;
    case kMemoLinesKey:
        FDefLineCount = first.AsInteger();
        return true;
    case kMemoMaxLinesKey:
        FMaxLines = first.AsInteger();
        return true;
    case kMemoMaxCharsKey:
        FMaxChars = first.AsInteger();
        return true;
    case kMemoAlignKey:
        // An unknown name leaves the alignment as it was, and the key still counts as handled. The
        // margin types below behave the same way.
        ReadNamedNumber(first, kFirstAlignName, 5, keyCode, FAlign);
        return true;
    case kMemoMarginLeftKey:
        FMargin[0] = first.AsInteger();
        return true;
    case kMemoMarginRightKey:
        FMargin[1] = first.AsInteger();
        return true;
    case kMemoMarginLeftTypeKey:
        ReadNamedNumber(first, kFirstMarginTypeName, 2, keyCode, FMarginType[0]);
        return true;
    case kMemoMarginRightTypeKey:
        ReadNamedNumber(first, kFirstMarginTypeName, 2, keyCode, FMarginType[1]);
        return true;
    case kMemoDecCharKey:
        return true; // written only
    case kMemoHideKey:
        return ReadHideFilter(Values);
    default:
        return TVKD2TextElement::AddParamValues(ASymbol, Values);
    }
}

bool TVKD2MemoElement::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    // Margin types are written before the margins.
    static constexpr int kCodeOfIndex[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 9, 10, 13, 14};
    // Lets 2 to 14 through, all within the table of 15 entries. Index 9 gives code 11, the left
    // margin type, and index 11 gives code 9, the left margin.
    if (Index <= kRectKey || Index > kMemoHideKey)
        return TVKD2TextElement::GetParamValues(Index, ASymbol, Values, IsNull);
    const int code = kCodeOfIndex[Index];
    ASymbol = KeyName(code);
    IsNull = false;
    const auto integer = [](int v) { return TVariants{platform::Variant(int32_t(v))}; };
    switch (code) {
    case kTextKey:
        Values = {platform::Variant(TextForWriting(GetText()))};
        break;
    case kAngleKey:
        Values = integer(FAngle);
        break;
    case kMemoFontHeightKey:
        Values = integer(FFontHeight);
        break;
    case kMemoLinesKey:
        Values = integer(FDefLineCount);
        break;
    case kMemoMaxLinesKey:
        Values = integer(FMaxLines);
        break;
    case kMemoMaxCharsKey:
        Values = integer(FMaxChars);
        break;
    case kMemoAlignKey:
        Values = integer(FAlign);
        break;
    case kMemoMarginLeftKey:
        Values = integer(FMargin[0]);
        break;
    case kMemoMarginRightKey:
        Values = integer(FMargin[1]);
        break;
    case kMemoMarginLeftTypeKey:
        Values = integer(FMarginType[0]);
        break;
    case kMemoMarginRightTypeKey:
        Values = integer(FMarginType[1]);
        break;
    case kMemoDecCharKey:
        Values = {platform::Variant(QString(FDecimalChar))};
        break;
    default:
        Values = {platform::Variant(HideFilter())};
        IsNull = !FHideFilters;
        break;
    }
    return true;
}

// Returns what follows the last separator, without the separator itself, or an empty text. The
// given decimal character is tried first and then the colon: 1 234,56 with a comma gives 56, and
// 10:30 gives 30 in the second pass. A text ending in anything but a digit or the separator has no
// fraction.
QString TVKD2MemoElement::DecimalFraction(const QString& AText, QChar ADecimalChar)
{
    const QString trimmed = platform::Trim(AText);
    for (const QChar c : {ADecimalChar, QChar(u':')}) {
        if (trimmed.isEmpty() || !(trimmed.back().isDigit() || trimmed.back() == c))
            continue;
        int blanks = 0;
        // Reads from the end. A single blank between digits is skipped as part of the number, and
        // the next digit resets the count; another character ends the pass without a fraction.
        for (qsizetype i = AText.size() - 1; i >= 0; --i) {
            const QChar ch = AText[i];
            if (ch == c)
                return AText.mid(i + 1);
            if (ch == u' ') {
                // Two blanks end the number: what follows the right one is the fraction.
                if (++blanks == 2)
                    return AText.mid(i + 2);
                continue;
            }
            if (!ch.isDigit())
                break;
            blanks = 0;
        }
    }
    return QString();
}

// Works from the height to the width: the line step gives the font height, the font is narrowed
// until the text fits, floating margins give up what is still lacking, and then each line gets its
// start point and advances.
bool TVKD2MemoElement::Transform(TPaintParams* APaintParams)
{
    const bool result = TransformAttributes(APaintParams);
    TVKD2MetaGraphic* g = APaintParams ? APaintParams->MetaGraphic : nullptr;
    const int32_t scale = g && g->FontScalePercent() != 0 ? g->FontScalePercent() : 100;
    if (Has(bgs_transform) && scale == FLastFontScalePercent)
        return result;
    TVKD2CustomCanvas* canvas = APaintParams ? APaintParams->Canvas() : nullptr;
    if (!canvas)
        return false;
    Include(bgs_transform);
    FLastFontScalePercent = scale;
    // 1.
    if (FFormulDesign) {
        TRDefaultParams defaults;
        FFormulDesign->GetDefaultParams(this, APaintParams->FormulDataID, defaults);
        // The design's decimal character, where it has one, replaces the system's that the
        // constructor set. It is needed before DecimalFraction runs below.
        if (!defaults.DecimalChar.isEmpty())
            FDecimalChar = defaults.DecimalChar.front();
    }
    // 2. The text is its lines, each ended by a line break when there are several:
    // empty only without a line or as one empty line.
    const bool empty = FText.isEmpty() || (FText.size() == 1 && FText.front().isEmpty());
    // 3.
    TLogFontW font;
    // Cleared ahead of the exits that follow, so an element without a font or an area keeps no old
    // lines to paint.
    PStart.clear();
    FTabPitch.clear();
    if (!LayoutFont(font, false))
        return result;
    const TRect r = PointsBoundsRect(FXY);
    const int32_t w = r.Right - r.Left + 1;
    const int32_t h = r.Bottom - r.Top + 1;
    if (w == 0 || h == 0 || FXY.empty())
        return false;
    // 4.
    const int lines = int(FText.size());
    const int align = FAlign == alDecimal && lines > 1 ? alRight : FAlign;
    // Working copies: margins that give way below do so for this layout, and the stored ones stay
    // as they were set.
    int32_t left = FMargin[0];
    int32_t right = FMargin[1];
    // Prevents a division by zero. The field itself changes, so GetParamValues reports 1 from then
    // on.
    if (FDefLineCount == 0)
        FDefLineCount = 1;
    double step = double(h) / FDefLineCount;
    // 5.
    int32_t dy = 0;
    int32_t average = 0;
    if (!empty) {
        font.lfHeight = FFontHeight != 0 ? FFontHeight : Trunc(step);
        FLastBlackFonts = g && g->BlackFonts();
        dy = ApplyHeightFactor(font.lfHeight, scale);
        canvas->UseLogFont(font);
        average = canvas->GetTextMetrics().tmAveCharWidth;
        font.lfWidth = average;
        // More lines than planned share the same height: five lines where four were planned turn a
        // step of 100 into 80 and a font height of 120 into 96. The width stays at the average
        // taken before, so this step makes the characters lower but not narrower.
        if (lines > FDefLineCount) {
            step = double(FDefLineCount) / lines * step;
            font.lfHeight = Trunc(double(FDefLineCount) / lines * font.lfHeight);
        }
        font = WithEscapement(font, FAngle);
        canvas->UseLogFont(font);
    }
    // 6. A text is as wide as its widest line; the lines are measured where they
    // are kept, as the canvas would measure them laid out (without prefixes).
    int32_t x = 0;
    const auto measure = [&](std::span<const QString> texts) {
        canvas->UseLogFont(font);
        int32_t widest = 0;
        for (const QString& text : texts)
            widest = std::max(widest, LaidOutWidth(*canvas, text));
        return std::max(widest, 1);
    };
    // Only narrows, unlike the label's fitting, and leaves the reached width in x. With average
    // 50, a width of 1200 and room for 900 the first try is 37; the loop goes on from there while
    // the text is too wide. With nothing to measure, x is 0 and the font stays as it is.
    const auto fit = [&](std::span<const QString> text, bool none, int32_t room) {
        if (none) {
            x = 0;
            return;
        }
        font.lfWidth = average;
        int32_t width = measure(text);
        if (room < width) {
            const int32_t fitted = Trunc(double(room) / width * average);
            if (fitted != font.lfWidth) {
                font.lfWidth = fitted;
                width = measure(text);
            }
        }
        while (room < width && font.lfWidth > 1) {
            const int32_t old = font.lfWidth;
            font.lfWidth = Trunc(double(room) / width * font.lfWidth);
            if (font.lfWidth == old)
                --font.lfWidth;
            width = measure(text);
        }
        x = width;
    };
    // 7.
    QString integral; // the text without its fraction (decimal alignment)
    if (align == alDecimal) {
        // A single line (several are aligned right).
        const QString t = FText.isEmpty() ? QString() : FText.front();
        const QString fraction = DecimalFraction(t, FDecimalChar);
        // The left margin plays no part in decimal alignment; the right one is the space in which
        // the fraction stands.
        left = 0;
        font.lfWidth = average;
        canvas->UseLogFont(font);
        const int32_t m = TextWidthOf(*canvas, fraction);
        integral = t.left(t.size() - fraction.size());
        const int32_t ti = TextWidthOf(*canvas, integral);
        // If the parts do not fit side by side, the width is divided in their proportion: a
        // fraction of 200 and an integral part of 1000 in a width of 900 give right = 150 and
        // leave 750.
        if (w < m + ti)
            right = RoundInt(static_cast<long double>(m) * w / (m + ti));
        else if (right < 0)
            right = 0;
        fit({&integral, 1}, integral.isEmpty(), w - right);
        if (!fraction.isEmpty())
            fit({&fraction, 1}, false, left + right);
    } else {
        // Fixed margins are taken off, floating ones are not, as they can still shrink: a width of
        // 1000 with a fixed left margin of 100 and a floating right one of 50 leaves 900.
        fit(std::span<const QString>(FText.constData(), size_t(FText.size())), empty,
            w - (FMarginType[0] == mtFixed ? left : 0) - (FMarginType[1] == mtFixed ? right : 0));
    }
    // 8.
    const auto giveWay = [&](int k) {
        // Shrinks one margin by the missing room, at most to 0. Fixed margins and those set to 0
        // or less are left alone. With w 1000, margins of 100 and 50 and a text of 900, the right
        // margin falls to 0 and the left one keeps its 100.
        int32_t& margin = k == 0 ? left : right;
        if (FMargin[size_t(k)] <= 0 || FMarginType[size_t(k)] != mtFloat)
            return;
        const int32_t room = w - (left + right);
        if (room < x)
            margin = std::max(margin - (x - room), 0);
    };
    // The margin away from the aligned side gives way first, so the text keeps its place at its
    // own side as long as possible.
    switch (align) {
    case alLeft:
        giveWay(1), giveWay(0);
        break;
    case alRight:
        giveWay(0), giveWay(1);
        break;
    case alCenter: {
        if (FMarginType[0] == mtFloat && FMarginType[1] == mtFloat && w - (left + right) < x && left + right > 0) {
            // Two floating margins share the shortage so that the text stays centred; an odd unit
            // goes to the right, 51 being split into 25 and 26. If one of them reaches 0 first,
            // the calls below take the rest from the other.
            const int32_t c = x - (w - (left + right));
            left = std::max(left - c / 2, 0);
            right = std::max(right - (c - c / 2), 0);
        }
        giveWay(0), giveWay(1);
        break;
    }
    default:
        giveWay(1), giveWay(0);
        break;
    }
    // 9.
    if (!empty)
        KeepLayoutFont(font);
    // 10.
    const int entries = std::max(lines, 1);
    PStart.resize(size_t(entries));
    FTabPitch.resize(size_t(entries));
    const int32_t integralWidth = align == alDecimal ? TextWidthOf(*canvas, integral) : 0;
    for (int i = 0; i < entries; ++i) {
        const QString line = i < lines ? FText.at(i) : QString();
        if (!empty) {
            // The last line of a justified text is not stretched and keeps its natural advances.
            if (align == alJustify && i < lines - 1) {
                FTabPitch[size_t(i)].assign(size_t(line.size()) + 1, 0);
                canvas->CalcAddPitch(line, w - left - right, FTabPitch[size_t(i)], true);
            } else {
                FTabPitch[size_t(i)] = NaturalPitch(*canvas, line);
            }
        }
        TPoint start{FXY[0].X, FXY[0].Y + dy};
        // Multiplied from the unrounded step for each line, so rounding errors do not add up: with
        // a step of 33.4 the fourth line starts at 100 and not at 3 * 33 = 99.
        if (i > 0)
            start.Y += RoundInt(static_cast<long double>(i) * step);
        switch (align) {
        case alRight:
            start.X += w - right - TextWidthOf(*canvas, line);
            break;
        case alCenter:
            start.X += (w - left - right - TextWidthOf(*canvas, line)) / 2 + left;
            break;
        case alDecimal:
            // The integral part, which includes the decimal character, ends where the right margin
            // begins, and the fraction runs on into that margin. With w 1000, right 150 and an
            // integral part of 300 the line starts at 550.
            start.X += w - right - integralWidth;
            break;
        default:
            start.X += left;
            break;
        }
        // Comes last, because the offsets above are measured in the unturned rectangle.
        if (FAngle % 3600 != 0)
            RotatePoint(start, FXY[0], FAngle);
        PStart[size_t(i)] = start;
    }
    return result;
}

void TVKD2MemoElement::UpdateTextAndParam(TPaintParams* APaintParams)
{
    TVKD2TextElement::UpdateTextAndParam(APaintParams);
    // As in the cell label, this follows the base call so that the design's colour does not win.
    if (APaintParams && APaintParams->MetaGraphic && APaintParams->MetaGraphic->BlackFonts())
        SetFontColor(0);
}

void TVKD2MemoElement::Paint(TPaintParams* APaintParams)
{
    if (!APaintParams || !APaintParams->MetaGraphic || !CheckPaint(APaintParams) || !Transform(APaintParams)
        || Has(bgs_hide))
        return;
    PaintAttributes(APaintParams);
    // The lists can differ in length: an empty memo has one start point but no line, and without a
    // font both layout lists are empty. The shortest one sets the count.
    const size_t n = std::min({size_t(FText.size()), PStart.size(), FTabPitch.size()});
    for (size_t i = 0; i < n; ++i)
        APaintParams->MetaGraphic->TextOut(PStart[i].X, PStart[i].Y, FTabPitch[i], FText.at(qsizetype(i)));
}

} // namespace model
