#pragma once

#include <QString>

namespace platform {

// A report of a crash: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) the
// program writes the version, the signal and a backtrace into a file of the given
// folder before it ends, with calls that are safe in a signal handler as far as
// possible (the file's name and the version are made ready at installation). The next
// start finds the report and tells the user where it is.

// The report's file in Folder.
QString CrashReportFileName(const QString& Folder);
// Installs the handlers; Folder is made when missing. False when it cannot be made.
bool InstallCrashReport(const QString& Folder, const QString& Version);
// Restores the signals' default actions (at shutdown, and between tests).
void UninstallCrashReport();
// A report a crashed run left in Folder: renamed (with its time) so that it is told of
// once, and its new name answered; empty when there is none.
QString TakeCrashReport(const QString& Folder);

} // namespace platform
