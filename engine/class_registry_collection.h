#pragma once
// The ordered lists of the registry own their items; each item knows its
// list and its position. Lookups by name use a table built on first use when
// the list is large enough for it to pay, and kept up to date as items are
// appended.

#include "engine/class_registry_arena.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_names.h"

#include <cstddef>
#include <iterator>
#include <memory_resource>
#include <type_traits>
#include <vector>

namespace kv {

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

class TsxClass;
class TsxClasses;
TsxClasses* RegistryOf(const TsxClass* cls);
TsxArena* ArenaOf(TsxClasses* registry);
class TsxCustomScripter;
TsxCustomScripter* ScripterOf(TsxClasses* registry);
// Tells the registry that what its lookups find may have changed.
void NoteRegistryChange(TsxClasses* registry);

// One template for every list of the registry: the classes, the default
// instances (both with `Body` void) and each class's methods and properties
// (the member lists, `Body` their shared body).
//
// Every Item has fields FCollection (pointer to the derived list) and FIndex,
// members Name() and NameHash(), and befriends TsxItemList; items are freed
// with delete. Member items (TsxMember, class_registry_member.h) also
// provide FBody, KeptClass(), SetKeptClass(), a type TCollection (the
// derived list) and a static Item* Make(TsxClasses*, Body*) that takes over
// one reference to the body; a Body provides FRefs, FName and FNameHash.
//
// Linking a class to its ancestor copies the ancestor's members. A copy
// shares the member's body (everything Assign copies, see TsxMethodBody),
// and most copies are never looked at by a script, so a member list may hold
// a copy as a pending slot with only the shared body and the kept class; its
// item is made when code first asks for it (by position, by name or by
// walking the list). Pending slots have positions and names like items, so
// lookups and positions are exactly those of a list of items.
template <class Item, class Body = void> class TsxItemList {
    static constexpr bool kMembers = !std::is_void_v<Body>;

    template <class, class, class> friend class TsxMember;

public:
    // Classes and default instances: the first, or for last-wins lists the
    // last, item of a name is found.
    explicit TsxItemList(bool lastWins) requires(!kMembers) : FLastWins(lastWins) {}
    // The members of a class: the newest of a name shadows older ones. They
    // live in the arena of the registry that is the owner's at construction.
    explicit TsxItemList(TsxClass* owner) requires(kMembers)
        : FLastWins(true), FClass(owner), FRegistry(RegistryOf(owner)) {}
    TsxItemList(const TsxItemList&) = delete;
    TsxItemList& operator=(const TsxItemList&) = delete;
    ~TsxItemList() { Clear(); }

    int Count() const { return static_cast<int>(FSlots.size()); }
    Item* GetItem(int index) const {
        if (index < 0 || index >= Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return Materialised(index);
    }
    Item* Items(int index) const { return GetItem(index); }
    Item* operator[](int index) const { return GetItem(index); }

    // Walking the list makes every item.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Item*;
        using difference_type = std::ptrdiff_t;
        using pointer = Item* const*;
        using reference = Item*;

        const_iterator() = default;
        const_iterator(const TsxItemList* list, int index) : FList(list), FIndex(index) {}
        Item* operator*() const { return FList->Materialised(FIndex); }
        const_iterator& operator++() {
            ++FIndex;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++FIndex;
            return before;
        }
        bool operator==(const const_iterator& other) const { return FIndex == other.FIndex; }

    private:
        const TsxItemList* FList = nullptr;
        int FIndex = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count()}; }

    // Frees every item.
    void Clear() {
        std::vector<TSlot> taken;
        taken.swap(FSlots);
        FNames.Clear();
        FNamesValid = false;
        if (!taken.empty()) Changed();
        for (TSlot& slot : taken) {
            if (slot.FItem) {
                slot.FItem->FCollection = nullptr;
                delete slot.FItem;
            } else if constexpr (kMembers) {
                Release(ArenaOf(FRegistry), slot.FBody);
            }
        }
    }
    // Frees the item at the position.
    void Delete(int index) { delete GetItem(index); }
    void Reserve(int extra) { FSlots.reserve(FSlots.size() + static_cast<std::size_t>(extra)); }

    // The class a member list belongs to.
    TsxClass* sxClass() const requires(kMembers) { return FClass; }

protected:
    // Room for the members a class declares after linking its ancestor.
    static constexpr int kOwnMembersGuess = 32;

    const QString& NameAt(int i) const {
        const TSlot& s = FSlots[std::size_t(i)];
        if constexpr (kMembers)
            if (!s.FItem) return s.FBody->FName;
        return s.FItem->Name();
    }
    std::uint32_t HashAt(int i) const {
        const TSlot& s = FSlots[std::size_t(i)];
        if constexpr (kMembers)
            if (!s.FItem) return s.FBody->FNameHash;
        return s.FItem->NameHash();
    }

