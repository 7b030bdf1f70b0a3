/*
 * Works out the rotation, bounds, union, ordering and shifting of rectangles and point arrays for
 * graphic elements. The functions keep no state. Point arrays come in as a pointer and a last
 * index and go on to the shared render geometry as spans.
 */
#include "model/newer/vkd5geometry.h"

#include "render/geometry/geometry.h"
#include "render/geometry/rotation.h"

#include <utility>

namespace model {

using core::TPoint;
using core::TRect;

void VKD5RotatePoints(TPoint* Points, int32_t HighIndex, TPoint Centre, int32_t Angle)
{
    if (!Points || HighIndex < 0)
        return;
    // HighIndex is the last index, not a count: 3 covers four points.
    render::RotateAbout({Points, size_t(HighIndex) + 1}, Centre, Angle);
}

TRect VKD5PointsBounds(const TPoint* Points, int32_t HighIndex)
{
    if (!Points || HighIndex < 0)
        return {};
    return render::PointsBoundsRect({Points, size_t(HighIndex) + 1});
}

core::TPoints VKD5RectToPolygon(const TRect& R, bool Closed)
{
    core::TPoints points{{R.Left, R.Top}, {R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}};
    if (Closed)
        points.push_back(points.front());
    return points;
}

bool IsRectEmpty(const TRect& R)
{
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

TRect UnionRect(const TRect& A, const TRect& B)
{
    TRect r = A;
    // Only B is tested here, so an empty A still counts: (0,0,0,0) with (10,10,20,20) gives
    // (0,0,20,20).
    if (!IsRectEmpty(B)) {
        r.Left = std::min(r.Left, B.Left);
        r.Top = std::min(r.Top, B.Top);
        r.Right = std::max(r.Right, B.Right);
        r.Bottom = std::max(r.Bottom, B.Bottom);
    }
    if (IsRectEmpty(r))
        return {};
    return r;
}

TRect NormalizedRect(TPoint A, TPoint B)
{
    TRect r{A.X, A.Y, B.X, B.Y};
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

TRect OffsetRect(const TRect& R, int32_t dx, int32_t dy)
{
    return {R.Left + dx, R.Top + dy, R.Right + dx, R.Bottom + dy};
}

TRect TurnRect(const TRect& R, int32_t Angle)
{
    // The open polygon is enough, as a repeated first corner cannot change the bounds.
    core::TPoints corners = VKD5RectToPolygon(R, false);
    VKD5RotatePoints(corners.data(), int32_t(corners.size()) - 1, {R.Left, R.Top}, Angle);
    return VKD5PointsBounds(corners.data(), int32_t(corners.size()) - 1);
}

} // namespace model
