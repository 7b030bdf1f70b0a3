#include "platform/os/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace platform;

// A page image's block: the whole size asked for can be written, it starts zeroed and
// aligned for huge pages, and sizes that cannot be had give no memory rather than a
// short block.
TEST(LargeBlock, GivesAlignedZeroedMemoryOfAtLeastTheSize)
{
    for (const size_t size : {size_t(1), size_t(4096), size_t(2) << 20, (size_t(2) << 20) + 1, size_t(8700000)}) {
        SCOPED_TRACE(size);
        TLargeBlock block(size);
        ASSERT_NE(block.Data(), nullptr);
        EXPECT_GE(block.Size(), size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.Data()) % (size_t(2) << 20), 0u);
        EXPECT_EQ(block.Data()[0], std::byte{0});
        EXPECT_EQ(block.Data()[size - 1], std::byte{0});
        std::memset(block.Data(), 0xff, block.Size());
        EXPECT_EQ(block.Data()[block.Size() - 1], std::byte{0xff});
    }
}

TEST(LargeBlock, NoMemoryForNothingOrTooMuch)
{
    for (const size_t size : {size_t(0), SIZE_MAX, SIZE_MAX / 2}) {
        SCOPED_TRACE(size);
        const TLargeBlock block(size);
        EXPECT_EQ(block.Data(), nullptr);
        EXPECT_EQ(block.Size(), 0u);
    }
}

// Growing the heap at start-up, whatever the size asked for (none, more than it takes),
// and again: memory is still had and given back as before, written to its last byte.
TEST(GrowHeap, AllocationGoesOnForAnySize)
{
    for (const size_t size : {size_t(0), size_t(1) << 20, size_t(30) << 20, SIZE_MAX}) {
        SCOPED_TRACE(size);
        GrowHeapInHugePages(size);
        for (const size_t block : {size_t(16), size_t(300000), size_t(9) << 20}) {
            auto* bytes = static_cast<unsigned char*>(std::malloc(block));
            ASSERT_NE(bytes, nullptr);
            std::memset(bytes, 0xab, block);
            EXPECT_EQ(bytes[block - 1], 0xab);
            std::free(bytes);
        }
    }
}
