#include "print/diagnostics.h"

namespace print {

Q_LOGGING_CATEGORY(lcPrint, "fz.print")

} // namespace print
