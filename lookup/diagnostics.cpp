/*
 * Defines the single logging category object that the header only declares.
 */
#include "lookup/diagnostics.h"

namespace lookup {

Q_LOGGING_CATEGORY(lcLookup, "fz.lookup")

} // namespace lookup
