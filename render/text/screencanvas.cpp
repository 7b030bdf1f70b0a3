/*
 * Looks up the installed maker at each call, so a replaced maker takes effect immediately.
 */
#include "render/text/screencanvas.h"

#include "platform/runtime/services.h"

namespace render {

std::unique_ptr<interfaces::IFontMeasureCanvas> CreateScreenCanvas()
{
    const TScreenCanvasMaker maker = platform::Service<ScreenCanvasMakerService>();
    return maker ? maker() : nullptr;
}

} // namespace render
