#pragma once

// The drawing records of the older form model keep the shapes of the Windows
// drawing structures (pens, brushes, fonts, transforms) because recorded pages
// compare them byte for byte and because form modules describe their pages in
// these terms. They are plain data here; the canvas maps them onto QPainter.

#include "core/base/types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace render {

using core::TPoint;
using core::TPoints;
using core::TRect;

// Colour as 0x00BBGGRR.
using TColorRef = uint32_t;
constexpr TColorRef RGBColor(uint8_t r, uint8_t g, uint8_t b)
{
    return r | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

struct TSize
{
    int32_t cx = 0;
    int32_t cy = 0;
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// A point of two single floats (device offsets of a transform).
struct TPointF
{
    float X = 0;
    float Y = 0;
    friend constexpr bool operator==(const TPointF&, const TPointF&) = default;
};

// A scale per axis; 100 is actual size wherever a canvas is involved.
struct TScaleXY
{
    double scaleX = 0;
    double scaleY = 0;
    friend constexpr bool operator==(const TScaleXY&, const TScaleXY&) = default;
};

// x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
struct TXForm
{
    float eM11 = 0, eM12 = 0, eM21 = 0, eM22 = 0, eDx = 0, eDy = 0;
    friend constexpr bool operator==(const TXForm&, const TXForm&) = default;
};

// Spacing of one glyph: A before the black box, B its width, C after it.
struct TABC
{
    int32_t abcA = 0;
    uint32_t abcB = 0;
    int32_t abcC = 0;
    friend constexpr bool operator==(const TABC&, const TABC&) = default;
};
using TVKD2ABCS = std::vector<TABC>;

// Pens, brushes and fonts keep the 32-bit Windows layout, so their sizes match the
// byte comparison of the recorded attributes (16, 12, 28 and 92 bytes).
struct TLogPen
{
    uint32_t lopnStyle = 0;
    TPoint lopnWidth; // X is the width, Y unused
    TColorRef lopnColor = 0;
};
static_assert(sizeof(TLogPen) == 16);

struct TLogBrush
{
    uint32_t lbStyle = 0;
    TColorRef lbColor = 0;
    uint32_t lbHatch = 0;
};
static_assert(sizeof(TLogBrush) == 12);

// The head of an extended pen: everything up to and including the first entry of
// a user dash style.
struct TExtLogPen
{
    uint32_t elpPenStyle = 0;
    uint32_t elpWidth = 0;
    uint32_t elpBrushStyle = 0;
    TColorRef elpColor = 0;
    uint32_t elpHatch = 0;
    uint32_t elpNumEntries = 0;
    uint32_t elpStyleEntry = 0;
};
static_assert(sizeof(TExtLogPen) == 28);

struct TLogFontW
{
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    std::array<char16_t, 32> lfFaceName{};
};
static_assert(sizeof(TLogFontW) == 92);

// Puts a face name into the fixed field (cut to 31 characters, zero-terminated).
void SetFaceName(TLogFontW& font, const char16_t* name, int length);

struct TTextMetric
{
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = 0;
    uint8_t tmItalic = 0;
    uint8_t tmUnderlined = 0;
    uint8_t tmStruckOut = 0;
};

// The fixed part of the outline metrics that layouts read.
struct TOutlineTextMetric
{
    TTextMetric otmTextMetrics;
    uint32_t otmEMSquare = 0;
    int32_t otmAscent = 0;
    int32_t otmDescent = 0;
    uint32_t otmLineGap = 0;
    uint32_t otmsCapEmHeight = 0;
    uint32_t otmsXHeight = 0;
    TRect otmrcFontBox;
    int32_t otmsStrikeoutSize = 0;
    int32_t otmsStrikeoutPosition = 0;
    int32_t otmsUnderscoreSize = 0;
    int32_t otmsUnderscorePosition = 0;
};

// Pen styles.
enum : uint32_t {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7,
    PS_ALTERNATE = 8,
    PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0,
    PS_ENDCAP_SQUARE = 0x100,
    PS_ENDCAP_FLAT = 0x200,
    PS_ENDCAP_MASK = 0xF00,
    PS_JOIN_ROUND = 0,
    PS_JOIN_BEVEL = 0x1000,
    PS_JOIN_MITER = 0x2000,
    PS_JOIN_MASK = 0xF000,
    PS_COSMETIC = 0,
    PS_GEOMETRIC = 0x10000,
    PS_TYPE_MASK = 0xF0000,
};
// Brush styles and hatches.
enum : uint32_t {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HOLLOW = 1,
    BS_HATCHED = 2,
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};
// Text alignment.
enum : uint32_t {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    TA_HORZ_MASK = 6,
    TA_VERT_MASK = 24,
};
// DrawText formats.
enum : uint32_t {
    DT_LEFT = 0,
    DT_CENTER = 1,
    DT_RIGHT = 2,
    DT_VCENTER = 4,
    DT_BOTTOM = 8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};
// Mix modes (raster operations of line and fill drawing).
enum : int32_t {
    R2_BLACK = 1,
    R2_NOTMERGEPEN,
    R2_MASKNOTPEN,
    R2_NOTCOPYPEN,
    R2_MASKPENNOT,
    R2_NOT,
    R2_XORPEN,
    R2_NOTMASKPEN,
    R2_MASKPEN,
    R2_NOTXORPEN,
    R2_NOP,
    R2_MERGENOTPEN,
    R2_COPYPEN,
    R2_MERGEPENNOT,
    R2_MERGEPEN,
    R2_WHITE,
};
enum : int32_t { GM_COMPATIBLE = 1, GM_ADVANCED = 2 };
enum : int32_t { TRANSPARENT = 1, OPAQUE = 2 };
// Region kinds answered by SelectClipRgn.
enum : int32_t { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

} // namespace render
