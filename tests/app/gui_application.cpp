#include "tests/support/test_application.h"

#include <QApplication>

namespace testsupport {

// The windows' tests need the widgets' application object (building a document's
// fields measures text in the installed fonts, which needs at least the GUI one).
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace testsupport
