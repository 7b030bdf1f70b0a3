#pragma once

#include "platform/runtime/diagnostics.h"

#include <QString>

namespace core {

// The log category of the core layer.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

// Logs the text of a failure that cannot be passed on (a destructor's save, a skipped
// line) as a warning of the category; never throws.
void LogFailure(const QLoggingCategory& category, const QString& text) noexcept;

} // namespace core
