#pragma once
#include "tests/support/waituntil.h"

#include "tests/support/waituntil.h"
#include <QElapsedTimer>
#include <QTest>

#include "tests/support/waituntil.h"
namespace testsupport {
#include "tests/support/waituntil.h"

#include "tests/support/waituntil.h"
// Runs the event loop until Ready answers true or Ms milliseconds have passed, and answers
#include "tests/support/waituntil.h"
// Ready's last word. Tests check it with ASSERT_TRUE / EXPECT_TRUE: Qt's QTRY_* macros
#include "tests/support/waituntil.h"
// report to QTestLib and return from the test function, so under GoogleTest a timeout
#include "tests/support/waituntil.h"
// skipped the rest of the test and still passed.
#include "tests/support/waituntil.h"
template <class TReady>
#include "tests/support/waituntil.h"
bool WaitUntil(TReady&& Ready, int Ms = 5000)
#include "tests/support/waituntil.h"
{
#include "tests/support/waituntil.h"
    QElapsedTimer waited;
#include "tests/support/waituntil.h"
    waited.start();
#include "tests/support/waituntil.h"
    while (!Ready()) {
#include "tests/support/waituntil.h"
        if (waited.elapsed() >= Ms)
#include "tests/support/waituntil.h"
            return Ready();
#include "tests/support/waituntil.h"
        QTest::qWait(10);
#include "tests/support/waituntil.h"
    }
#include "tests/support/waituntil.h"
    return true;
#include "tests/support/waituntil.h"
}
#include "tests/support/waituntil.h"

#include "tests/support/waituntil.h"
} // namespace testsupport
#include "tests/support/waituntil.h"
