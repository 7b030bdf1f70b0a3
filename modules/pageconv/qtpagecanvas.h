#pragma once

#include "modules/pageconv/pageconversion.h"
#include "render/text/qtfontcanvas.h"

#include <QString>
#include <memory>

namespace modules {

// The conversion's canvas over the installed fonts: fonts and metrics as the font
// canvas gives them, text widths from the same faces at the same sizes; the font cache
// forgets its fonts as it goes. Needs the GUI application.
class TQtPageCanvas : public render::TQtFontMeasureCanvas, public IPageTextMeasure
{
public:
    TQtPageCanvas();
    ~TQtPageCanvas() override;

    int32_t TextWidth(const QString& FaceName, int32_t Height, const QString& Text) override;

    TPageCanvas Canvas() { return TPageCanvas{this, this}; }

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace modules
