#pragma once

#include <cstdint>

namespace modules {

class TTecla3DLL;

// Runs the module's page procedure for page PageNum (from 1) as a page conversion does
// before it builds elements: the module gets its font names and a reset record
// object, then draws in the passes 3, 0, 4, 2, 1 into the page's list of the adapter's
// recorded pages, and the field lists it reports go to the adapter's (its field-number
// texts after pass 4 and texts of fields after pass 1 replace what the page reported
// before; symbols after pass 2 are appended).
// The page's list is emptied first, so a page run again holds one run's records; the
// field types the adapter keeps are emptied when page 1 starts a conversion. Page 0
// does nothing. A pass for which the module gives no page procedure is skipped with
// an error in the adapter's errors. Raises the inactive-module error when no module is
// loaded.
void RecordPage(TTecla3DLL& Adapter, int32_t PageNum);

} // namespace modules
