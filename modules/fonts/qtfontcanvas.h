#pragma once

#include "interfaces/fontmetrics.h"

#include <memory>

namespace modules {

// The measuring canvas over the installed fonts (Qt's font engine). Windows faces
// without their own files here take their metric twins: Arial (and "Arial CE") is
// Liberation Sans, Times New Roman Liberation Serif, Courier New Liberation Mono; a
// face ending in " CE" is the face without it. The default height (0) is a cell of 16
// pixels. Metrics are read from the font's OS/2 table. Needs the GUI application.
class TQtFontMeasureCanvas : public interfaces::IFontMeasureCanvas
{
public:
    TQtFontMeasureCanvas();
    ~TQtFontMeasureCanvas() override;

    interfaces::TFontHandle CreateFont(const interfaces::TLogFont& Font) override;
    void DeleteFont(interfaces::TFontHandle Font) override;
    void SelectFont(interfaces::TFontHandle Font) override;
    bool GetOutlineTextMetrics(interfaces::TOutlineTextMetrics& Metrics) override;

    // The family that the face name stands for.
    static QString FamilyOf(const QString& FaceName);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace modules
