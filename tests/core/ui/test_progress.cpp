/*
 * Passes three progress reports through TUIServicesProgress and checks that the numbers and the
 * error text reach the UI services, and that the UI's answer comes back in the stop flag.
 */
#include "core/ui/progress.h"

#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

using namespace core;
using testsupport::RecordingUI;

TEST(ProgressReceiver, ForwardsBothBarsAndTheErrorsToTheUIServices)
{
    RecordingUI ui;
    const platform::IntfPtr<ITarn2LIBProgress> progress = NewIntf<ITarn2LIBProgress, TUIServicesProgress>();
    bool stop = false;
    // No break answer is queued yet, so stop keeps its false.
    progress->OnProgress(0, 10, 3, 1, 100, 50, stop, u"12=Brak pliku\r\n13=Zły format");
    EXPECT_FALSE(stop);
    ui.BreakAnswers = {true};
    progress->OnProgress(0, 10, 4, 1, 100, 1, stop, nullptr);
    EXPECT_TRUE(stop);
    // A receiver that does not ask to stop leaves Break as the caller set it.
    progress->OnProgress(0, 10, 5, 0, 0, 0, stop, u"");
    EXPECT_TRUE(stop);

    const QList<testsupport::UICall> calls = ui.CallsNamed(u"Progress"_qs);
    ASSERT_EQ(calls.size(), 3);
    // The text follows the six numbers as the seventh argument; a null text arrives empty.
    EXPECT_EQ(
        calls[0].Args,
        (QStringList{u"0"_qs, u"10"_qs, u"3"_qs, u"1"_qs, u"100"_qs, u"50"_qs, u"12=Brak pliku\r\n13=Zły format"_qs}));
    EXPECT_EQ(calls[1].Args.last(), QString());
}
