/*
 * Sizes the table: Reserve picks a power of two, so hashes can be masked, with two slots per
 * entry, so probes meet an empty one, then moves the entries over by their stored hashes.
 */
#include "platform/rtl/reflection_names.h"

#include <cstring>

namespace kv {



void TNameIndex::Reserve(int count) {
    std::size_t want = 8;
    while (want < static_cast<std::size_t>(count) * 2) want *= 2;
    if (want <= FSlots.size()) return;
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.assign(want, TSlot{});
    const std::size_t mask = want - 1;
    for (const TSlot& s : old) {
        if (s.Position < 0) continue;
        std::size_t i = s.Hash & mask;
        while (FSlots[i].Position >= 0) i = (i + 1) & mask;
        FSlots[i] = s;
    }
}

void TNameIndex::Grow() {
    Reserve(FCount + 1 > 4 ? FCount * 2 : 8);
}

} // namespace kv
