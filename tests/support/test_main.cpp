#include "platform/runtime/diagnostics.h"
#include "tests/support/test_application.h"

#include <gtest/gtest.h>

namespace testsupport {

__attribute__((weak)) std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace testsupport

// Qt objects (timers, event loops) need an application object; the offscreen
// platform is set by the test runner, so no display is touched. A failed check
// (a process-wide list touched off the main thread) ends the test at once.
int main(int argc, char** argv)
{
    // Listing the tests (ctest does it before the run) happens without the runner's
    // environment; the offscreen platform is the default then too.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto app = testsupport::MakeTestApplication(argc, argv);
    platform::SetAbortOnFailedCheck(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
