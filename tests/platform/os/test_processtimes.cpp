#include "platform/os/processtimes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

using namespace platform;

// A child that keeps the processor busy adds its time once it has been waited for;
// this process's own work adds nothing.
TEST(ProcessTimes, CountsEndedChildrenOnly)
{
    const double start = ChildProcessesCpuSeconds();
    QElapsedTimer own;
    own.start();
    volatile unsigned spin = 0;
    while (own.elapsed() < 100)
        spin = spin + 1;
    EXPECT_EQ(ChildProcessesCpuSeconds(), start);

    QProcess child;
    child.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_GT(ChildProcessesCpuSeconds(), start + 0.05);
}
