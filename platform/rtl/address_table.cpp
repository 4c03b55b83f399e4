#include "platform/rtl/address_table.h"

namespace kv {

TAddressTable::TSlots::TSlots(int bits)
    : Mask((std::size_t{1} << bits) - 1), Shift(64 - bits), Items(new TSlot[Mask + 1]) {}

TAddressTable::~TAddressTable() = default;

void TAddressTable::Insert(const void* address, std::uint64_t number) {
    const TSlots* current = FSlots.load(std::memory_order_relaxed);
    if (!current || (FCount + 1) * 2 > current->Mask + 1) Grow();
    TSlots* array = FSlots.load(std::memory_order_relaxed);
    std::size_t i = array->Home(address);
    for (;; i = (i + 1) & array->Mask) {
        const void* key = array->Items[i].Key.load(std::memory_order_relaxed);
        if (key == address) break;
        if (!key) {
            ++FCount;
            break;
        }
    }
    // The number first: a reader that finds the key reads a number meant
    // for it or one the change count tells it to distrust.
    array->Items[i].Number.store(number, std::memory_order_relaxed);
    array->Items[i].Key.store(address, std::memory_order_relaxed);
}

bool TAddressTable::Erase(const void* address) {
    TSlots* array = FSlots.load(std::memory_order_relaxed);
    if (!array) return false;
    std::size_t hole = array->Home(address);
    for (;; hole = (hole + 1) & array->Mask) {
        const void* key = array->Items[hole].Key.load(std::memory_order_relaxed);
        if (!key) return false;
        if (key == address) break;
    }
    --FCount;
    // Later entries of the probe run move back into the hole when their
    // home lies at or before it, so that no look-up stops short of them.
    for (std::size_t j = (hole + 1) & array->Mask;; j = (j + 1) & array->Mask) {
        const void* key = array->Items[j].Key.load(std::memory_order_relaxed);
        if (!key) break;
        const std::size_t home = array->Home(key);
        const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
        if (!movable) continue;
        array->Items[hole].Number.store(array->Items[j].Number.load(std::memory_order_relaxed),
                                        std::memory_order_relaxed);
        array->Items[hole].Key.store(key, std::memory_order_relaxed);
        hole = j;
    }
    array->Items[hole].Key.store(nullptr, std::memory_order_relaxed);
    array->Items[hole].Number.store(0, std::memory_order_relaxed);
    return true;
}

void TAddressTable::Grow() {
    const TSlots* old = FSlots.load(std::memory_order_relaxed);
    // At most half full, so that probes stay short.
    int bits = old ? 64 - old->Shift + 1 : 4;
    while (!old && (std::size_t{1} << bits) < FExpected * 2) ++bits;
    auto grown = std::make_unique<TSlots>(bits);
    for (std::size_t i = 0; old && i <= old->Mask; ++i) {
        const void* key = old->Items[i].Key.load(std::memory_order_relaxed);
        if (!key) continue;
        std::size_t j = grown->Home(key);
        while (grown->Items[j].Key.load(std::memory_order_relaxed)) j = (j + 1) & grown->Mask;
        const std::uint64_t number = old->Items[i].Number.load(std::memory_order_relaxed);
        grown->Items[j].Number.store(number, std::memory_order_relaxed);
        grown->Items[j].Key.store(key, std::memory_order_relaxed);
    }
    FArrays.push_back(std::move(grown));
    FSlots.store(FArrays.back().get(), std::memory_order_release);
}

} // namespace kv
