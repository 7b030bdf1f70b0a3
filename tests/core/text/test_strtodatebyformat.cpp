/*
 * Checks how StrToDateByFormat turns a text and a format into a date: what missing parts default
 * to, when a short year is widened, and which dates raise EConvertError. The fixture pins the
 * clock to 15 June 2026, because widening compares the year with the current one. One test sets a
 * second clock on top to show that the limit moves with it.
 */
#include "core/text/strtodatebyformat.h"

#include "platform/runtime/clock.h"
#include "platform/runtime/exception.h"

#include <gtest/gtest.h>

using namespace core;
using platform::EncodeDate;

namespace {

class StrToDateByFormatTest : public ::testing::Test
{
protected:
    // The two-digit-year rule depends on the current year.
    platform::ScopedClock clock_{EncodeDate(2026, 6, 15)};
};

TEST_F(StrToDateByFormatTest, ReadsDatesByTheFormatsRuns)
{
    struct Case
    {
        const char* text;
        const char* format;
        int y, m, d;
    };
    // With the clock in 2026 the limit is 2026 mod 1000 + 1 = 27, so "27" gives 2027 and "28"
    // gives 1928.
    const Case cases[] = {
        {"05-03-2024", "dd-mm-yyyy", 2024, 3, 5},
        {"05-03-24", "dd-mm-yyyy", 2024, 3, 5},
        {"05-03-99", "dd-mm-yyyy", 1999, 3, 5},
        {"05-03-27", "dd-mm-yyyy", 2027, 3, 5}, // up to current year mod 1000 + 1
        {"05-03-28", "dd-mm-yyyy", 1928, 3, 5},
        {"05-03-2", "DD-MM-YYYY", 2002, 3, 5},
        {"5.3.2024", "d.m.yyyy", 2024, 3, 5},
        {"2024/03/05", "yyyy/mm/dd", 2024, 3, 5},
        {"03-2024", "mm-yyyy", 2024, 3, 1}, // missing day
        {"05", "dd", 1900, 1, 5}, // missing month and year
        {"05-03-0024", "dd-mm-yyyy", 24, 3, 5}, // four digits stay as written
        {"05-03-24", "dd-mm-yy", 24, 3, 5}, // only "yyyy" widens
        {"05 - 03", "dd - mm", 1900, 3, 5}, // separators pair up one by one
        {"05--03-2024", "dd--mm-yyyy", 2024, 3, 5}, // an empty item sits between
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToDateByFormat(QString::fromLatin1(c.text), QString::fromLatin1(c.format)),
                  EncodeDate(c.y, c.m, c.d))
            << c.text << " / " << c.format;
}

TEST_F(StrToDateByFormatTest, FollowsTheInjectedClock)
{
    // This clock takes over from the fixture's: the limit becomes 31 + 1 = 32, so "32" reads as
    // 2032 and "33" as 1933.
    platform::ScopedClock later(EncodeDate(2031, 1, 1));
    EXPECT_EQ(StrToDateByFormat(u"01-01-32"_qs, u"dd-mm-yyyy"_qs), EncodeDate(2032, 1, 1));
    EXPECT_EQ(StrToDateByFormat(u"01-01-33"_qs, u"dd-mm-yyyy"_qs), EncodeDate(1933, 1, 1));
}

TEST_F(StrToDateByFormatTest, RaisesForImpossibleDates)
{
    // In order: a day past the end of February, day 0, month 13, and a year too large for a 32-bit
    // integer.
    const char* bad[] = {"31-02-2024", "00-03-2024", "05-13-2024", "05-03-123456789012"};
    for (const char* text : bad)
        EXPECT_THROW(StrToDateByFormat(QString::fromLatin1(text), u"dd-mm-yyyy"_qs), platform::EConvertError) << text;
}

} // namespace
