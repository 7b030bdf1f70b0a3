#include "platform/os/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// Blocks below this come from the heap and are reused; larger ones (whole files read
// at once, large pictures) still get mappings of their own that go back when freed.
constexpr int kMapThreshold = 32 * 1024 * 1024;
// Free memory at the top of the heap beyond this goes back to the system.
constexpr int kTrimThreshold = 64 * 1024 * 1024;
// The size of a huge page on x86-64 (and the alignment the kernel needs to use one).
constexpr size_t kHugePage = size_t(2) << 20;
// The most GrowHeapInHugePages takes: below the mapping threshold, so that the block
// comes from the heap itself.
constexpr size_t kMostGrowth = size_t(30) << 20;

} // namespace

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

void GrowHeapInHugePages(size_t ASize)
{
    KeepFreedMemory();
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // One block that reaches past the heap's end makes the heap grow by its size; handed
    // back, it stays with the heap (the trim threshold is above it) for what follows.
    void* block = malloc(std::min(ASize, kMostGrowth));
    if (!block)
        return;
    const auto start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) / kHugePage * kHugePage;
    const auto end = reinterpret_cast<uintptr_t>(sbrk(0)) / kHugePage * kHugePage;
    // Only advice, and about the heap's own memory.
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    free(block);
#else
    (void)ASize;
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
