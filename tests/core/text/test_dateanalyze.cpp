/*
 * Checks TDateAnalyze, which reads a date text by a given format and offers the date and an error
 * flag. A text that fails gives 0 and Err 1. The tests read ResultValue before Err, so the text
 * has been evaluated by the time the flag is checked.
 */
#include "core/text/dateanalyze.h"

#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"

#include <gtest/gtest.h>

using namespace core;
using platform::EncodeDate;

namespace {

TEST(DateAnalyzeTest, ReadsTheTextByTheFormat)
{
    // A fixed clock keeps the cases independent of the day on which they run.
    platform::ScopedClock clock(EncodeDate(2024, 6, 15));
    const struct
    {
        const char* format;
        const char* text;
        double value;
        int err;
    } cases[] = {
        {"dd.mm.yyyy", "05.03.2024", EncodeDate(2024, 3, 5), 0},
        {"yyyy-mm-dd", "2023-12-31", EncodeDate(2023, 12, 31), 0},
        {"dd.mm.yyyy", "31.02.2024", 0, 1},
        {"dd.mm.yyyy", "13.13.2024", 0, 1},
    };
    for (const auto& c : cases) {
        TDateAnalyze analyze;
        analyze.SetDateFormat(QString::fromUtf8(c.format));
        analyze.SetDateText(QString::fromUtf8(c.text));
        EXPECT_EQ(analyze.ResultValue(), c.value) << c.text;
        EXPECT_EQ(analyze.Err(), c.err) << c.text;
    }
}

TEST(DateAnalyzeTest, EmptyTextGivesZeroAndKeepsErr)
{
    TDateAnalyze analyze;
    analyze.SetDateFormat(QStringLiteral("dd.mm.yyyy"));
    analyze.SetDateText(QStringLiteral("99.99.2024"));
    EXPECT_EQ(analyze.ResultValue(), 0);
    analyze.SetDateText(QString());
    EXPECT_EQ(analyze.ResultValue(), 0);
    // The 1 is left over from "99.99.2024": an empty text gives 0 without touching the flag.
    EXPECT_EQ(analyze.Err(), 1);
}

TEST(DateAnalyzeTest, NewTextReplacesTheCachedDate)
{
    TDateAnalyze analyze;
    analyze.SetDateFormat(QStringLiteral("dd.mm.yyyy"));
    analyze.SetDateSeparator(QStringLiteral("/")); // stored only
    analyze.SetDateText(QStringLiteral("01.02.2020"));
    EXPECT_EQ(analyze.ResultValue(), EncodeDate(2020, 2, 1));
    EXPECT_EQ(analyze.DateSeparator(), u"/");

    // 2020 is a leap year, so 30 February must replace the cached date with an error, and 29
    // February must clear that error again.
    analyze.SetDateText(QStringLiteral("30.02.2020"));
    EXPECT_EQ(analyze.ResultValue(), 0);
    EXPECT_EQ(analyze.Err(), 1);
    analyze.SetDateText(QStringLiteral("29.02.2020"));
    EXPECT_EQ(analyze.ResultValue(), EncodeDate(2020, 2, 29));
    EXPECT_EQ(analyze.Err(), 0);
}

} // namespace
