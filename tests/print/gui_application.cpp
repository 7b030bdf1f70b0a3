#include "tests/support/test_application.h"

#include <QGuiApplication>

namespace testsupport {

// The model's tests measure text and paint, which needs the GUI application.
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace testsupport
