#pragma once

#include "platform/runtime/diagnostics.h"

namespace lookup {

// The log category of the registry lookup.
Q_DECLARE_LOGGING_CATEGORY(lcLookup)

} // namespace lookup
