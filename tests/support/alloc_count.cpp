/*
 * Puts a tally in front of malloc, calloc and realloc: a call first adds one to the thread's count
 * if counting is on, then goes on to the next allocator, whose address is looked up at first use
 * and kept in an atomic slot. AllocationCount zeroes the tally and switches it on and off; its
 * objects on one thread share it.
 */
#include "tests/support/alloc_count.h"

#include <QByteArray>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
#define FZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)             \
    || __has_feature(hwaddress_sanitizer)
#define FZ_SANITIZED 1
#endif
#endif

namespace {

// Constant-initialised: reading them allocates nothing.
thread_local bool tCountAllocations = false;
thread_local long tAllocations = 0;

} // namespace

#ifndef FZ_SANITIZED
#include <dlfcn.h>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);

namespace {

// True while this thread is inside dlsym; a nested request then takes the fallback instead of
// calling dlsym again without end.
thread_local bool tResolving = false;

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
std::atomic<MallocFn> gNextMalloc{nullptr};
std::atomic<CallocFn> gNextCalloc{nullptr};
std::atomic<ReallocFn> gNextRealloc{nullptr};

// The definition of name that this binary's definition hides. While dlsym runs (it
// may ask for memory itself) glibc's allocator stands in.
template <typename Fn>
Fn NextAllocator(std::atomic<Fn>& slot, const char* name, Fn fallback)
{
    Fn fn = slot.load(std::memory_order_acquire);
    if (fn)
        return fn;
    if (tResolving)
        return fallback;
    tResolving = true;
    fn = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
    tResolving = false;
    if (!fn)
        fn = fallback;
    // Threads that race here look up the same symbol and store the same address, so no lock is
    // needed.
    slot.store(fn, std::memory_order_release);
    return fn;
}

inline void CountAllocation()
{
    if (tCountAllocations)
        ++tAllocations;
}

} // namespace

extern "C" void* malloc(size_t size)
{
    CountAllocation();
    return NextAllocator(gNextMalloc, "malloc", &__libc_malloc)(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    CountAllocation();
    return NextAllocator(gNextCalloc, "calloc", &__libc_calloc)(count, size);
}

extern "C" void* realloc(void* p, size_t size)
{
    // A realloc counts as one even when it shrinks the block or leaves it in place.
    CountAllocation();
    return NextAllocator(gNextRealloc, "realloc", &__libc_realloc)(p, size);
}
#endif

namespace testsupport {

AllocationCount::AllocationCount()
{
    // A second object on the same thread starts the shared count at 0 again, so counts do not
    // nest.
    tAllocations = 0;
    tCountAllocations = true;
}

AllocationCount::~AllocationCount()
{
    tCountAllocations = false;
}

long AllocationCount::Stop()
{
    tCountAllocations = false;
    return tAllocations;
}

bool AllocationsAreCounted()
{
    AllocationCount count;
    QByteArray probe(64, 'x');
    // The volatile pointer keeps the compiler from dropping the unused probe together with its
    // allocation.
    const char* volatile data = probe.constData();
    static_cast<void>(data);
    return count.Stop() > 0;
}

} // namespace testsupport
