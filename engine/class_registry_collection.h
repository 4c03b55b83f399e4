#pragma once
// The ordered collections of the registry own their items; each item knows
// its collection and its position. Lookups by name use a table built on
// first use when the collection is large enough for it to pay, and kept up
// to date as items are appended.

#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_names.h"

#include <vector>

namespace kv {

// Item has fields FCollection (pointer to the derived collection), FIndex
// and FName, and befriends TsxItemList<Item>.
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
                    if (SameName(FItems[i]->FName, name)) return i;
            } else {
                for (int i = 0; i < n; ++i)
                    if (SameName(FItems[i]->FName, name)) return i;
            }
            return -1;
        }
        if (!FNamesValid) {
            FNames.Rebuild(n, FLastWins, NameAt());
            FNamesValid = true;
        }
        return FNames.Find(name, NameAt());
    }

    void Append(Item* item) {
        item->FIndex = Count();
        FItems.push_back(item);
        if (FNamesValid) NoteName(item);
    }

    void Reserve(int extra) { FItems.reserve(FItems.size() + static_cast<std::size_t>(extra)); }

    // Called by an item whose name changed.
    void NameChanged(Item* item, QStringView oldName) {
        if (!FNamesValid || SameName(oldName, item->FName)) return;
        if (oldName.isEmpty())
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
        return [this](int k) -> QStringView { return FItems[static_cast<std::size_t>(k)]->FName; };
    }
    void NoteName(Item* item) {
        if (item->FName.isEmpty()) return;
        const int found = FNames.Find(item->FName, NameAt());
        const bool better = found < 0 || (FLastWins ? item->FIndex > found : item->FIndex < found);
        if (better) FNames.Insert(item->FName, item->FIndex, true, NameAt());
    }

    bool FLastWins;
    mutable TNameIndex FNames;
    mutable bool FNamesValid = false;
};

} // namespace kv
