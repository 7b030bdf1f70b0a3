#pragma once

#include <cstddef>

namespace modules {

// Memory for graphic elements. A page conversion makes and frees tens of thousands
// of small elements at a time; taken from the general heap, freeing them all lets the
// heap hand its memory back to the system, and the next page takes every page of it
// again through page faults. Blocks freed here stay with the thread that freed them
// for the next element of their size and are never given back. Sizes above a few
// hundred bytes, and builds with the address sanitizer, use the general heap.
void* AllocateElement(size_t Size);
void ReleaseElement(void* Block, size_t Size) noexcept;

} // namespace modules
