#include "core/base/diagnostics.h"

namespace core {

Q_LOGGING_CATEGORY(lcCore, "fz.core")

} // namespace core
