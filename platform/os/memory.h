#pragma once

#include <cstddef>

namespace platform {

// Lets the heap keep the memory the program frees for its next allocations. Left to
// its defaults, the C library hands freed memory at the top of the heap back to the
// system and serves blocks of a few hundred kilobytes from fresh mappings, so that a
// form definition built again (pages of tens of thousands of small strings and
// elements, then one large text) pays for unmapping and faulting the same pages in
// every time. Called once where the program starts, before the first large allocation.
void KeepFreedMemory();

// KeepFreedMemory, and the heap grown at once by ASize bytes (up to 30 MiB) that lie in
// huge pages where the system allows it. For a short-lived program that builds a large
// tree of small blocks: touched for the first time in pages of 4 KiB, its heap cost a
// fault every few hundred allocations, more than reading the tree. Memory never
// touched is never backed. Called once where the program starts, on its first thread.
void GrowHeapInHugePages(size_t ASize);

// Zero-filled memory for one large picture that is drawn once and then thrown away (a
// page image of several megabytes). Where the system allows it the block lies in huge
// pages: touched for the first time in pages of 4 KiB, such a block costs one fault per
// page, which took longer than drawing the page itself. Data() is null when no memory
// could be had.
class TLargeBlock
{
public:
    explicit TLargeBlock(size_t ASize);
    ~TLargeBlock();
    TLargeBlock(const TLargeBlock&) = delete;
    TLargeBlock& operator=(const TLargeBlock&) = delete;

    std::byte* Data() const { return FData; }
    size_t Size() const { return FSize; }

private:
    std::byte* FData = nullptr;
    size_t FSize = 0; // as mapped, whole huge pages
};

} // namespace platform
