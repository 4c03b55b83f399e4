// The registry of live objects and the address table it keeps them in.

#include "platform/rtl/address_table.h"
#include "platform/rtl/live_objects.h"
#include "platform/rtl/object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace kv;

namespace {

const void* Address(std::uintptr_t n) { return reinterpret_cast<const void*>(n); }

// Random inserts, replacements and erasures against a plain map. The
// addresses are few and close together, as objects of one size are, so
// probe runs collide, wrap around the end of the array and grow it; an
// erasure that leaves a later entry of its run unreachable shows here.
TEST(AddressTable, AgreesWithAMapThroughGrowthAndErasures) {
    for (const std::uintptr_t stride : {std::uintptr_t{8}, std::uintptr_t{48}, std::uintptr_t{4096}}) {
        TAddressTable table(4);
        std::unordered_map<const void*, std::uint64_t> expected;
        std::mt19937 random(static_cast<unsigned>(stride));
        for (int step = 0; step < 20000; ++step) {
            const void* key = Address(0x10000 + stride * (random() % 700));
            if (random() % 3 == 0) {
                EXPECT_EQ(table.Erase(key), expected.erase(key) == 1);
            } else {
                const std::uint64_t number = step + 1;
                table.Insert(key, number);
                expected[key] = number;
            }
            if (step % 97 == 0)
                for (std::uintptr_t i = 0; i < 700; ++i) {
                    const void* probe = Address(0x10000 + stride * i);
                    const auto it = expected.find(probe);
                    ASSERT_EQ(table.Find(probe), it == expected.end() ? 0 : it->second) << stride;
                }
        }
        EXPECT_EQ(table.Size(), expected.size());
        std::size_t seen = 0;
        table.ForEach([&](const void* key, std::uint64_t number) {
            ++seen;
            EXPECT_EQ(expected.at(key), number);
        });
        EXPECT_EQ(seen, expected.size());
    }
}

TEST(LiveObjects, AFreedObjectIsDeadAndANewOneAtItsAddressIsAnother) {
    EXPECT_FALSE(IsLiveObject(nullptr));
    EXPECT_EQ(LiveObject(0x1234560), nullptr);
    auto* first = new TObject;
    const std::uint64_t serial = LiveObjectSerial(first);
    EXPECT_GT(serial, 0u);
    EXPECT_EQ(LiveObject(reinterpret_cast<std::intptr_t>(first)), first);
    const void* address = first;
    TObject::Free(first);
    EXPECT_FALSE(IsLiveObject(address));
    EXPECT_EQ(LiveObjectSerial(address), 0u);
    // The allocator hands the same block out again as a rule; whether it
    // does or not, the number of the new object is a later one.
    auto* second = new TObject;
    EXPECT_GT(LiveObjectSerial(second), serial);
    EXPECT_GE(LastLiveObjectSerial(), LiveObjectSerial(second));
    TObject::Free(second);
}

// Workers make and free objects while this thread asks about objects that
// live throughout and one that was freed before they started: each answer
// stays right however the changes (which move entries about the table)
// interleave with the look-ups.
TEST(LiveObjects, LookUpsStayRightWhileOtherThreadsMakeAndFreeObjects) {
    const std::size_t before = LiveObjectCount();
    std::vector<std::unique_ptr<TObject>> keepers;
    std::vector<std::uint64_t> serials;
    for (int i = 0; i < 2000; ++i) {
        keepers.push_back(std::make_unique<TObject>());
        serials.push_back(LiveObjectSerial(keepers.back().get()));
    }
    auto* gone = new TObject;
    const void* goneAddress = gone;
    const std::uint64_t goneSerial = LiveObjectSerial(gone);
    TObject::Free(gone);
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&] {
            std::vector<TObject*> held;
            while (!stop.load()) {
                // Enough at once that the table grows while others look.
                for (int i = 0; i < 3000; ++i) held.push_back(new TObject);
                for (TObject* object : held) EXPECT_TRUE(IsLiveObject(object));
                for (TObject* object : held) TObject::Free(object);
                held.clear();
                ++rounds;
            }
        });
    // Until the workers have been through their rounds a few times, so
    // that the look-ups meet changes and growths.
    for (std::size_t i = 0; i < 400000 || rounds.load() < 20; ++i) {
        const std::size_t k = i % keepers.size();
        ASSERT_EQ(LiveObjectSerial(keepers[k].get()), serials[k]);
        // A worker's new object may take the freed block: then it has a
        // number of its own, never the freed object's.
        ASSERT_NE(LiveObjectSerial(goneAddress), goneSerial);
    }
    stop = true;
    for (auto& worker : workers) worker.join();
    keepers.clear();
    EXPECT_EQ(LiveObjectCount(), before);
}

} // namespace
