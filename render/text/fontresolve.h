#pragma once

// A logical font (the fields of a Windows LOGFONT that choose a face and its size)
// resolved against the installed fonts. This is the one place that maps a face name to
// a family and turns a height into a size: the canvas, the measuring canvas of page
// conversions and their text widths all go through it, so they agree on every font.

#include "platform/runtime/numbers.h"

#include <QFont>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace render {

// The family a face name stands for. Windows faces without files of their own here
// take their metric twins: Arial is Liberation Sans, Times New Roman Liberation Serif,
// Courier New Liberation Mono (in any letter case); a face ending in " CE" is the face
// without it; no name at all is Arial. Other names stay as they are (trimmed).
QString FontFamilyOf(QStringView faceName);

struct TLogicalFont
{
    QString FaceName;
    int32_t Height = 0; // > 0 the cell height, < 0 the character (em) height, 0 the default cell
    int32_t Weight = 0; // 0 (or less) is 400; others are held to 1..1000
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// The vertical metrics of a face as Windows reads them, from its OS/2 table, in font
// units; a field the table is too short for is 0.
struct TFaceMetrics
{
    int32_t UnitsPerEm = 0;
    int32_t AverageWidth = 0; // xAvgCharWidth
    int32_t StrikeoutPosition = 0;
    int32_t TypoAscender = 0;
    int32_t TypoDescender = 0; // negative below the baseline
    int32_t TypoLineGap = 0;
    int32_t WinAscent = 0; // the cell: WinAscent + WinDescent
    int32_t WinDescent = 0;

    // The table holds Windows' cell (it does from its first version on).
    bool HasCell() const { return WinAscent + WinDescent > 0; }
};

struct TResolvedFont
{
    QFont Font; // family, weight and style; unhinted, no kerning; pixel size: Em rounded
    QRawFont Raw; // the face at the exact Em; invalid when no face could be loaded
    platform::Extended Em = 0; // the character height in the caller's units, at least 1
    TFaceMetrics Face;

    // A length in font units at Em, rounded (halves to even).
    int32_t Scaled(int32_t units) const;
};

// Resolves the font: a positive height is the cell (Windows' ascent + descent of the
// face, or the face's own ascent + descent when it has no OS/2 table), a negative one
// the em, 0 a cell of defaultCellHeight; the em is never below 1. Units are the
// caller's (logical units of a page, pixels of a screen). Needs the GUI application.
TResolvedFont ResolveFont(const TLogicalFont& font, platform::Extended defaultCellHeight);

} // namespace render
