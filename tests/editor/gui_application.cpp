#include "tests/support/test_application.h"

#include <QApplication>

namespace testsupport {

// The controls and the error box are widgets: they need the widgets' application object.
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace testsupport
