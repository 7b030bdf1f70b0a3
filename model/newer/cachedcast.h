#pragma once

// A dynamic_cast that remembers its answer per class.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace model {

namespace cachedcast_detail {

struct Entry
{
    const void* vptr = nullptr;
    std::ptrdiff_t offset = 0;
    bool found = false;
};

inline constexpr size_t kEntries = 16;

inline size_t Slot(const void* vptr)
{
    return (reinterpret_cast<uintptr_t>(vptr) >> 4) % kEntries;
}

} // namespace cachedcast_detail

// dynamic_cast<T*>(p) for a polymorphic p. Loading a definition asks the same few
// questions of tens of thousands of objects, and the library's cast walks the whole
// class tree (comparing class names) every time, failing casts most of all. The answer
// depends only on the class of the object and on which of its parts p points to, and
// the pointer to the virtual table at p tells both apart (the ABI gives every part of
// every class, and every stage of construction and destruction, its own table), so
// the answer is kept per table: the distance from p to the result, or none.
template <class T, class S>
T* CachedCast(S* p)
{
    static_assert(std::is_polymorphic_v<S>, "CachedCast needs a polymorphic source");
    using Entry = cachedcast_detail::Entry;
    if (!p)
        return nullptr;
    thread_local Entry cache[cachedcast_detail::kEntries];
    const void* vptr;
    std::memcpy(&vptr, static_cast<const void*>(p), sizeof vptr);
    Entry& e = cache[cachedcast_detail::Slot(vptr)];
    auto* bytes = reinterpret_cast<std::conditional_t<std::is_const_v<S>, const char*, char*>>(p);
    if (e.vptr == vptr)
        return e.found ? reinterpret_cast<T*>(bytes + e.offset) : nullptr;
    T* result = dynamic_cast<T*>(p);
    e.vptr = vptr;
    e.found = result != nullptr;
    e.offset =
        result ? reinterpret_cast<std::conditional_t<std::is_const_v<S>, const char*, char*>>(result) - bytes : 0;
    return result;
}

} // namespace model
