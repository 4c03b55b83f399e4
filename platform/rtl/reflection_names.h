#pragma once
// TNameIndex is the lookup table behind the registries: an open-addressing
// table of positions keyed by the folded hash of a name. It stores no names
// itself; the owner answers "what is the name at this position", so a table
// costs two words per entry and can be copied with its owner's list.

#include "platform/rtl/names.h"

#include <vector>

namespace kv {

class TNameIndex {
public:
    bool IsEmpty() const noexcept { return FCount == 0; }
    int Count() const noexcept { return FCount; }
    void Clear() noexcept {
        FSlots.clear();
        FCount = 0;
    }

    // The position stored for the name, or -1. NameAt(position) gives the
    // owner's name at a position.
    template <class NameAt> int Find(QStringView name, std::uint32_t hash, NameAt&& nameAt) const {
        if (FSlots.empty()) return -1;
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const TSlot& s = FSlots[i];
            if (s.Position < 0) return -1;
            if (s.Hash == hash && SameName(nameAt(s.Position), name)) return s.Position;
        }
    }
    template <class NameAt> int Find(QStringView name, NameAt&& nameAt) const {
        return Find(name, NameHash(name), nameAt);
    }

    // Stores a position for a name. When the name is present already, a
    // later position replaces the stored one only when `replace` is set (so
    // the table finds either the first or the last of equal names).
    template <class NameAt>
    void Insert(QStringView name, std::uint32_t hash, int position, bool replace, NameAt&& nameAt) {
        if ((FCount + 1) * 2 > static_cast<int>(FSlots.size())) Grow();
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            TSlot& s = FSlots[i];
            if (s.Position < 0) {
                s = {hash, position};
                ++FCount;
                return;
            }
            if (s.Hash == hash && SameName(nameAt(s.Position), name)) {
                if (replace) s.Position = position;
                return;
            }
        }
    }
    template <class NameAt> void Insert(QStringView name, int position, bool replace, NameAt&& nameAt) {
        Insert(name, NameHash(name), position, replace, nameAt);
    }

    // Rebuilds the table from the owner's names, positions 0 to count-1.
    template <class NameAt> void Rebuild(int count, bool lastWins, NameAt&& nameAt) {
        Rebuild(count, lastWins, nameAt, [&](int i) { return NameHash(nameAt(i)); });
    }
    // The same with hashes the owner keeps (HashAt(position)).
    template <class NameAt, class HashAt>
    void Rebuild(int count, bool lastWins, NameAt&& nameAt, HashAt&& hashAt) {
        Clear();
        Reserve(count);
        for (int i = 0; i < count; ++i) Insert(nameAt(i), hashAt(i), i, lastWins, nameAt);
    }

    void Reserve(int count);

private:
    struct TSlot {
        std::uint32_t Hash = 0;
        std::int32_t Position = -1;
    };
    void Grow();

    std::vector<TSlot> FSlots;
    int FCount = 0;
};

} // namespace kv
