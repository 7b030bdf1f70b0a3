#pragma once

#include "interfaces/fontmetrics.h"

#include <functional>
#include <memory>

namespace render {

// The screen canvas on which a page conversion makes the fonts its pages ask for and
// reads their outline metrics, one per conversion. The module layer's start-up
// installs the maker of the canvas over the installed fonts (a TQtFontMeasureCanvas)
// as a process-wide service (platform/runtime/services.h), its shut-down removes it;
// tests may install a maker of their own. Main thread only.
using TScreenCanvasMaker = std::function<std::unique_ptr<interfaces::IFontMeasureCanvas>()>;
struct ScreenCanvasMakerService
{
    using ServiceType = TScreenCanvasMaker;
};

// A new screen canvas; null while no maker is installed.
std::unique_ptr<interfaces::IFontMeasureCanvas> CreateScreenCanvas();

} // namespace render
