/*
 * Checks two readers of integers from text. One reads plain hexadecimal into 64 bits, while the
 * other reads hexadecimal after "#" and hands other texts to the runtime's integer rules, within
 * 32 bits.
 */
#include "core/text/intparse.h"

#include <QString>
#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(IntParseTest, HexSkipsBadCharactersButReportsThem)
{
    struct Case
    {
        const char* text;
        bool ok;
        int64_t value;
    };
    // A bad character is left out of the value but makes the result false, so "1 0" still yields
    // 0x10 = 16. In the 17-digit text the leading 1 is shifted out of the 64 bits, leaving 1.
    const Case cases[] = {
        {"", true, 0},
        {"1F", true, 31},
        {"1f", true, 31},
        {"1G", false, 1},
        {"G1", false, 1},
        {"1 0", false, 16},
        {"7FFFFFFFFFFFFFFF", true, INT64_MAX},
        {"FFFFFFFFFFFFFFFF", true, -1},
        {"10000000000000001", true, 1}, // overflow wraps
    };
    for (const Case& c : cases) {
        int64_t v = 99;
        EXPECT_EQ(TryHexToInt64(QString::fromLatin1(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(IntParseTest, IntOrHexReadsHashHexOrRuntimeIntegers)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t value;
    };
    // After "#" only the low 32 bits count: "#100000001" gives 1, and "#FFFFFFFF" gives -1.
    // Without "#", 2147483648 is out of range and refused.
    const Case cases[] = {
        {"#FF", true, 255}, {"#FFFFFFFF", true, -1}, {"#100000001", true, 1}, {"#", true, 0},
        {"12", true, 12},   {"-5", true, -5},        {"$1A", true, 26},       {"0x1A", true, 26},
        {" 7", true, 7},    {"1.5", false, 99},      {"", false, 99},         {"2147483648", false, 99},
    };
    for (const Case& c : cases) {
        int32_t v = 99;
        EXPECT_EQ(TryStrToIntOrHex(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
