#include "render/geometry/rotation.h"

#include <cfloat>
#include <cmath>

namespace render {

static_assert(LDBL_MANT_DIG == 64, "rotation needs the x87 extended format");

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Toward zero, wrapping into 32 bits as an integer store of the result would.
// The argument is bounded by three times the int32 range, so int64 always holds it.
int32_t TruncToCoordinate(long double value)
{
    const auto whole = static_cast<int64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

} // namespace

void RotateAbout(std::span<core::TPoint> points, core::TPoint centre, int32_t angle)
{
    if (angle == 0 || points.empty())
        return;
    // The expression is fixed: (a - 3600) * pi / 1800, evaluated left to right.
    const long double theta = (static_cast<long double>(angle) - 3600.0L) * kPi / 1800.0L;
    const long double c = std::cos(theta);
    const long double s = std::sin(theta);
    const long double cx = centre.X;
    const long double cy = centre.Y;
    for (core::TPoint& p : points) {
        const long double dx = static_cast<long double>(p.X) - cx;
        const long double dy = static_cast<long double>(p.Y) - cy;
        p.X = TruncToCoordinate(c * dx + cx + s * dy);
        p.Y = TruncToCoordinate(c * dy + cy - s * dx);
    }
}

} // namespace render
