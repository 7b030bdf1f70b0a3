#pragma once

#include <QCoreApplication>
#include <memory>

namespace testsupport {

// The application object of a test binary. The default is a QCoreApplication; a
// binary whose tests paint or measure text defines this function once more (a strong
// definition) to build a QGuiApplication instead.
std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv);

} // namespace testsupport
