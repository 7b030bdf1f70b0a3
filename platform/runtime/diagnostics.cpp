/*
 * Reports broken invariants and caught exceptions through Qt logging. A failed thread check goes
 * on to the general failure report, which logs first and then consults one process-wide atomic
 * flag to decide whether to abort.
 */
#include "platform/runtime/diagnostics.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <exception>

namespace platform {

Q_LOGGING_CATEGORY(lcPlatform, "fz.platform")

namespace {

std::atomic<bool> g_abortOnFailedCheck{false};

} // namespace

void CheckMainThread(const char* where)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return;
    FailedCheck(where, "called outside the main thread");
}

void FailedCheck(const char* where, const char* what)
{
    qCCritical(lcPlatform, "%s: %s", where, what);
    // Relaxed order is enough because the flag publishes no other data.
    if (g_abortOnFailedCheck.load(std::memory_order_relaxed))
        std::abort();
}

void SetAbortOnFailedCheck(bool abort)
{
    g_abortOnFailedCheck.store(abort, std::memory_order_relaxed);
}

void LogCurrentException(const QLoggingCategory& category, const char* what) noexcept
{
    try {
        const std::exception_ptr current = std::current_exception();
        // The rethrow sorts the exception by type. Anything thrown by the logging inside these
        // handlers skips their siblings and reaches the outer catch, without which noexcept would
        // end the process.
        try {
            if (current)
                std::rethrow_exception(current);
            qCWarning(category, "%s failed", what);
        } catch (const std::exception& e) {
            qCWarning(category, "%s failed: %s", what, e.what());
        } catch (...) {
            qCWarning(category, "%s failed", what);
        }
    } catch (...) {
        // Logging itself failed (no memory); nothing more can be done here.
    }
}

} // namespace platform
