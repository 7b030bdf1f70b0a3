/*
 * Compares two points by their coordinates and joins two point lists into a new one, leaving both
 * inputs unchanged.
 */
#include "core/base/types.h"

namespace core {

bool PointsEqual(const TPoint& a, const TPoint& b)
{
    return a.X == b.X && a.Y == b.Y;
}

TPoints ConcatPoints(const TPoints& a, const TPoints& b)
{
    TPoints r;
    r.reserve(a.size() + b.size());
    r.insert(r.end(), a.begin(), a.end());
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

} // namespace core
