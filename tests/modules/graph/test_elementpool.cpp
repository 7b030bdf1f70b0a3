/*
 * Checks the memory pool that graphic elements are allocated from. Blocks are requested and
 * released with their size, must be aligned to 16 bytes and must not overlap. They may also be
 * released on a thread other than the one that made them.
 */
#include "modules/graph/elementpool.h"

#include "modules/graph/tecla3graph.h"
#include "platform/runtime/stringlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(ElementPool, BlocksOfEverySizeHoldTheirBytesApart)
{
    std::vector<std::pair<void*, size_t>> blocks;
    for (size_t size : {1, 8, 16, 17, 100, 511, 512, 513, 4096}) {
        for (int i = 0; i < 3; ++i) {
            void* block = modules::AllocateElement(size);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
            // Each size gets its own fill, for example 511 -> 9, 512 -> 10 and 513 -> 11. The
            // bytes are compared after all blocks are filled, so an overlap between sizes shows as
            // a foreign value.
            std::memset(block, int(size % 251), size);
            blocks.emplace_back(block, size);
        }
    }
    for (const auto& [block, size] : blocks) {
        const auto* bytes = static_cast<const unsigned char*>(block);
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(bytes[i], size % 251) << size;
    }
    for (const auto& [block, size] : blocks)
        modules::ReleaseElement(block, size);
    // Releasing null is allowed and does nothing.
    modules::ReleaseElement(nullptr, 8);
}

// Elements made on a worker thread may be freed by the list that owns them elsewhere.
TEST(ElementPool, ElementsMadeOnOneThreadAreFreedOnAnother)
{
    std::vector<modules::TTecla3Graph*> made;
    std::thread worker([&made] {
        for (int i = 0; i < 5000; ++i) {
            auto* polygon = new modules::TTecla3Polygon(interfaces::f3m_VKD2);
            polygon->AddPointLog({i, i});
            made.push_back(polygon);
            made.push_back(new modules::TTecla3Pen(interfaces::f3m_VKD2, {i, 1, 0}));
        }
    });
    // The worker fills the vector without a lock, so it must have ended before the vector is read.
    worker.join();
    {
        // This list owns its objects: the end of the block deletes all the elements on this
        // thread.
        platform::TStringList elements(true);
        for (modules::TTecla3Graph* g : made)
            elements.AddObject(QString(), g);
        EXPECT_EQ(elements.Count(), 10000);
        // Polygons sit at even places, so 9998 is the one made with i = 4999.
        EXPECT_EQ(static_cast<modules::TTecla3Graph*>(elements.Objects(9998))->PointsLog()[0].X, 4999);
    }
    // The blocks freed here serve new elements here.
    std::vector<std::unique_ptr<modules::TTecla3Graph>> again;
    for (int i = 0; i < 5000; ++i) {
        again.push_back(std::make_unique<modules::TTecla3Polygon>(interfaces::f3m_VKD2));
        again.back()->AddPointLog({-i, i});
    }
    EXPECT_EQ(again[4999]->PointsLog()[0].X, -4999);
}

} // namespace
