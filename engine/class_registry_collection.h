#pragma once
// The ordered collections of the registry own their items; each item knows
// its collection and its position. Lookups by name use a table built on
// first use when the collection is large enough for it to pay, and kept up
// to date as items are appended.

#include "engine/class_registry_arena.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_names.h"

#include <memory_resource>
#include <vector>

namespace kv {

// The list of classes and the list of default instances. Item has fields
// FCollection (pointer to the derived collection) and FIndex, members
// Name() and NameHash(), and befriends TsxItemList<Item>; items are freed
// with delete. (Member lists are TsxMemberList.)
template <class Item> class TsxItemList {
public:
    explicit TsxItemList(bool lastWins) : FLastWins(lastWins) {}
    TsxItemList(const TsxItemList&) = delete;
    TsxItemList& operator=(const TsxItemList&) = delete;
    ~TsxItemList() { Clear(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    Item* GetItem(int index) const {
        if (index < 0 || index >= Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return FItems[static_cast<std::size_t>(index)];
    }
    Item* Items(int index) const { return GetItem(index); }
    Item* operator[](int index) const { return GetItem(index); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // Frees every item.
    void Clear() {
        std::vector<Item*> items;
        items.swap(FItems);
        FNames.Clear();
        FNamesValid = false;
        for (Item* item : items) {
            item->FCollection = nullptr;
            delete item;
        }
    }
    // Frees the item at the position.
    void Delete(int index) { delete GetItem(index); }

protected:
    // Position of the first (or, for last-wins lists, the last) item of that
    // name; -1 when none.
    int IndexOfName(QStringView name) const {
        const int n = Count();
        // Fresh items are unnamed until their first store; the table holds
        // named items only.
        if (n < kIndexThreshold || name.isEmpty()) {
            if (FLastWins) {
                for (int i = n - 1; i >= 0; --i)
                    if (SameName(FItems[i]->Name(), name)) return i;
            } else {
                for (int i = 0; i < n; ++i)
                    if (SameName(FItems[i]->Name(), name)) return i;
            }
            return -1;
        }
        if (!FNamesValid) {
            FNames.Rebuild(n, FLastWins, NameAt(),
                           [this](int k) { return FItems[std::size_t(k)]->NameHash(); });
            FNamesValid = true;
        }
        return FNames.Find(name, NameHash(name), NameAt());
    }

    void Append(Item* item) {
        item->FIndex = Count();
        FItems.push_back(item);
        if (FNamesValid) NoteName(item);
    }

    void Reserve(int extra) { FItems.reserve(FItems.size() + static_cast<std::size_t>(extra)); }

    // Takes over the name table of a list whose items this one has just
    // copied, one for one and in order.
    void TakeNamesFrom(const TsxItemList& source) {
        if (!source.FNamesValid || source.Count() != Count()) return;
        FNames = source.FNames;
        FNamesValid = true;
    }

    // Called by an item whose name changed other than in letter case.
    void NameChanged(Item* item, bool wasUnnamed) {
        if (!FNamesValid) return;
        if (wasUnnamed)
            NoteName(item);
        else
            FNamesValid = false;
    }

    // Takes an item being freed out of the list.
    void Detach(Item* item) {
        const int index = item->FIndex;
        FItems.erase(FItems.begin() + index);
        for (int i = index; i < Count(); ++i) FItems[i]->FIndex = i;
        FNamesValid = false;
    }

    std::vector<Item*> FItems;

private:
    static constexpr int kIndexThreshold = 12;

    auto NameAt() const {
        return [this](int k) -> QStringView { return FItems[static_cast<std::size_t>(k)]->Name(); };
    }
    void NoteName(Item* item) {
        if (item->Name().isEmpty()) return;
        const int found = FNames.Find(item->Name(), item->NameHash(), NameAt());
        const bool better = found < 0 || (FLastWins ? item->FIndex > found : item->FIndex < found);
        if (better) FNames.Insert(item->Name(), item->NameHash(), item->FIndex, true, NameAt());
    }

    bool FLastWins;
    mutable TNameIndex FNames;
    mutable bool FNamesValid = false;
};

// The texts of a member that copies do not share and that are mostly empty
// (the record-type name and the library context), kept out of line.
struct TsxMemberTexts {
    QString FClassName;
    QString FLibContext;
};

// Allocation of registry members: in the registry's arena, or on the heap
// for members of a class outside every registry (arena none).
template <class T, class... Args> T* NewIn(TsxArena* arena, Args&&... args) {
    void* memory = arena ? arena->Allocate(sizeof(T), alignof(T)) : ::operator new(sizeof(T));
    return new (memory) T(std::forward<Args>(args)...);
}
template <class T> void DeleteIn(TsxArena* arena, T* object) {
    object->~T();
    if (!arena) ::operator delete(object);
}
// The arena as a memory resource for containers of members.
inline std::pmr::memory_resource* ResourceOf(TsxArena* arena) {
    return arena ? static_cast<std::pmr::memory_resource*>(arena) : std::pmr::new_delete_resource();
}

} // namespace kv
