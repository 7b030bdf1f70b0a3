#include "modules/graph/elementpool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define FZ_ELEMENT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FZ_ELEMENT_POOL 0
#endif
#endif
#ifndef FZ_ELEMENT_POOL
#define FZ_ELEMENT_POOL 1
#endif

namespace modules {

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kLargestPooled = 512;
constexpr size_t kClasses = kLargestPooled / kGrain;
constexpr size_t kChunkSize = 64 * 1024;

struct TFreeBlock
{
    TFreeBlock* Next;
};

// Per thread: the freed blocks of each size, and the rest of the chunk being cut up.
struct TThreadBlocks
{
    TFreeBlock* Free[kClasses] = {};
    char* Cursor = nullptr;
    size_t Left = 0;
};

thread_local TThreadBlocks tBlocks;

// Chunks are never freed: a block may live on in another thread's free list.
char* NewChunk()
{
    static std::mutex mutex;
    static auto* chunks = new std::vector<char*>; // kept reachable for leak checkers
    auto* chunk = static_cast<char*>(::operator new(kChunkSize, std::align_val_t(kGrain)));
    const std::lock_guard<std::mutex> lock(mutex);
    chunks->push_back(chunk);
    return chunk;
}

size_t ClassOf(size_t Size)
{
    return (Size + kGrain - 1) / kGrain - 1;
}

} // namespace

void* AllocateElement(size_t Size)
{
    if (!FZ_ELEMENT_POOL || Size == 0 || Size > kLargestPooled)
        return ::operator new(Size);
    const size_t c = ClassOf(Size);
    TThreadBlocks& t = tBlocks;
    if (TFreeBlock* block = t.Free[c]) {
        t.Free[c] = block->Next;
        return block;
    }
    const size_t bytes = (c + 1) * kGrain;
    if (t.Left < bytes) {
        t.Cursor = NewChunk(); // the tail of the old chunk, if any, stays unused
        t.Left = kChunkSize;
    }
    void* block = t.Cursor;
    t.Cursor += bytes;
    t.Left -= bytes;
    return block;
}

void ReleaseElement(void* Block, size_t Size) noexcept
{
    if (!Block)
        return;
    if (!FZ_ELEMENT_POOL || Size == 0 || Size > kLargestPooled) {
        ::operator delete(Block);
        return;
    }
    auto* block = static_cast<TFreeBlock*>(Block);
    TThreadBlocks& t = tBlocks;
    const size_t c = ClassOf(Size);
    block->Next = t.Free[c];
    t.Free[c] = block;
}

} // namespace modules
