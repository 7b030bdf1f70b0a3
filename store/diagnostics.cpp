#include "store/diagnostics.h"

namespace store {

Q_LOGGING_CATEGORY(lcStore, "fz.store")

} // namespace store
