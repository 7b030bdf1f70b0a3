#pragma once

#include "interfaces/fontmetrics.h"

#include <memory>

namespace render {

// The measuring canvas over the installed fonts (Qt's font engine), fonts resolved as
// every drawing font is (ResolveFont: the metric twins of Windows faces, a default
// cell of 16 pixels). Metrics are Windows' ones, read from the font's OS/2 table; a
// face without that table cannot be made. A font cache that holds fonts of a canvas
// must be told by the canvas's owner when it goes. Needs the GUI application.
class TQtFontMeasureCanvas : public interfaces::IFontMeasureCanvas
{
public:
    TQtFontMeasureCanvas();
    ~TQtFontMeasureCanvas() override;

    interfaces::TFontHandle CreateFont(const interfaces::TLogFont& Font) override;
    void DeleteFont(interfaces::TFontHandle Font) override;
    void SelectFont(interfaces::TFontHandle Font) override;
    bool GetOutlineTextMetrics(interfaces::TOutlineTextMetrics& Metrics) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace render
