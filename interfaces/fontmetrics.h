#pragma once

// The screen canvas on which the page conversion makes fonts and reads their outline
// metrics. The program installs a canvas over the installed fonts; tests lend a fake.

#include <QString>
#include <cstdint>

namespace interfaces {

// A font object made by a canvas; 0 is none.
using TFontHandle = intptr_t;

// The logical font asked for (the fields of a Windows LOGFONT that matter here).
struct TLogFont
{
    int32_t Height = 0; // 0: the default height; > 0 cell height, < 0 character height
    int32_t Weight = 0; // 100..900
    bool Italic = false;
    uint8_t CharSet = 0;
    QString FaceName; // at most 31 characters
};

// A font's outline metrics in the canvas's units (Windows' OUTLINETEXTMETRIC: the text
// metrics come from the font's Windows ascent and descent, the outline values from its
// typographic ones).
struct TOutlineTextMetrics
{
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t otmAscent = 0;
    int32_t otmDescent = 0;
    int32_t otmLineGap = 0;
    uint32_t otmEMSquare = 0;
};

class IFontMeasureCanvas
{
public:
    virtual ~IFontMeasureCanvas() = default;
    // A new font object; 0 when none can be made. The object lives until DeleteFont.
    virtual TFontHandle CreateFont(const TLogFont& Font) = 0;
    virtual void DeleteFont(TFontHandle Font) = 0;
    // Makes the font the canvas's current one; 0 selects nothing.
    virtual void SelectFont(TFontHandle Font) = 0;
    // The outline metrics of the current font; false when they cannot be read.
    virtual bool GetOutlineTextMetrics(TOutlineTextMetrics& Metrics) = 0;
};

} // namespace interfaces
