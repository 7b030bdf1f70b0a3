#include "tests/support/test_application.h"

#include <gtest/gtest.h>

namespace testsupport {

__attribute__((weak)) std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace testsupport

// Qt objects (timers, event loops) need an application object; the offscreen
// platform is set by the test runner, so no display is touched.
int main(int argc, char** argv)
{
    const auto app = testsupport::MakeTestApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
