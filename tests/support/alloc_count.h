#pragma once

// Counting of memory allocations for the tests that check that an operation allocates
// nothing. Only binaries that link the test_alloc_count library get the counting
// allocator; it replaces malloc, calloc and realloc of the whole binary (the paths of
// Qt and of operator new) but stays harmless for the rest of it:
//  - only the thread that switched counting on is counted, so other threads (Qt's,
//    other tests' workers) never disturb a count;
//  - each call is handed on to the allocator the process would have used without it
//    (glibc's, a preloaded one, a leak checker's), found once with dlsym(RTLD_NEXT);
//    free and the aligned allocators are not replaced, so every block goes back to the
//    allocator that made it.
// Under a sanitizer nothing is replaced, and AllocationsAreCounted() says false.

namespace testsupport {

// Counts the allocations of this thread from construction to Stop().
class AllocationCount
{
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    long Stop();
};

// The counting allocator is the one in use (not left out under a sanitizer, bypassed
// by a static link or by another interposer); tests skip themselves otherwise.
bool AllocationsAreCounted();

} // namespace testsupport
