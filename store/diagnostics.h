#pragma once

#include "platform/runtime/diagnostics.h"

namespace store {

// The log category of the document store and the settings.
Q_DECLARE_LOGGING_CATEGORY(lcStore)

} // namespace store
