/*
 * Hands out numbered handles for fonts resolved by ResolveFont and answers outline metrics for the
 * selected one. A handle leads to its resolved font until it is deleted; 0 means both failure and
 * no selection. A caller creates a font, selects it and then reads the metrics, which are scaled
 * from the face at that moment.
 */
#include "render/text/qtfontcanvas.h"

#include "render/text/fontresolve.h"

#include <map>

namespace render {

namespace {

constexpr int32_t DefaultCellHeight = 16;

} // namespace

struct TQtFontMeasureCanvas::Private
{
    std::map<interfaces::TFontHandle, TResolvedFont> fonts;
    interfaces::TFontHandle next = 1;
    interfaces::TFontHandle selected = 0;
};

TQtFontMeasureCanvas::TQtFontMeasureCanvas() : d(std::make_unique<Private>())
{ }

TQtFontMeasureCanvas::~TQtFontMeasureCanvas() = default;

interfaces::TFontHandle TQtFontMeasureCanvas::CreateFont(const interfaces::TLogFont& Font)
{
    TLogicalFont logical;
    logical.FaceName = Font.FaceName;
    logical.Height = Font.Height;
    logical.Weight = Font.Weight;
    logical.Italic = Font.Italic;
    TResolvedFont resolved = ResolveFont(logical, DefaultCellHeight);
    // Windows' metrics need the face's OS/2 table.
    if (!resolved.Raw.isValid() || resolved.Face.UnitsPerEm <= 0 || !resolved.Face.HasCell())
        return 0;
    const interfaces::TFontHandle handle = d->next++;
    d->fonts.emplace(handle, std::move(resolved));
    return handle;
}

void TQtFontMeasureCanvas::DeleteFont(interfaces::TFontHandle Font)
{
    d->fonts.erase(Font);
    // Deleting the selected font leaves none selected, so metrics fail until another is chosen.
    if (d->selected == Font)
        d->selected = 0;
}

void TQtFontMeasureCanvas::SelectFont(interfaces::TFontHandle Font)
{
    // An unknown handle or 0 keeps the earlier selection.
    if (Font != 0 && d->fonts.count(Font))
        d->selected = Font;
}

bool TQtFontMeasureCanvas::GetOutlineTextMetrics(interfaces::TOutlineTextMetrics& Metrics)
{
    const auto it = d->fonts.find(d->selected);
    if (it == d->fonts.end())
        return false;
    const TResolvedFont& font = it->second;
    Metrics.tmAscent = font.Scaled(font.Face.WinAscent);
    Metrics.tmDescent = font.Scaled(font.Face.WinDescent);
    // Summed from the scaled values, not scaled on its own, so height equals ascent plus descent
    // exactly.
    Metrics.tmHeight = Metrics.tmAscent + Metrics.tmDescent;
    Metrics.otmAscent = font.Scaled(font.Face.TypoAscender);
    Metrics.otmDescent = font.Scaled(font.Face.TypoDescender);
    Metrics.otmLineGap = font.Scaled(font.Face.TypoLineGap);
    Metrics.otmEMSquare = uint32_t(font.Face.UnitsPerEm);
    return true;
}

} // namespace render
