#pragma once

#include <QLoggingCategory>

// Checks that run in every build, and logging that never throws.

namespace platform {

// The log category of the platform layer; every subsystem has one of its own.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// Process-wide lists are touched on the main thread only. A call from another thread
// is reported (naming `where`) and then, as tests and checked builds want it, aborts
// the process; the program itself only logs it. Without an application object any
// thread counts as the main one.
void CheckMainThread(const char* where);
// Whether a failed check aborts (tests) or only logs (the program's default).
void SetAbortOnFailedCheck(bool abort);
// Reports a broken invariant as CheckMainThread reports a wrong thread: logged (naming
// `where`), then fatal in tests and checked builds. The caller goes on safely.
void FailedCheck(const char* where, const char* what);

// Logs the exception being handled (call it from a catch block) as the failure of
// `what`; never throws.
void LogCurrentException(const QLoggingCategory& category, const char* what) noexcept;

// Runs f and logs, instead of passing on, anything it throws: for destructors, Qt
// event handlers, C callbacks and worker threads. False when f threw.
template <class F>
bool LogNeverThrow(const QLoggingCategory& category, const char* what, F&& f) noexcept
{
    try {
        f();
        return true;
    } catch (...) {
        LogCurrentException(category, what);
        return false;
    }
}

} // namespace platform
