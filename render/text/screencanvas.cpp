#include "render/text/screencanvas.h"

#include "platform/runtime/diagnostics.h"

namespace render {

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

} // namespace render
