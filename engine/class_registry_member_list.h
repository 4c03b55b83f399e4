#pragma once
// The member lists of registry classes (methods, properties).
//
// Linking a class to its ancestor copies the ancestor's members. A copy
// shares the member's body (everything Assign copies, see TsxMethodBody),
// and most copies are never looked at by a script, so a copy starts as a
// pending slot holding only the shared body and the kept class; its item is
// made when code first asks for it (by position, by name or by walking the
// list). Pending slots have positions and names like items, so lookups and
// positions are exactly those of a list of items.

#include "engine/class_registry_collection.h"

#include <vector>

namespace kv {

class TsxClass;
class TsxClasses;
TsxClasses* RegistryOf(const TsxClass* cls);
TsxArena* ArenaOf(TsxClasses* registry);

// Item provides: Name(), NameHash(), FCollection, FIndex, FBody, KeptClass(),
// SetKeptClass(), and static Item* Make(TsxClasses*, Body*) taking over one
// reference to the body. Body provides FRefs, FName, FNameHash.
template <class Item, class Body> class TsxMemberList {
public:
    // The registry is the owner's at construction; members live in its arena.
    explicit TsxMemberList(TsxClass* owner) : FClass(owner), FRegistry(RegistryOf(owner)) {}
    TsxMemberList(const TsxMemberList&) = delete;
    TsxMemberList& operator=(const TsxMemberList&) = delete;
    ~TsxMemberList() { Clear(); }

    TsxClass* sxClass() const { return FClass; }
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
        const_iterator(const TsxMemberList* list, int index) : FList(list), FIndex(index) {}
        Item* operator*() const { return FList->Materialised(FIndex); }
        const_iterator& operator++() {
            ++FIndex;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return FIndex != other.FIndex; }

    private:
        const TsxMemberList* FList;
        int FIndex;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, Count()}; }

    // Frees every item.
    void Clear() {
        std::vector<TSlot> taken;
        taken.swap(FSlots);
        FNames.Clear();
        FNamesValid = false;
        TsxArena* arena = ArenaOf(FRegistry);
        for (TSlot& slot : taken) {
            if (slot.FItem) {
                slot.FItem->FCollection = nullptr;
                delete slot.FItem;
            } else {
                Release(arena, slot.FBody);
            }
        }
    }
    void Delete(int index) { delete GetItem(index); }
    void Reserve(int extra) { FSlots.reserve(FSlots.size() + static_cast<std::size_t>(extra)); }

protected:
    // Room for the members a class declares after linking its ancestor.
    static constexpr int kOwnMembersGuess = 32;

    struct TSlot {
        Item* FItem = nullptr;     // made, or
        Body* FBody = nullptr;     // pending: one reference to the shared body
        TsxClass* FKept = nullptr; // and the kept class of the copy
    };

    const QString& NameAt(int i) const {
        const TSlot& s = FSlots[std::size_t(i)];
        return s.FItem ? s.FItem->Name() : s.FBody->FName;
    }
    std::uint32_t HashAt(int i) const {
        const TSlot& s = FSlots[std::size_t(i)];
        return s.FItem ? s.FItem->NameHash() : s.FBody->FNameHash;
    }
    // The item at the position when it is made, else none.
    const Item* MadeAt(int i) const { return FSlots[std::size_t(i)].FItem; }
    const Body& BodyAt(int i) const {
        const TSlot& s = FSlots[std::size_t(i)];
        return s.FItem ? *s.FItem->FBody : *s.FBody;
    }

    // The last item of that name, -1 when none.
    int IndexOfName(QStringView name) const {
        const int n = Count();
        if (n < kIndexThreshold || name.isEmpty()) {
            for (int i = n - 1; i >= 0; --i)
                if (SameName(NameAt(i), name)) return i;
            return -1;
        }
        auto nameAt = [this](int k) -> QStringView { return NameAt(k); };
        if (!FNamesValid) {
            FNames.Rebuild(n, true, nameAt, [this](int k) { return HashAt(k); });
            FNamesValid = true;
        }
        return FNames.Find(name, NameHash(name), nameAt);
    }

    void Append(Item* item) {
        item->FIndex = Count();
        FSlots.push_back({item, nullptr, nullptr});
        if (FNamesValid) NoteName(item->FIndex);
    }

    // A copy of the source's member at `index` at the end: pending when it
    // can share the body as it is, else made at once through `copy`.
    template <class CopyItem>
    void AppendCopyOf(const TsxMemberList& source, int index, bool canShare, CopyItem&& copy) {
        const TSlot& s = source.FSlots[std::size_t(index)];
        if (!canShare) {
            copy(*source.Materialised(index));
            return;
        }
        Body* body = s.FItem ? s.FItem->FBody : s.FBody;
        ++body->FRefs;
        FSlots.push_back({nullptr, body, s.FItem ? s.FItem->KeptClass() : s.FKept});
        if (FNamesValid) NoteName(Count() - 1);
    }

    // Takes over the name table of a list whose members this one has just
    // copied, one for one and in order.
    void TakeNamesFrom(const TsxMemberList& source) {
        if (!source.FNamesValid || source.Count() != Count()) return;
        FNames = source.FNames;
        FNamesValid = true;
    }

    // Called by an item whose name changed other than in letter case.
    void NameChanged(Item* item, bool wasUnnamed) {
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
    }

    // The item at the position, made when it is pending.
    Item* Materialised(int index) const {
        TSlot& s = FSlots[std::size_t(index)];
        if (!s.FItem) {
            Item* item = Item::Make(FRegistry, s.FBody);
            item->SetKeptClass(s.FKept);
            item->FCollection = static_cast<typename Item::TCollection*>(const_cast<TsxMemberList*>(this));
            item->FIndex = index;
            s.FItem = item;
            s.FBody = nullptr;
        }
        return s.FItem;
    }

    TsxClass* FClass;
    TsxClasses* FRegistry;

private:
    static constexpr int kIndexThreshold = 12;

    static void Release(TsxArena* arena, Body* body) {
        if (body && --body->FRefs == 0) DeleteIn(arena, body);
    }
    void NoteName(int index) {
        const QString& name = NameAt(index);
        if (name.isEmpty()) return;
        auto nameAt = [this](int k) -> QStringView { return NameAt(k); };
        const int found = FNames.Find(name, HashAt(index), nameAt);
        if (found < 0 || index > found) FNames.Insert(name, HashAt(index), index, true, nameAt);
    }

    mutable std::vector<TSlot> FSlots;
    mutable TNameIndex FNames;
    mutable bool FNamesValid = false;
};

} // namespace kv
