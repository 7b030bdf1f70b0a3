#pragma once

// Point geometry of the form models: moving, rotating, bounding and hit-testing
// shapes in integer logical units (the newer model bounds its points here too).
// Angles are tenths of a degree, positive counter-clockwise on a page whose y axis
// points down.

#include "render/canvas/gditypes.h"

#include <span>

namespace render {

// Rotates the points in place about the centre; each coordinate is truncated toward
// zero. An angle of 0 leaves them untouched.
void RotatePoints(std::span<TPoint> points, TPoint centre, int32_t angle);
void RotatePoint(TPoint& point, TPoint centre, int32_t angle);
void OffsetPoints(std::span<TPoint> points, TPoint offset);
// The smallest rectangle holding every point; (0, 0, 0, 0) for no points.
TRect PointsBoundsRect(std::span<const TPoint> points);
// Left-top, right-top, right-bottom, left-bottom, and the first again when closed.
void RectToPoints(const TRect& rect, bool closed, TPoints& points);
// The direction from p1 to p2, 0 to 3599 (0 to the right, 900 up); -1 for equal points.
int32_t PointsAngle(TPoint p1, TPoint p2);
TScaleXY ScaleXY(double x, double y);
TSize MakeSize(int32_t cx, int32_t cy);
// The centre of the bounding rectangle, halves truncated toward zero.
void PointsCenter(std::span<const TPoint> points, TPoint& centre);
// Even-odd rule; false for an empty polygon.
bool PointInPolygon(TPoint p, std::span<const TPoint> polygon);

} // namespace render
