#pragma once

namespace platform {

// Lets the heap keep the memory the program frees for its next allocations. Left to
// its defaults, the C library hands freed memory at the top of the heap back to the
// system and serves blocks of a few hundred kilobytes from fresh mappings, so that a
// form definition built again (pages of tens of thousands of small strings and
// elements, then one large text) pays for unmapping and faulting the same pages in
// every time. Called once where the program starts, before the first large allocation.
void KeepFreedMemory();

} // namespace platform
