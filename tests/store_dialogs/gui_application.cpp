#include "tests/support/core_environment.h"
#include "tests/support/test_application.h"

#include <QApplication>

namespace testsupport {

// The dialogs are widgets: they need the widgets application (offscreen).
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace testsupport

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new testsupport::CoreEnvironment);

} // namespace
