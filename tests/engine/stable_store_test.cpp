/*
 * Checks that a store keeps its elements in place as it grows and destroys them last to first, and
 * that bulk blocks below, at and above kBulkBlockSize are aligned and writable to the last byte.
 */
#include "engine/bulk_memory.h"
#include "engine/stable_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kv {
namespace {

// An element that counts its destructions and checks their order.
struct TCounted {
    // Shared by all instances, so a test has to empty it before counting.
    static inline std::vector<int> Destroyed;
    int Value;
    // Makes the elements large, so that 40000 of them take about 8 MB.
    char Padding[200];
    explicit TCounted(int value) : Value(value) {}
    ~TCounted() { Destroyed.push_back(Value); }
};

TEST(StableStore, ElementsKeepTheirPlaceAcrossChunksUpToBulkBlocks) {
    // Enough 208-byte elements to fill the heap's doubling chunks and several
    // mapped 2 MB blocks.
    constexpr int kCount = 40000;
    TCounted::Destroyed.clear();
    {
        TStableStore<TCounted> store;
        std::vector<TCounted*> places;
        for (int i = 0; i < kCount; ++i) places.push_back(&store.emplace_back(i));
        ASSERT_EQ(store.size(), std::size_t(kCount));
        EXPECT_EQ(store.back().Value, kCount - 1);
        for (int i = 0; i < kCount; ++i) ASSERT_EQ(places[std::size_t(i)]->Value, i) << i;

        store.clear();
        ASSERT_EQ(TCounted::Destroyed.size(), std::size_t(kCount));
        // Elements go in reverse order of creation: the first one destroyed is number 39999.
        for (int i = 0; i < kCount; ++i) ASSERT_EQ(TCounted::Destroyed[std::size_t(i)], kCount - 1 - i);
        // A cleared store fills again.
        store.emplace_back(7);
        EXPECT_EQ(store.size(), 1u);
        EXPECT_EQ(store.back().Value, 7);
    }
    EXPECT_EQ(TCounted::Destroyed.back(), 7);
}

TEST(BulkMemory, BlocksOfEverySizeAreAlignedWritableAndFreed) {
    for (std::size_t bytes : {std::size_t(64), std::size_t(100000), kBulkBlockSize - 8, kBulkBlockSize,
                              kBulkBlockSize * 3 + 5}) {
        void* block = AllocateBulk(bytes, 64);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << bytes;
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(static_cast<unsigned char*>(block)[bytes - 1], 0xA5) << bytes;
        // Freeing is given the same size and alignment as the allocation.
        FreeBulk(block, bytes, 64);
    }
    // Starts with one int more than a bulk block holds. The push can make the vector move, and 3 +
    // 4 = 7 shows that the first element kept its value.
    std::vector<int, TBulkAllocator<int>> numbers(kBulkBlockSize / sizeof(int) + 1, 3);
    numbers.push_back(4);
    EXPECT_EQ(numbers.front() + numbers.back(), 7);
}

} // namespace
} // namespace kv
