/*
 * Implements the layer, pen, brush and font attributes of the older model: reading and writing
 * their numbered parameters, duplicating them and applying them to a metagraphic when painted.
 * Parameter names become key codes, and the same numbers serve as indexes when values are written.
 * Pen, brush and font let their base class try a name first, whereas the layer does not. The pen
 * caches its GDI description until its transform flag is cleared; brush and font colours are
 * resolved at each paint. The logo font is registered once for the process, on first need.
 */
#include "model/older/attributes.h"

#include "model/older/classinfo_p.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"

#include <QFile>
#include <QFontDatabase>
#include <cstdlib>

namespace model {

VKD2_ABSTRACT_IMPL(TVKD2CustomLayer)
VKD2_ABSTRACT_IMPL(TVKD2CustomPen)
VKD2_ABSTRACT_IMPL(TVKD2CustomBrush)
VKD2_ABSTRACT_IMPL(TVKD2CustomFont)
VKD2_GRAPH_IMPL(TVKD2Layer)
VKD2_GRAPH_IMPL(TVKD2Pen)
VKD2_GRAPH_IMPL(TVKD2Brush)
VKD2_GRAPH_IMPL(TVKD2Font)
VKD2_GRAPH_IMPL(TVKD2InternalFont)

namespace {

// Indexed directly by TVKD2PenStyle, so the order must follow that enumeration. Transform also
// relies on it when it walks from psSolid to psJOIN_ROUND.
constexpr uint32_t kPenFlags[] = {
    PS_SOLID,         PS_DASH,        PS_DOT,        PS_DASHDOT,    PS_DASHDOTDOT,
    PS_NULL,          PS_INSIDEFRAME, PS_GEOMETRIC,  PS_COSMETIC,   PS_ENDCAP_ROUND,
    PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT, PS_JOIN_BEVEL, PS_JOIN_MITER, PS_JOIN_ROUND,
};

// Value-name codes of the pen's STYLE (10 on) to members.
constexpr TVKD2PenStyle kPenValueNames[] = {
    psSolid,      psClear,      psDot,        psDash,         psDashDot,       psDashDotDot,
    psJOIN_ROUND, psJOIN_MITER, psJOIN_BEVEL, psENDCAP_ROUND, psENDCAP_SQUARE, psENDCAP_FLAT,
};

// A GDI brush style with its hatch; the hatch matters only for BS_HATCHED.
struct BrushStyleRow
{
    uint32_t style;
    uint32_t hatch;
};
// The row number is the stored style number, 0 to 7, so reordering rows would change the look of
// saved brushes. Rows 2 to 7 differ only in their hatch.
constexpr BrushStyleRow kBrushStyles[] = {
    {BS_SOLID, 0},
    {BS_NULL, 0},
    {BS_HATCHED, HS_HORIZONTAL},
    {BS_HATCHED, HS_VERTICAL},
    {BS_HATCHED, HS_FDIAGONAL},
    {BS_HATCHED, HS_BDIAGONAL},
    {BS_HATCHED, HS_CROSS},
    {BS_HATCHED, HS_DIAGCROSS},
};

// Subtracted from a value name's key code to get its index. Code 12 gives 2, which is psDot for a
// pen and a horizontal hatch for a brush; codes below 10 turn negative and are refused.
constexpr int kValueNameBase = 10;

bool IsNumber(const platform::Variant& v)
{
    return platform::VarIsNumeric(v);
}

} // namespace

// There is no range check, so s must be a member of the enumeration, not a combined style mask.
uint32_t PenStyleFlag(TVKD2PenStyle s)
{
    return kPenFlags[s];
}

// A style outside 0 to 7 falls back to the solid row. The colour is stored as given, so callers
// resolve it with ColorToRGB first.
TLogBrush BrushOfStyle(int AStyle, TColorRef AColor)
{
    const BrushStyleRow row = (AStyle >= 0 && AStyle < 8) ? kBrushStyles[AStyle] : kBrushStyles[0];
    return TLogBrush{row.style, AColor, row.hatch};
}

// ---------------------------------------------------------------------------
// Layer

bool TVKD2Layer::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    // The layer takes no ID from the graph base.
    switch (KeyCode(ASymbol)) {
    case 1:
        // An empty value list clears the symbol and still counts as accepted.
        FSymbol = Values.empty() ? QString() : Values.front().AsString();
        return true;
    case 2:
        FCaption = Values.empty() ? QString() : Values.front().AsString();
        return true;
    default:
        return false;
    }
}

