#include "model/diagnostics.h"

namespace model {

Q_LOGGING_CATEGORY(lcModel, "fz.model")

} // namespace model
