#include "tests/support/test_application.h"

#include <QApplication>

namespace testsupport {

// The page tests measure text and paint, and the print dialogs are widgets: the
// widgets' application.
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace testsupport