bool TVKD2Layer::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    // The indexes equal the key codes used for reading, 1 for the symbol and 2 for the caption;
    // other indexes go to the base class.
    if (Index != 1 && Index != 2)
        return TVKD2GraphicAttribute::GetParamValues(Index, ASymbol, Values, IsNull);
    IsNull = false;
    Values.clear();
    ASymbol = KeyName(Index);
    Values.emplace_back(Index == 1 ? FSymbol : FCaption);
    return true;
}

TVKD2BasicGraph* TVKD2Layer::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2GraphicAttribute::GetDuplicate(ACopy);
    // The base class may return this very object, and then there is nothing to copy. Otherwise the
    // cast relies on the duplicate being of the same class. The pen, brush and font below follow
    // the same pattern, so a new field must be added to the copy there too.
    if (result != this) {
        auto* copy = static_cast<TVKD2Layer*>(result);
        copy->FCaption = FCaption;
        copy->FSymbol = FSymbol;
    }
    return result;
}

void TVKD2Layer::Paint(TPaintParams* APaintParams)
{
    Transform(APaintParams);
    if (APaintParams && APaintParams->MetaGraphic)
        APaintParams->MetaGraphic->UseLayer(FSymbol);
}

// ---------------------------------------------------------------------------
// Pen

bool TVKD2Pen::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    // A name the base class accepts never reaches the switch below.
    if (TVKD2GraphicAttribute::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case 1:
        FColor = Values.front().AsInteger();
        return true;
    case 2:
        FWidth = Values.front().AsInteger();
        return true;
    case 3: {
        bool result = true;
        // Starting from 0 makes a new STYLE replace the old one instead of adding to it.
        FStyle = 0;
        for (const platform::Variant& v : Values) {
            // A number is taken as a mask of style bits, while a name adds a single bit. Both
            // kinds may be mixed in one list.
            if (IsNumber(v)) {
                FStyle = TVKD2PenStyles(FStyle | v.AsInteger());
                continue;
            }
            // Code 16 gives index 6, psJOIN_ROUND. An unknown name makes the result false, but the
            // remaining values are still applied.
            const int code = KeyCode(v.AsString()) - kValueNameBase;
            if (code >= 0 && code < int(std::size(kPenValueNames)))
                FStyle = TVKD2PenStyles(FStyle | PenStyleBit(kPenValueNames[code]));
            else
                result = false;
        }
        return result;
    }
    default:
        return false;
    }
}

bool TVKD2Pen::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index < 1 || Index > 3)
        return TVKD2GraphicAttribute::GetParamValues(Index, ASymbol, Values, IsNull);
    IsNull = false;
    Values.clear();
    ASymbol = KeyName(Index);
    switch (Index) {
    case 1:
        Values.emplace_back(int32_t(FColor));
        break;
    case 2:
        Values.emplace_back(int32_t(FWidth));
        break;
    default:
        Values.emplace_back(int32_t(FStyle));
        // A plain solid pen is flagged as null although its value is still supplied; any other
        // style, including 0, is not.
        IsNull = FStyle == PenStyleBit(psSolid);
        break;
    }
    return true;
}

TVKD2BasicGraph* TVKD2Pen::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2GraphicAttribute::GetDuplicate(ACopy);
    if (result != this) {
        auto* copy = static_cast<TVKD2Pen*>(result);
        copy->FBrushStyle = FBrushStyle;
        copy->FColor = FColor;
        copy->FStyle = FStyle;
        copy->FWidth = FWidth;
    }
    return result;
}

// Builds either the simple or the extended GDI pen from the style bits and keeps it for later
// paints. The return value is that of the base class and does not tell whether a pen was built.
bool TVKD2Pen::Transform(TPaintParams* APaintParams)
{
    const bool result = TVKD2GraphicAttribute::Transform(APaintParams);
    // The pen built earlier is still valid. Code that changes the colour, width or style
    // afterwards must clear this flag, as ScaleSize does, or the old pen stays in use.
    if (Has(bgs_transform))
        return result;
    // 1.
    FLogPen.reset();
    FExtLogPen.reset();
    const auto has = [this](TVKD2PenStyle s) { return (FStyle & PenStyleBit(s)) != 0; };
    uint32_t flags = 0;
    // Combines the GDI flags of all members set. PS_SOLID is 0 in GDI, so psSolid adds no bit of
    // its own.
    for (int m = psSolid; m <= psJOIN_ROUND; ++m)
        if (has(TVKD2PenStyle(m)))
            flags |= kPenFlags[m];
    // 2.
    bool extended = has(psGEOMETRIC) || (!has(psSolid) && !has(psClear)) || FBrushStyle != 0;
    // The extended form is already chosen for a geometric pen, a non-zero brush style, or a style
    // with neither psSolid nor psClear. So psDot alone is extended, psSolid alone stays simple,
    // and psSolid with psInsideFrame becomes extended through the loop.
    if (!extended) {
        // 3. Members from the inside frame on need the extended form.
        for (int m = psInsideFrame; m <= psJOIN_ROUND && !extended; ++m)
            extended = has(TVKD2PenStyle(m));
        // GDI reads only the x part of a simple pen's width; y is merely filled with the same
        // value.
        if (!extended)
            FLogPen = std::make_unique<TLogPen>(TLogPen{flags, TPoint{FWidth, FWidth}, ColorToRGB(FColor)});
    }
    if (extended) {
        // 4.
        const TLogBrush brush = BrushOfStyle(FBrushStyle, ColorToRGB(FColor));
        // PS_GEOMETRIC is added even if the style lacks it, because GDI lets only geometric pens
        // be wider than one unit and take a hatched brush.
        FExtLogPen = std::make_unique<TExtLogPen>(
            TExtLogPen{flags | PS_GEOMETRIC, uint32_t(FWidth), brush.lbStyle, brush.lbColor, brush.lbHatch, 0, 0});
    }
    // 5.
    Include(bgs_transform);
    return result;
}

