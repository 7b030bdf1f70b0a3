#pragma once

#include "platform/runtime/diagnostics.h"

namespace core {

// The log category of the core layer.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

} // namespace core
