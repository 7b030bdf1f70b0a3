/*
 * Makes a measuring canvas through the maker held as a service; null without a maker.
 */
#include "modules/fonts/screencanvas.h"

#include "platform/runtime/services.h"

namespace modules {

std::unique_ptr<interfaces::IFontMeasureCanvas> CreateScreenCanvas()
{
    const TScreenCanvasMaker maker = platform::Service<ScreenCanvasMakerService>();
    return maker ? maker() : nullptr;
}

} // namespace modules
