#pragma once

#include "platform/runtime/diagnostics.h"

namespace modules {

// The log category of the module layer.
Q_DECLARE_LOGGING_CATEGORY(lcModules)

} // namespace modules
