#include "modules/fonts/screencanvas.h"

#include "platform/runtime/diagnostics.h"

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
    platform::CheckMainThread("SetScreenCanvasMaker");
    Maker() = std::move(Value);
}

std::unique_ptr<interfaces::IFontMeasureCanvas> CreateScreenCanvas()
{
    platform::CheckMainThread("CreateScreenCanvas");
    return Maker() ? Maker()() : nullptr;
}

} // namespace modules
