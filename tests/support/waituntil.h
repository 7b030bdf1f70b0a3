#pragma once

#include <QElapsedTimer>
#include <QTest>

namespace testsupport {

// Runs the event loop until Ready answers true or Ms milliseconds have passed, and answers
// Ready's last word. Tests check it with ASSERT_TRUE / EXPECT_TRUE: Qt's QTRY_* macros
// report to QTestLib and return from the test function, so under GoogleTest a timeout
// skipped the rest of the test and still passed.
template <class TReady>
bool WaitUntil(TReady&& Ready, int Ms = 5000)
{
    QElapsedTimer waited;
    waited.start();
    while (!Ready()) {
        if (waited.elapsed() >= Ms)
            return Ready();
        QTest::qWait(10);
    }
    return true;
}

} // namespace testsupport
