#pragma once

#include "platform/runtime/diagnostics.h"

namespace print {

// The log category of printing.
Q_DECLARE_LOGGING_CATEGORY(lcPrint)

} // namespace print
