#pragma once
// The form model draws through the drawing layer (render/) and names its canvas, display
// list, GDI structures and constants unqualified, as it did while drawing was a part of
// it: the drawing layer's names are seen in model:: too.
#include "render/canvas/gditypes.h"

namespace render {
class ISVGImage;
class TVKD2CustomCanvas;
class TVKD2MetaGraphic;
class TVKD2Scaler;
} // namespace render

namespace model {
using namespace render;
} // namespace model