    // Position of the item of that name that the list finds; -1 when none.
    int IndexOfName(QStringView name) const {
        const int n = Count();
        // Fresh items are unnamed until their first store; the table holds
        // named items only.
        if (n < kIndexThreshold || name.isEmpty()) {
            if (FLastWins) {
                for (int i = n - 1; i >= 0; --i)
                    if (SameName(NameAt(i), name)) return i;
            } else {
                for (int i = 0; i < n; ++i)
                    if (SameName(NameAt(i), name)) return i;
            }
            return -1;
        }
        if (!FNamesValid) {
            FNames.Rebuild(n, FLastWins, NameAtFn(), [this](int k) { return HashAt(k); });
            FNamesValid = true;
        }
        return FNames.Find(name, NameHash(name), NameAtFn());
    }

    void Append(Item* item) {
        item->FIndex = Count();
        TSlot slot;
        slot.FItem = item;
        FSlots.push_back(slot);
        if (FNamesValid) NoteName(item->FIndex);
        Changed();
    }

    // Takes over the name table of a list whose items this one has just
    // copied, one for one and in order.
    void TakeNamesFrom(const TsxItemList& source) {
        if (!source.FNamesValid || source.Count() != Count()) return;
        FNames = source.FNames;
        FNamesValid = true;
    }

    // Called by an item whose name changed other than in letter case.
    void NameChanged(Item* item, bool wasUnnamed) {
        Changed();
        if (!FNamesValid) return;
        if (wasUnnamed)
            NoteName(item->FIndex);
        else
            FNamesValid = false;
    }

    // Takes an item being freed out of the list.
    void Detach(Item* item) {
        const int index = item->FIndex;
        FSlots.erase(FSlots.begin() + index);
        for (int i = index; i < Count(); ++i)
            if (Item* it = FSlots[std::size_t(i)].FItem) it->FIndex = i;
        FNamesValid = false;
        Changed();
    }

    // The item at the position, made when it is pending.
    Item* Materialised(int index) const {
        TSlot& s = FSlots[std::size_t(index)];
        if constexpr (kMembers) {
            if (!s.FItem) {
                Item* item = Item::Make(FRegistry, s.FBody);
                item->SetKeptClass(s.FKept);
                item->FCollection = static_cast<typename Item::TCollection*>(const_cast<TsxItemList*>(this));
                item->FIndex = index;
                s.FItem = item;
                s.FBody = nullptr;
            }
        }
        return s.FItem;
    }

    // ---- member lists only

    // The item at the position when it is made, else none.
    const Item* MadeAt(int i) const requires(kMembers) { return FSlots[std::size_t(i)].FItem; }
    template <class B = Body> const B& BodyAt(int i) const requires(kMembers) {
        const TSlot& s = FSlots[std::size_t(i)];
        return s.FItem ? *s.FItem->FBody : *s.FBody;
    }

    // A copy of the source's member at `index` at the end: pending when it
    // can share the body as it is, else made at once through `copy`.
    template <class CopyItem>
    void AppendCopyOf(const TsxItemList& source, int index, bool canShare,
                      CopyItem&& copy) requires(kMembers) {
        const TSlot& s = source.FSlots[std::size_t(index)];
        if (!canShare) {
            copy(*source.Materialised(index));
            return;
        }
        TSlot pending;
        pending.FBody = s.FItem ? s.FItem->FBody : s.FBody;
        pending.FKept = s.FItem ? s.FItem->KeptClass() : s.FKept;
        ++pending.FBody->FRefs;
        FSlots.push_back(pending);
        if (FNamesValid) NoteName(Count() - 1);
        Changed();
    }

private:
    static constexpr int kIndexThreshold = 12;

    struct TItemSlot {
        Item* FItem = nullptr;
    };
    struct TMemberSlot {
        Item* FItem = nullptr;     // made, or
        Body* FBody = nullptr;     // pending: one reference to the shared body
        TsxClass* FKept = nullptr; // and the kept class of the copy
    };
    using TSlot = std::conditional_t<kMembers, TMemberSlot, TItemSlot>;

    // Lists of a registry (its classes and their members) tell it of every
    // item added, removed or renamed; other lists belong to none.
    void Changed() {
        if (FRegistry) NoteRegistryChange(FRegistry);
    }

    auto NameAtFn() const {
        return [this](int k) -> QStringView { return NameAt(k); };
    }
    void NoteName(int index) {
        const QString& name = NameAt(index);
        if (name.isEmpty()) return;
        const int found = FNames.Find(name, HashAt(index), NameAtFn());
        const bool better = found < 0 || (FLastWins ? index > found : index < found);
        if (better) FNames.Insert(name, HashAt(index), index, true, NameAtFn());
    }
    static void Release(TsxArena* arena, Body* body) requires(kMembers) {
        if (body && --body->FRefs == 0) DeleteIn(arena, body);
    }

    bool FLastWins;
    mutable std::vector<TSlot> FSlots;
    mutable TNameIndex FNames;
    mutable bool FNamesValid = false;

protected:
    // Member lists: the owning class and its registry (none for lists of a
    // class outside every registry); the registry's own list of classes:
    // the registry.
    TsxClass* FClass = nullptr;
    TsxClasses* FRegistry = nullptr;
};

} // namespace kv
