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

// A standard allocator on the same memory, for the short lists an element keeps (its
// parameters, its elements): they come and go with the element.
template <class T>
struct TElementAllocator
{
    using value_type = T;

    TElementAllocator() noexcept = default;
    template <class U>
    TElementAllocator(const TElementAllocator<U>&) noexcept
    { }

    T* allocate(size_t Count) { return static_cast<T*>(AllocateElement(Count * sizeof(T))); }
    void deallocate(T* Block, size_t Count) noexcept { ReleaseElement(Block, Count * sizeof(T)); }

    template <class U>
    bool operator==(const TElementAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace modules
