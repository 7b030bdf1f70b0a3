#pragma once

#include "modules/fonts/qtfontcanvas.h"
#include "modules/pageconv/pageconversion.h"

#include <QString>
#include <memory>

namespace modules {

// The conversion's canvas over the installed fonts: fonts and metrics as the font
// canvas gives them, text widths from the same faces. Needs the GUI application.
class TQtPageCanvas : public TQtFontMeasureCanvas, public IPageTextMeasure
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
