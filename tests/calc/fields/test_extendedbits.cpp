/*
 * Checks that comparing and copying extended-precision numbers by their raw parts, a 64-bit
 * significand and a 16-bit sign with exponent, agrees with the floating-point unit. One list of
 * encodings feeds both the pairwise comparison and the copy test. It includes bit patterns that
 * arithmetic does not produce, since those are where a comparison by bits can go astray.
 */
#include "calc/fields/extendedbits.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using calc::BitsOf;
using calc::TExtendedBits;
using calc::ValueOf;
using platform::Extended;

// The explicit integer bit at the top of the significand. Normal numbers have it set: 1 is this
// bit with exponent 0x3FFF.
constexpr uint64_t kInt = uint64_t(1) << 63;

// Ordinary values and every kind of encoding the floating-point unit knows, with the
// ones it refuses (unnormal, pseudo-NaN, pseudo-infinity) built from their bits.
std::vector<TExtendedBits> Encodings()
{
    using L = std::numeric_limits<Extended>;
    std::vector<TExtendedBits> bits;
    for (Extended v : {Extended(0), -Extended(0), Extended(1), Extended(-1), Extended(12.5L), Extended(13.5L), L::max(),
                       L::lowest(), L::min(), L::denorm_min(), -L::denorm_min(), L::infinity(), -L::infinity(),
                       L::quiet_NaN(), -L::quiet_NaN(), L::signaling_NaN()})
        bits.push_back(BitsOf(v));
    bits.push_back({kInt | 5, 0}); // pseudo-denormal: the value of {kInt | 5, 1}
    bits.push_back({kInt | 5, 1});
    bits.push_back({kInt | 5, 0x8000}); // and negative
    bits.push_back({kInt | 5, 0x8001});
    bits.push_back({5, 1}); // denormal-looking significand with exponent 1: unnormal
    bits.push_back({0, 0x3FFF}); // unnormal "zero"
    bits.push_back({kInt, 0x3FFF}); // 1, for the unnormal above
    bits.push_back({0, 0x7FFF}); // pseudo-infinity
    bits.push_back({7, 0x7FFF}); // pseudo-NaN
    bits.push_back({5, 0}); // denormal
    return bits;
}

TEST(ExtendedBits, CompareAsTheFloatingPointUnitDoes)
{
    const auto bits = Encodings();
    // Pairs run in both orders and include each entry with itself, so a NaN must differ from
    // itself and the two zeros must be equal.
    for (size_t i = 0; i < bits.size(); ++i)
        for (size_t j = 0; j < bits.size(); ++j) {
            SCOPED_TRACE(testing::Message() << "pair " << i << ", " << j);
            const Extended a = ValueOf(bits[i]);
            const Extended b = ValueOf(bits[j]);
            EXPECT_EQ(calc::SameExtended(bits[i], bits[j]), a == b);
        }
}

TEST(ExtendedBits, CopiesTheTenBytesAndNothingElse)
{
    for (const TExtendedBits& b : Encodings()) {
        unsigned char bytes[sizeof(Extended)];
        // The pattern marks the padding after the tenth byte. With a 16-byte type, bytes 10 to 15
        // must still hold 0xA5 after the store.
        std::memset(bytes, 0xA5, sizeof bytes);
        Extended target;
        std::memcpy(&target, bytes, sizeof target);
        calc::StoreBits(target, b);
        const TExtendedBits back = BitsOf(target);
        EXPECT_EQ(back.significand, b.significand);
        EXPECT_EQ(back.signExponent, b.signExponent);
        std::memcpy(bytes, &target, sizeof target);
        for (size_t k = 10; k < sizeof bytes; ++k)
            EXPECT_EQ(bytes[k], 0xA5);
    }
    EXPECT_TRUE(calc::IsZeroBits(BitsOf(-Extended(0))));
    // A zero significand is not enough: the exponent must be zero too, while the sign is ignored.
    EXPECT_FALSE(calc::IsZeroBits({0, 0x3FFF}));
    EXPECT_FALSE(calc::IsZeroBits(BitsOf(std::numeric_limits<Extended>::denorm_min())));
}

} // namespace
