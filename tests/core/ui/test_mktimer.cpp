/*
 * Checks when a TMKTimer starts and stops, and what its handler receives and may do. Ticks need a
 * running Qt event loop, so the tick tests pump events through WaitUntil and count calls in
 * captured variables. The setters take effect at once, which lets the state tests read TimerActive
 * without waiting.
 */
#include "core/ui/mktimer.h"
#include "tests/support/testkit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace core;
using testsupport::MessageOf;

namespace {

// Runs the event loop until done() holds or two seconds have passed.
bool WaitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asks once more, since the last pass over the events may have met the condition just as the
    // time ran out.
    return done();
}

TEST(MKTimerTest, RunsOnlyWhenEnabledWithIntervalAndHandler)
{
    TMKTimer timer;
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_FALSE(timer.TimerActive()) << "no handler";

    timer.SetOnTimer([](QObject*) {});
    EXPECT_TRUE(timer.TimerActive());

    // Interval 0 stops the timer but keeps the handler, so a positive interval alone brings it
    // back.
    timer.SetInterval(0);
    EXPECT_FALSE(timer.TimerActive()) << "interval 0";
    timer.SetInterval(50);
    EXPECT_TRUE(timer.TimerActive());

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.TimerActive());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.TimerActive());

    timer.SetOnTimer(nullptr);
    EXPECT_FALSE(timer.TimerActive());
}

TEST(MKTimerTest, CallsTheHandlerWithItselfAsSender)
{
    TMKTimer timer;
    int ticks = 0;
    QObject* sender = nullptr;
    // Set before the handler, whose arrival starts the timer; the first tick would otherwise be
    // timed from the default 1000 ms.
    timer.SetInterval(5);
    timer.SetOnTimer([&](QObject* s) {
        ++ticks;
        sender = s;
    });
    ASSERT_TRUE(WaitUntil([&] { return ticks >= 2; }));
    EXPECT_EQ(sender, &timer);
}

TEST(MKTimerTest, HandlerExceptionIsDroppedAndTheTimerGoesOn)
{
    TMKTimer timer;
    int ticks = 0;
    timer.SetInterval(5);
    timer.SetOnTimer([&](QObject*) {
        ++ticks;
        throw std::runtime_error("handler failure");
    });
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
}

TEST(MKTimerTest, RefusedTimerRaisesOutOfResources)
{
    TMKTimer timer;
    // Raises nothing while there is no handler; the start is tried, and refused, in SetOnTimer.
    timer.SetInterval(-1);
    EXPECT_EQ(MessageOf<EOutOfResources>([&] { timer.SetOnTimer([](QObject*) {}); }),
              u"Nie ma więcej wolnych \"timer-ów\"");
    EXPECT_FALSE(timer.TimerActive());
}

} // namespace
