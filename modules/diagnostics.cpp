/*
 * Defines the module layer's log category under the name "fz.modules".
 */
#include "modules/diagnostics.h"

namespace modules {

Q_LOGGING_CATEGORY(lcModules, "fz.modules")

} // namespace modules
