#pragma once

#include <cstdint>
#include <vector>

// Text in 8 bits: Linux has no process-wide ANSI code page to set at start-up, so the
// design's code-page set-up has no counterpart here. Every conversion between 8-bit
// and UTF-16 text goes through the platform's Windows-1250 codec (EncodeCp1250 /
// DecodeCp1250), which treats Polish letters alike on every machine.

namespace core {

// A point of the design's integer geometry.
struct TPoint
{
    int32_t X = 0;
    int32_t Y = 0;

    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

// The points of a graphic element.
using TPoints = std::vector<TPoint>;

// A rectangle of the design's integer geometry (left, top, right, bottom).
struct TRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// How a data-field value is rounded: not at all, to the nearest, away from zero,
// toward zero.
enum TRoundStyle : uint8_t { rs_Ignore, rs_RoundTo, rs_RoundUp, rs_Trunc };

// The design picks its text-measuring and brush-origin calls by the Windows family;
// here the program always behaves as on the NT family.
inline constexpr bool IsNTPlatform = true;

// True when X and Y are both equal.
bool PointsEqual(const TPoint& a, const TPoint& b);
// A's points followed by B's.
TPoints ConcatPoints(const TPoints& a, const TPoints& b);

} // namespace core
