#include "tests/support/test_application.h"

#include <QGuiApplication>

namespace testsupport {

// Building a document's fields converts the module's pages, which measures text in
// the installed fonts: that needs the GUI application.
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace testsupport
