/*
 * Implements a pointer list over a vector, and a subclass that can free what it holds. Additions
 * and removals are reported through the virtual Notify once the vector is updated, and TObjectList
 * frees an object there only for lnDeleted. Removal by index, by value and by shrinking all go
 * through Delete, so Clear frees owned objects too, whereas Extract leaves the object to the
 * caller. Exchange, Move, Pack and Sort notify nobody.
 */
#include "platform/rtl/lists.h"

#include <algorithm>

namespace kv {

void RaiseListIndexError(std::int64_t index) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TList::~TList() {
    // The derived part is gone by now, so Notify is this class's no-op;
    // owning lists clear themselves in their own destructors.
    FItems.clear();
}

int TList::Add(void* item) {
    FItems.push_back(item);
    if (item) Notify(item, lnAdded);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    if (index < 0 || index > Count()) RaiseListIndexError(index);
    FItems.insert(FItems.begin() + index, item);
    if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
    CheckIndex(index);
    void* item = FItems[static_cast<std::size_t>(index)];
    FItems.erase(FItems.begin() + index);
    // The item has left the list before anyone hears of it.
    if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
    const int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

void* TList::Extract(void* item) {
    const int index = IndexOf(item);
    if (index < 0) return nullptr;
    void* found = FItems[static_cast<std::size_t>(index)];
    FItems.erase(FItems.begin() + index);
    Notify(found, lnExtracted);
    return found;
}

int TList::IndexOf(void* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TList::Clear() {
    SetCount(0);
    FItems.shrink_to_fit();
}

void TList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
}

// newIndex counts positions after the item is taken out: with A B C D, Move(0, 2) gives B C A D.
void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    void* item = FItems[static_cast<std::size_t>(curIndex)];
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, item);
}

void TList::Pack() {
    // Deleting a nil entry notifies nobody.
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
}

// Bottom-up merge sort: runs of width 1, 2, 4 and so on are merged in pairs into buffer, which
// then swaps with FItems. 3 1 2 becomes 1 3 2 after the first pass and 1 2 3 after the second.
void TList::Sort(TListSortCompare compare) {
    if (!compare) return;
    // Stable and safe with any comparison, however inconsistent.
    std::vector<void*> buffer(FItems.size());
    const std::size_t n = FItems.size();
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi) buffer[k++] = compare(FItems[b], FItems[a]) < 0 ? FItems[b++] : FItems[a++];
            while (a < mid) buffer[k++] = FItems[a++];
            while (b < hi) buffer[k++] = FItems[b++];
        }
        FItems.swap(buffer);
    }
}

void TList::Assign(const TList& source) {
    // Self-assignment must stop here, since Clear would empty the source. Only pointers are
    // copied, so two lists that both own their objects must not end up sharing them.
    if (&source == this) return;
    Clear();
    for (void* item : source.FItems) Add(item);
}

void TList::Put(int index, void* item) {
    CheckIndex(index);
    void* old = FItems[static_cast<std::size_t>(index)];
    // Going on with the same item would make an owning list free an object it still holds.
    if (old == item) return;
    FItems[static_cast<std::size_t>(index)] = item;
    if (old) Notify(old, lnDeleted);
    if (item) Notify(item, lnAdded);
}

void TList::SetCount(int count) {
    if (count < 0) throw EListError(QStringLiteral("List count out of bounds (%1)").arg(count));
    if (count >= Count()) {
        FItems.resize(static_cast<std::size_t>(count), nullptr);
        return;
    }
    while (Count() > count) Delete(Count() - 1);
}

void TList::SetCapacity(int capacity) {
    if (capacity < Count()) throw EListError(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
    // A lower figure only asks the vector to drop its spare room; the capacity is not set to the
    // number given.
    if (static_cast<std::size_t>(capacity) > FItems.capacity()) FItems.reserve(static_cast<std::size_t>(capacity));
    else FItems.shrink_to_fit();
}

// The clearing has to happen here: once the base destructor runs, Notify no longer reaches this
// class and owned objects would not be freed.
TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* item, TListNotification action) {
    if (FOwnsObjects && action == lnDeleted) TObject::Free(static_cast<TObject*>(item));
}

} // namespace kv
