#pragma once

// Extended values moved as their ten bytes with integer moves, and compared as the
// floating-point unit compares them. A module hands an amount over just stored by the
// floating-point unit; reading those bytes back with a floating-point load waits for
// the store, and storing an extended value is slow as well. The amount field keeps
// and compares its value this way on every write a module makes.

#include "platform/runtime/numbers.h"

#include <cstdint>
#include <cstring>

namespace calc {

// The ten bytes of an extended value: the 64-bit significand (its top bit the integer
// bit) and the sign with the 15-bit exponent.
struct TExtendedBits
{
    uint64_t significand = 0;
    uint16_t signExponent = 0;
};

inline TExtendedBits BitsOf(const platform::Extended& Value) noexcept
{
    TExtendedBits bits;
    std::memcpy(&bits.significand, &Value, sizeof bits.significand);
    std::memcpy(&bits.signExponent, reinterpret_cast<const char*>(&Value) + 8, sizeof bits.signExponent);
    return bits;
}

// Writes the ten bytes; the padding after them is left as it is.
inline void StoreBits(platform::Extended& To, TExtendedBits Bits) noexcept
{
    std::memcpy(&To, &Bits.significand, sizeof Bits.significand);
    std::memcpy(reinterpret_cast<char*>(&To) + 8, &Bits.signExponent, sizeof Bits.signExponent);
}

inline platform::Extended ValueOf(TExtendedBits Bits) noexcept
{
    platform::Extended value = 0;
    StoreBits(value, Bits);
    return value;
}

// +0 or -0.
inline bool IsZeroBits(TExtendedBits Bits) noexcept
{
    return Bits.significand == 0 && (Bits.signExponent & 0x7FFF) == 0;
}

// A == B as the floating-point unit answers it, mostly without loading either. Equal
// bits are equal unless they are a NaN or an encoding the unit refuses (an unnormal,
// a pseudo-NaN or pseudo-infinity: unordered); different bits are equal only for the
// two zeros, or where a pseudo-denormal may equal the normal of the same value, which
// the unit decides.
inline bool SameExtended(TExtendedBits A, TExtendedBits B) noexcept
{
    constexpr uint64_t kIntegerBit = uint64_t(1) << 63;
    const unsigned exponent = A.signExponent & 0x7FFFu;
    if (A.significand == B.significand && A.signExponent == B.signExponent) {
        if (exponent == 0x7FFF)
            return A.significand == kIntegerBit; // an infinity; NaNs and pseudo forms are unordered
        return exponent == 0 || (A.significand & kIntegerBit) != 0;
    }
    if (IsZeroBits(A) && IsZeroBits(B))
        return true;
    const bool pseudoDenormal = (exponent == 0 && (A.significand & kIntegerBit) != 0)
        || ((B.signExponent & 0x7FFF) == 0 && (B.significand & kIntegerBit) != 0);
    return pseudoDenormal && ValueOf(A) == ValueOf(B);
}

} // namespace calc