void TVKD2Pen::Paint(TPaintParams* APaintParams)
{
    Transform(APaintParams);
    if (!APaintParams || !APaintParams->MetaGraphic)
        return;
    // Transform clears both pens before building one, so at most one of them is set here.
    if (FExtLogPen)
        APaintParams->MetaGraphic->UseExtPen(*FExtLogPen);
    else if (FLogPen)
        APaintParams->MetaGraphic->UsePen(*FLogPen);
}

void TVKD2Pen::ScaleSize(const TVKD2Scaler& AScaler)
{
    // Overwrites the width itself, so a second call scales the already scaled value. A negative
    // result becomes 0.
    FWidth = std::max(0, AScaler.LogToPix(TPoint{FWidth, FWidth}).X);
    // Without this the next paint would reuse the pen built with the old width.
    Exclude(bgs_transform);
}

// ---------------------------------------------------------------------------
// Brush

bool TVKD2Brush::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2GraphicAttribute::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case 1:
        FColor = Values.front().AsInteger();
        return true;
    case 2: {
        const platform::Variant& v = Values.front();
        if (IsNumber(v)) {
            const int n = v.AsInteger();
            // A number is the style itself, 0 to 7, while names arrive as codes 10 to 17. A
            // refused value leaves the previous style in place.
            if (n < 0 || n > 7)
                return false;
            FStyle = uint8_t(n);
            return true;
        }
        const int code = KeyCode(v.AsString()) - kValueNameBase;
        if (code < 0 || code > 7)
            return false;
        FStyle = uint8_t(code);
        return true;
    }
    default:
        return false;
    }
}

bool TVKD2Brush::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index < 1 || Index > 2)
        return TVKD2GraphicAttribute::GetParamValues(Index, ASymbol, Values, IsNull);
    Values.clear();
    ASymbol = KeyName(Index);
    Values.emplace_back(Index == 1 ? int32_t(FColor) : int32_t(FStyle));
    // Only style 0, the solid default, is flagged as null; the colour never is.
    IsNull = Index == 2 && FStyle == 0;
    return true;
}

TVKD2BasicGraph* TVKD2Brush::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2GraphicAttribute::GetDuplicate(ACopy);
    if (result != this) {
        auto* copy = static_cast<TVKD2Brush*>(result);
        copy->FColor = FColor;
        copy->FStyle = FStyle;
    }
    return result;
}

bool TVKD2Brush::Transform(TPaintParams* APaintParams)
{
    const bool result = TVKD2GraphicAttribute::Transform(APaintParams);
    // Nothing is cached for a brush; the flag is only set, and Paint builds the GDI brush anew
    // each time.
    Include(bgs_transform);
    return result;
}

void TVKD2Brush::Paint(TPaintParams* APaintParams)
{
    if (APaintParams && APaintParams->MetaGraphic)
        APaintParams->MetaGraphic->UseBrush(BrushOfStyle(FStyle, ColorToRGB(FColor)));
}

// ---------------------------------------------------------------------------
// Font

void TVKD2Font::SetFontName(const QString& v)
{
    // Drops a trailing " CE", matched with its case, so "Arial CE" is stored as "Arial" and "Arial
    // ce" stays unchanged.
    FFontName = v.endsWith(QLatin1String(" CE")) ? v.left(v.size() - 3) : v;
}

// Brings the stored weight into 1 to 900. Magnitudes from 32768 on lose that offset and their
// sign, so 33468 and -33468 both give 700. Anything then outside the range, such as 0, -400 or
// 1000, gives 100.
int TVKD2Font::Weight() const
{
    int w = FWeight;
    if (std::abs(w) >= 32768)
        w = std::abs(w) - 32768;
    return (w <= 0 || w > 900) ? 100 : w;
}

