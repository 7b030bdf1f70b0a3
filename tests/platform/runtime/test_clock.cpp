/*
 * Exercises the replaceable clock behind Now(), Today() and CurrentYear(), and the conversion
 * between local time and UTC. Times are TDateTime values, counted in days with the time of day as
 * the fraction. The installed clock and the TZ variable both belong to the whole process, so a
 * test has to undo its change: ScopedClock and TzGuard do so when they end, while a bare
 * InstallService needs a matching ResetService.
 */
#include "platform/runtime/clock.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Sets TZ for one test and restores the previous value afterwards.
class TzGuard
{
public:
    explicit TzGuard(const char* tz)
    {
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        Set(tz);
    }
    ~TzGuard()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // Leaves previous_ alone, so a test may switch zones several times and still get the original
    // back. Without tzset the C library could go on using the old zone.
    void Set(const char* tz)
    {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from TZ set to an empty text and is restored
    // by unsetting.
    std::optional<std::string> previous_;
};

// Central European rules written out, so no zone database is needed.
constexpr const char* kWarsaw = "CET-1CEST,M3.5.0,M10.5.0/3";

TDateTime DT(int y, int m, int d, int h, int n)
{
    return EncodeDateTime(y, m, d, h, n, 0, 0);
}

// One second as a fraction of a day, used for tolerances.
constexpr double kSecond = 1.0 / SecsPerDay;

} // namespace

TEST(Clock, FixedClockAnswersNowTodayAndYear)
{
    ScopedClock clock(DT(2026, 6, 15, 13, 45));
    EXPECT_EQ(Now(), DT(2026, 6, 15, 13, 45));
    EXPECT_EQ(Today(), EncodeDate(2026, 6, 15));
    EXPECT_EQ(CurrentYear(), 2026);
}

TEST(Clock, ScopesNestAndRestore)
{
    ScopedClock outer(DT(2026, 1, 1, 0, 0));
    {
        int calls = 0;
        ScopedClock inner(std::function<TDateTime()>([&calls] {
            ++calls;
            return DT(1999, 12, 31, 23, 59);
        }));
        EXPECT_EQ(CurrentYear(), 1999);
        // One question reads the clock once.
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(CurrentYear(), 2026);
}

TEST(Clock, ResetReturnsToTheSystemClock)
{
    InstallService<ClockService>([] { return 0.0; });
    EXPECT_EQ(Now(), 0);
    ResetService<ClockService>();
    const TDateTime expected = FromQDateTime(QDateTime::currentDateTime());
    // The two clock readings happen one after the other, so they may differ slightly.
    EXPECT_NEAR(Now(), expected, 2 * kSecond);
    EXPECT_EQ(Today(), DateOf(Now()));
}

TEST(Clock, SystemClockFollowsTZ)
{
    TzGuard tz("UTC0");
    const TDateTime utc = Now();
    // POSIX zone texts count the offset westward, so "XYZ-5" is five hours ahead of UTC and the
    // difference is +5/24 of a day.
    tz.Set("XYZ-5");
    const TDateTime plusFive = Now();
    EXPECT_NEAR(plusFive - utc, 5.0 / 24, 2 * kSecond);
}

TEST(Clock, SafeToReadWhileReplaced)
{
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([] {
            // Holds for the system clock, read before the first replacement, as well as for the
            // fixed 45000, so a reader may meet either.
            for (int k = 0; k < 2000; ++k)
                EXPECT_GT(Now(), 40000);
        });
    for (int k = 0; k < 2000; ++k)
        InstallService<ClockService>([] { return 45000.0; });
    // The readers must be joined before the vector goes, since destroying a joinable thread ends
    // the program.
    for (std::thread& t : readers)
        t.join();
    ResetService<ClockService>();
}

TEST(LocalTime, OffsetFollowsTheSeason)
{
    TzGuard tz(kWarsaw);
    EXPECT_EQ(UTCOffsetSecondsAt(DT(2024, 1, 15, 12, 0)), 3600);
    EXPECT_EQ(UTCOffsetSecondsAt(DT(2024, 7, 15, 12, 0)), 7200);
    // The change happens at 01:00 UTC on the last Sunday of March.
    EXPECT_EQ(UTCOffsetSecondsAt(DT(2024, 3, 31, 0, 59)), 3600);
    EXPECT_EQ(UTCOffsetSecondsAt(DT(2024, 3, 31, 1, 0)), 7200);
}

TEST(LocalTime, ConvertsBothWays)
{
    TzGuard tz(kWarsaw);
    struct Case
    {
        TDateTime local;
        TDateTime utc;
    };
    // Before day 0 the fraction still counts forward within its day. Plainly subtracting an hour
    // from 00:30 on 30 December 1899 gives about -0.0208, which reads as 00:30 on the same day
    // instead of 23:30 the day before.
    const Case cases[] = {
        {DT(2024, 1, 15, 12, 0), DT(2024, 1, 15, 11, 0)},
        {DT(2024, 7, 15, 12, 0), DT(2024, 7, 15, 10, 0)},
        {DT(2024, 1, 1, 0, 30), DT(2023, 12, 31, 23, 30)},
        // Across the break of the scale at 0: the time keeps counting forward.
        {DT(1899, 12, 30, 0, 30), DT(1899, 12, 29, 23, 30)},
        {DT(1899, 12, 29, 0, 30), DT(1899, 12, 28, 23, 30)},
    };
    for (const Case& c : cases) {
        // The tolerance of 1e-9 day is about 0.09 milliseconds.
        EXPECT_NEAR(LocalToUTC(c.local), c.utc, 1e-9) << c.local;
        EXPECT_NEAR(UTCToLocal(c.utc), c.local, 1e-9) << c.utc;
    }
}

TEST(LocalTime, GapMovesForwardAndTheRepeatedHourIsStandardTime)
{
    TzGuard tz(kWarsaw);
    // 02:30 on 31 March 2024 does not exist; it is read as 03:30 summer time.
    EXPECT_NEAR(LocalToUTC(DT(2024, 3, 31, 2, 30)), DT(2024, 3, 31, 1, 30), 1e-9);
    // 02:30 on 27 October 2024 occurs twice; the winter one counts.
    EXPECT_NEAR(LocalToUTC(DT(2024, 10, 27, 2, 30)), DT(2024, 10, 27, 1, 30), 1e-9);
    // Two UTC times an hour apart give the same local 02:30, so this one does not survive a round
    // trip: 00:30 UTC comes back as 01:30.
    EXPECT_NEAR(UTCToLocal(DT(2024, 10, 27, 0, 30)), DT(2024, 10, 27, 2, 30), 1e-9);
    EXPECT_NEAR(UTCToLocal(DT(2024, 10, 27, 1, 30)), DT(2024, 10, 27, 2, 30), 1e-9);
}

TEST(LocalTime, UndecodableValuesPassThrough)
{
    TzGuard tz(kWarsaw);
    // This many days before 1899 falls before year 1, so there is no date to convert; the value
    // comes back unchanged and the offset is 0.
    EXPECT_EQ(LocalToUTC(-700000), -700000);
    EXPECT_EQ(UTCToLocal(-700000), -700000);
    EXPECT_EQ(UTCOffsetSecondsAt(-700000), 0);
}
