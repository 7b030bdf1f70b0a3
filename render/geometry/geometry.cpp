/*
 * Moves, turns, bounds, measures and hit-tests shapes held as integer points, keeping no state
 * between calls. Both rotation functions hand over to RotateAbout, a single point going as a span
 * of one. A shape's centre comes from its bounding rectangle, so only the extreme points affect
 * it.
 */
#include "render/geometry/geometry.h"

#include "platform/runtime/numbers.h"
#include "render/geometry/rotation.h"

#include <cmath>
#include <numbers>

namespace render {

void RotatePoints(std::span<TPoint> points, TPoint centre, int32_t angle)
{
    RotateAbout(points, centre, angle);
}

void RotatePoint(TPoint& point, TPoint centre, int32_t angle)
{
    RotateAbout(std::span<TPoint>(&point, 1), centre, angle);
}

void OffsetPoints(std::span<TPoint> points, TPoint offset)
{
    for (TPoint& p : points) {
        p.X += offset.X;
        p.Y += offset.Y;
    }
}

TRect PointsBoundsRect(std::span<const TPoint> points)
{
    TRect r;
    if (points.empty())
        return r;
    r = {points[0].X, points[0].Y, points[0].X, points[0].Y};
    // Starting from the first point keeps Left <= Right and Top <= Bottom, so one point can't
    // widen both sides and else-if suffices.
    for (size_t i = 1; i < points.size(); ++i) {
        const TPoint& p = points[i];
        if (p.X < r.Left)
            r.Left = p.X;
        else if (p.X > r.Right)
            r.Right = p.X;
        if (p.Y < r.Top)
            r.Top = p.Y;
        else if (p.Y > r.Bottom)
            r.Bottom = p.Y;
    }
    return r;
}

void RectToPoints(const TRect& rect, bool closed, TPoints& points)
{
    points = {{rect.Left, rect.Top}, {rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left, rect.Bottom}};
    if (closed)
        points.push_back(points[0]);
}

int32_t PointsAngle(TPoint p1, TPoint p2)
{
    const long double dx = static_cast<long double>(p2.X) - p1.X;
    const long double dy = static_cast<long double>(p1.Y) - p2.Y; // upward
    if (dx == 0 && dy == 0)
        return -1;
    if (dx == 0)
        return dy > 0 ? 900 : 2700;
    if (dy == 0)
        return dx > 0 ? 0 : 1800;
    // atan yields only -900 to 900, so the left half-plane gains 1800 and the lower right 3600: dx
    // = -10, dy = -10 gives 450, then 2250.
    long double t = std::atan(dy / dx) * 1800 / std::numbers::pi_v<long double>;
    if (dx < 0)
        t += 1800;
    else if (dy < 0)
        t += 3600;
    const auto a = static_cast<int32_t>(platform::Round(t));
    return a == 3600 ? 0 : a; // a hair below the axis rounds onto it
}

TScaleXY ScaleXY(double x, double y)
{
    return {x, y};
}

TSize MakeSize(int32_t cx, int32_t cy)
{
    return {cx, cy};
}

void PointsCenter(std::span<const TPoint> points, TPoint& centre)
{
    const TRect r = PointsBoundsRect(points);
    // An odd extent rounds toward Left or Top: -3 to 0 gives -2.
    centre = {r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2};
}

bool PointInPolygon(TPoint p, std::span<const TPoint> polygon)
{
    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, prev = n - 1; i < n; prev = i++) {
        const TPoint& cur = polygon[i];
        const TPoint& before = polygon[prev];
        // The half-open range counts a shared vertex once and rejects horizontal edges, so the
        // divisor below is never 0.
        const bool crosses = (cur.Y <= p.Y && p.Y < before.Y) || (before.Y <= p.Y && p.Y < cur.Y);
        if (crosses && p.X - cur.X < platform::MulDiv(before.X - cur.X, p.Y - cur.Y, before.Y - cur.Y))
            inside = !inside;
    }
    return inside;
}

} // namespace render
