#include "modules/fonts/screencanvas.h"

namespace modules {

namespace {

TScreenCanvasMaker& Maker()
{
    static TScreenCanvasMaker maker;
    return maker;
}

} // namespace

void SetScreenCanvasMaker(TScreenCanvasMaker Value)
{
    Maker() = std::move(Value);
}

std::unique_ptr<interfaces::IFontMeasureCanvas> CreateScreenCanvas()
{
    return Maker() ? Maker()() : nullptr;
}

} // namespace modules