bool TVKD2Font::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2CustomFont::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case 1:
        FColor = Values.front().AsInteger();
        return true;
    case 2:
        SetFontName(Values.front().AsString());
        return true;
    case 3: {
        // A lone number is the bit mask the writer gives; in a list, numbers are
        // members (0 bold ... 3 strike-out).
        if (Values.size() == 1 && IsNumber(Values.front())) {
            // Adds to the bits already set. A lone 3 sets bits 0 and 1, whereas a 3 inside a
            // longer list sets only bit 3.
            FStyle = TFontStyles(FStyle | (Values.front().AsInteger() & 0xF));
            return true;
        }
        bool result = true;
        for (const platform::Variant& v : Values) {
            int member = -1;
            if (IsNumber(v))
                member = v.AsInteger();
            else
                member = KeyCode(v.AsString()) - kValueNameBase;
            // A name with code 12 becomes member 2 and sets the bit of value 4. Values out of
            // range are skipped and make the result false, but the others still apply.
            if (member >= 0 && member <= 3)
                FStyle = TFontStyles(FStyle | (1u << member));
            else
                result = false;
        }
        return result;
    }
    case 4:
        FWeight = Values.front().AsInteger();
        return true;
    case 5:
        FCharset = Values.front().AsInteger();
        return true;
    default:
        return false;
    }
}

bool TVKD2Font::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    if (Index < 1 || Index > 5)
        return TVKD2CustomFont::GetParamValues(Index, ASymbol, Values, IsNull);
    IsNull = false;
    Values.clear();
    ASymbol = KeyName(Index);
    switch (Index) {
    case 1:
        Values.emplace_back(int32_t(FColor));
        break;
    case 2:
        Values.emplace_back(FFontName);
        break;
    case 3:
        Values.emplace_back(int32_t(FStyle));
        IsNull = FStyle == 0;
        break;
    case 4:
        // Writes the stored weight, not the adjusted one from Weight(), so reading it back
        // restores the same field.
        Values.emplace_back(int32_t(FWeight));
        break;
    default:
        Values.emplace_back(int32_t(FCharset));
        break;
    }
    return true;
}

TVKD2BasicGraph* TVKD2Font::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2CustomFont::GetDuplicate(ACopy);
    if (result != this) {
        auto* copy = static_cast<TVKD2Font*>(result);
        copy->FColor = FColor;
        copy->FFontName = FFontName;
        copy->FStyle = FStyle;
        copy->FWeight = FWeight;
        copy->FCharset = FCharset;
    }
    return result;
}

void TVKD2Font::Paint(TPaintParams* APaintParams)
{
    // Only the text colour is set here; the face is selected by the internal font's Paint.
    if (APaintParams && APaintParams->MetaGraphic)
        APaintParams->MetaGraphic->SetTextColor(ColorToRGB(FColor));
}

// ---------------------------------------------------------------------------
// Internal font and the logo face

namespace {
// Holds the id from QFontDatabase; -1 means not registered, which is also what Qt returns when it
// cannot load a font.
int gLogoFontId = -1;
bool gLogoTried = false;
} // namespace

bool RegisterLogoFont()
{
    if (!gLogoTried) {
        // Set before the attempt, so a failure is remembered too and the resource is not opened
        // again at every call.
        gLogoTried = true;
        QFile file(QStringLiteral(":/model/fonts/zuvlogo.ttf"));
        if (file.open(QIODevice::ReadOnly))
            gLogoFontId = QFontDatabase::addApplicationFontFromData(file.readAll());
    }
    return gLogoFontId >= 0;
}

void UnregisterLogoFont()
{
    if (gLogoFontId >= 0)
        QFontDatabase::removeApplicationFont(gLogoFontId);
    gLogoFontId = -1;
    // Clearing the flag lets the next RegisterLogoFont load the face again.
    gLogoTried = false;
}

void TVKD2InternalFont::SetLogFont(const TLogFontW& v)
{
    FLogFont = v;
    // Compared in place: fonts are set for every text element drawn.
    const QStringView face(v.lfFaceName.data());
    if (face.compare(QLatin1String(LogoFontFamily), Qt::CaseInsensitive) == 0) {
        // Only the stored copy changes; the caller's structure keeps its charset.
        FLogFont.lfCharSet = 1; // DEFAULT_CHARSET
        // Registered here so that the face is available before Paint selects it. The result is
        // ignored, and without the face the font is stored all the same.
        RegisterLogoFont();
    }
}

void TVKD2InternalFont::Paint(TPaintParams* APaintParams)
{
    if (APaintParams && APaintParams->MetaGraphic)
        APaintParams->MetaGraphic->UseFont(FLogFont);
}

} // namespace model
