#pragma once

// Rectangle and point-array helpers of the newer model's graphic elements.

#include "core/base/types.h"

#include <cstdint>

namespace model {

// Turns Points[0..HighIndex] about Centre by Angle tenths of a degree (the rotation
// both form models share); a negative HighIndex does nothing.
void VKD5RotatePoints(core::TPoint* Points, int32_t HighIndex, core::TPoint Centre, int32_t Angle);
// The smallest rectangle holding Points[0..HighIndex]; (0,0,0,0) for none.
core::TRect VKD5PointsBounds(const core::TPoint* Points, int32_t HighIndex);
// The corners from top-left clockwise; Closed repeats the first.
core::TPoints VKD5RectToPolygon(const core::TRect& R, bool Closed);

// Without area: right <= left or bottom <= top.
bool IsRectEmpty(const core::TRect& R);
// The runtime's union: A widened to cover B when B has an area; no area gives (0,0,0,0).
core::TRect UnionRect(const core::TRect& A, const core::TRect& B);
// Left <= right and top <= bottom.
core::TRect NormalizedRect(core::TPoint A, core::TPoint B);
core::TRect OffsetRect(const core::TRect& R, int32_t dx, int32_t dy);
// The bounds of R's corners turned about its top-left corner by Angle.
core::TRect TurnRect(const core::TRect& R, int32_t Angle);

} // namespace model
