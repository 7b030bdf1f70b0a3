/*
 * Checks that a bit set is written as zeros and ones with the lowest bit first, ending at the
 * highest bit set.
 */
#include "calc/text/bitstext.h"

#include "tests/support/testkit.h"

#include <gtest/gtest.h>

namespace {

TEST(BitsToText, WritesOneCharacterPerBitUpToTheHighestSet)
{
    const struct
    {
        std::initializer_list<int> bits;
        QString expected;
    } rows[] = {
        {{}, u"00"_qs}, {{0}, u"1"_qs}, {{0, 2}, u"101"_qs}, {{3}, u"0001"_qs}, {{1}, u"01"_qs},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.expected);
        interfaces::TBits bits;
        for (int b : row.bits)
            bits.set(size_t(b));
        EXPECT_EQ(calc::BitsToText(bits), row.expected);
    }
    // The top bit forces the longest text: positions 0 to 255 make 256 characters, with the single
    // "1" at the end.
    interfaces::TBits last;
    last.set(255);
    const QString text = calc::BitsToText(last);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(text.count(u'1'), 1);
    EXPECT_TRUE(text.endsWith(u'1'));
}

} // namespace
