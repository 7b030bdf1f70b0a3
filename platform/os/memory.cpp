#include "platform/os/memory.h"

#include <malloc.h>

namespace platform {

namespace {

// Blocks below this come from the heap and are reused; larger ones (whole files read
// at once, large pictures) still get mappings of their own that go back when freed.
constexpr int kMapThreshold = 32 * 1024 * 1024;
// Free memory at the top of the heap beyond this goes back to the system.
constexpr int kTrimThreshold = 64 * 1024 * 1024;

} // namespace

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

} // namespace platform
