#pragma once
// A table from addresses to numbers (an object's construction number),
// open addressing with linear probing: a look-up is a hash and a probe or
// two, and no entry is a heap node of its own.
//
// One writer at a time changes the table; readers may probe it while the
// writer works: every slot is an atomic, and the slot arrays a growth
// replaced stay allocated until the table is destroyed. Such a reader can
// see a half-done change, so it must check by other means that no change
// ran meanwhile (the live-object registry counts its changes for that).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class TAddressTable {
public:
    // The slots are allocated at the first insertion, so that a table with
    // static storage needs no dynamic initialization.
    explicit constexpr TAddressTable(std::size_t expected = 64) : FExpected(expected) {}
    TAddressTable(const TAddressTable&) = delete;
    TAddressTable& operator=(const TAddressTable&) = delete;
    ~TAddressTable();

    // The number stored for the address; 0 when it has none.
    std::uint64_t Find(const void* address) const {
        const TSlots* array = FSlots.load(std::memory_order_acquire);
        if (!array) return 0;
        std::size_t i = array->Home(address);
        // Bounded, so that a reader racing a writer cannot loop for ever.
        for (std::size_t n = 0; n <= array->Mask; ++n, i = (i + 1) & array->Mask) {
            const void* key = array->Items[i].Key.load(std::memory_order_relaxed);
            if (key == address) return array->Items[i].Number.load(std::memory_order_relaxed);
            if (!key) return 0;
        }
        return 0;
    }
    // Stores number (not 0) for address (not nil), replacing its old one.
    void Insert(const void* address, std::uint64_t number);
    // Removes the address; true when it was there.
    bool Erase(const void* address);
    std::size_t Size() const { return FCount; }

    // Calls proc(address, number) for every entry; proc must not change the
    // table.
    template <class Proc> void ForEach(Proc&& proc) const {
        const TSlots* array = FSlots.load(std::memory_order_relaxed);
        for (std::size_t i = 0; array && i <= array->Mask; ++i)
            if (const void* key = array->Items[i].Key.load(std::memory_order_relaxed))
                proc(key, array->Items[i].Number.load(std::memory_order_relaxed));
    }

private:
    struct TSlot {
        std::atomic<const void*> Key = nullptr;
        std::atomic<std::uint64_t> Number = 0;
    };
    struct TSlots {
        std::size_t Mask;
        int Shift;
        std::unique_ptr<TSlot[]> Items;
        explicit TSlots(int bits);
        // Fibonacci hashing: the high bits of the product spread addresses
        // that differ only in their low bits (objects of one size class).
        std::size_t Home(const void* address) const {
            const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
            return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> Shift);
        }
    };

    void Grow();

    std::size_t FExpected;
    std::atomic<TSlots*> FSlots = nullptr;
    // The current array and those it replaced (readers may still be in one).
    std::vector<std::unique_ptr<TSlots>> FArrays;
    std::size_t FCount = 0;
};

} // namespace kv
