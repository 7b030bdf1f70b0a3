/*
 * Checks that CheckMainThread aborts or merely logs on another thread, depending on a process-wide
 * switch, and that LogNeverThrow turns an exception into a log line and a false result. LogCapture
 * collects the log, so it is created before the call under test. The switch outlives a test, so
 * the one that turns aborting off turns it on again.
 */
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "tests/support/logcapture.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <thread>

namespace {

using testsupport::LogCapture;

TEST(MainThreadCheck, PassesSilentlyOnTheMainThread)
{
    LogCapture log;
    platform::CheckMainThread("main list");
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST(MainThreadCheckDeathTest, AbortsTheTestOnAnotherThread)
{
    // The threadsafe style runs the death statement in a freshly started test binary, which suits
    // a statement that creates a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread worker([] { platform::CheckMainThread("worker list"); });
            worker.join();
        },
        "worker list: called outside the main thread");
}

TEST(MainThreadCheck, OnlyLogsWhereTheProgramAsksForThat)
{
    LogCapture log;
    platform::SetAbortOnFailedCheck(false);
    std::thread worker([] { platform::CheckMainThread("worker list"); });
    // Joining before the switch is restored keeps the worker's check inside the log-only period.
    worker.join();
    platform::SetAbortOnFailedCheck(true);
    EXPECT_EQ(log.Lines(), QStringList{QStringLiteral("worker list: called outside the main thread")});
}

TEST(LogNeverThrow, LogsAndSwallowsWhatTheWorkThrows)
{
    LogCapture log;
    int runs = 0;
    EXPECT_TRUE(platform::LogNeverThrow(platform::lcPlatform(), "counting", [&] { ++runs; }));
    EXPECT_FALSE(platform::LogNeverThrow(platform::lcPlatform(), "parsing", [&] {
        ++runs;
        throw platform::EConvertError(QStringLiteral("zły tekst"));
    }));
    // An int carries no message, so the expected line stops after "failed" without a colon.
    EXPECT_FALSE(platform::LogNeverThrow(platform::lcPlatform(), "odd", [&] {
        ++runs;
        throw 42;
    }));
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(log.Lines(), (QStringList{QStringLiteral("parsing failed: zły tekst"), QStringLiteral("odd failed")}));
}

} // namespace
