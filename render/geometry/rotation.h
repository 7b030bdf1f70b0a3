#pragma once

#include "core/base/types.h"

#include <cstdint>
#include <span>

namespace render {

// Turns points in place about a centre by an angle in tenths of a degree, positive
// counter-clockwise on a page whose y axis points down (900 turns (1, 0) about the
// origin into (0, -1)). Both form models rotate through this one function, so their
// pictures agree to the unit: the arithmetic is extended precision and every
// coordinate is truncated toward zero. An angle of 0 leaves the points untouched.
void RotateAbout(std::span<core::TPoint> points, core::TPoint centre, int32_t angle);

} // namespace render
