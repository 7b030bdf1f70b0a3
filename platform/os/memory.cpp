#include "platform/os/memory.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

namespace platform {

namespace {

// Blocks below this come from the heap and are reused; larger ones (whole files read
// at once, large pictures) still get mappings of their own that go back when freed.
constexpr int kMapThreshold = 32 * 1024 * 1024;
// Free memory at the top of the heap beyond this goes back to the system.
constexpr int kTrimThreshold = 64 * 1024 * 1024;
// The size of a huge page on x86-64 (and the alignment the kernel needs to use one).
constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

TLargeBlock::TLargeBlock(size_t ASize)
{
    if (ASize == 0 || ASize > SIZE_MAX - 2 * kHugePage)
        return;
    const size_t size = (ASize + kHugePage - 1) / kHugePage * kHugePage;
    // Mapped one huge page larger, then cut to an aligned start: the kernel uses huge
    // pages only for aligned ranges.
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const uintptr_t end = start + size + kHugePage; end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#if defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the block is still ordinary memory.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    FData = reinterpret_cast<std::byte*>(aligned);
    FSize = size;
}

TLargeBlock::~TLargeBlock()
{
    if (FData)
        munmap(FData, FSize);
}

} // namespace platform
