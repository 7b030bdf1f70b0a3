#include "core/base/diagnostics.h"

namespace core {

Q_LOGGING_CATEGORY(lcCore, "fz.core")

void LogFailure(const QLoggingCategory& category, const QString& text) noexcept
{
    try {
        qCWarning(category).noquote() << text;
    } catch (...) {
        // No memory even for the message: nothing more can be reported.
    }
}

} // namespace core
