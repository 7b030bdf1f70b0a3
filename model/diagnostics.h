#pragma once

#include "platform/runtime/diagnostics.h"

namespace model {

// The log category of the form model.
Q_DECLARE_LOGGING_CATEGORY(lcModel)

} // namespace model
