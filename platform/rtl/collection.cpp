/*
 * Implements an ordered list that owns its items, with the item list and the link back to the
 * collection kept in step by InsertItem and RemoveItem alone. Items enter through their
 * constructor and leave through their destructor, so Add and Clear never touch the list directly.
 * Notify reports single arrivals and departures at once, while Update is held back as long as
 * FUpdateCount is above zero. Code that raises the count must lower it on each path, exceptions
 * included.
 */
#include "platform/rtl/collection.h"

#include "platform/rtl/lists.h"

#include <algorithm>

namespace kv {

// ---- TCollectionItem ----

TCollectionItem::TCollectionItem(TCollection* collection) {
    SetCollection(collection);
}

void TCollectionItem::BeforeDestruction() {
    // The collection hears that the item leaves while the item is whole;
    // it stays in the list until its destruction completes.
    if (FCollection && !FLeaveNotified) {
        // Set before the call so that RemoveItem, run later from the destructor, does not send
        // cnExtracting a second time, when the derived part of the item is already gone.
        FLeaveNotified = true;
        FCollection->Notify(this, cnExtracting);
    }
}

TCollectionItem::~TCollectionItem() {
    if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* value) {
    if (value == FCollection) return;
    if (FCollection) FCollection->RemoveItem(this);
    if (value) value->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!FCollection) return -1;
    const auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int value) {
    const int current = Index();
    if (current < 0 || current == value) return;
    auto& items = FCollection->FItems;
    if (value < 0 || value >= static_cast<int>(items.size())) RaiseListIndexError(value);
    // The value is the final position, counted after the item was taken out: moving A to 2 in A B
    // C D gives B C D, then B C A D. The insertion point stays valid because value is at most the
    // old size minus one.
    items.erase(items.begin() + current);
    items.insert(items.begin() + value, this);
    Changed(true);
}

QString TCollectionItem::GetNamePath() const {
    if (!FCollection) return ClassName();
    return QStringLiteral("%1[%2]").arg(FCollection->GetNamePath()).arg(Index());
}

TPersistent* TCollectionItem::GetOwner() const {
    return FCollection;
}

void TCollectionItem::Changed(bool allItems) {
    if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(allItems ? nullptr : this);
}

// ---- TCollection ----

TCollection::TCollection(TClass itemClass) : FItemClass(itemClass) {
    if (!FItemClass || !FItemClass->InheritsFrom(TCollectionItem::StaticClass()))
        throw EInvalidOperation(QStringLiteral("Invalid collection item class %1")
                                    .arg(FItemClass ? FItemClass->ClassName() : QStringLiteral("nil")));
}

TCollection::~TCollection() {
    // No change notifications while the collection empties for good.
    FUpdateCount = 1;
    // Clear raises the count from 1 to 2 and its EndUpdate brings it back to 1, so Update is not
    // reached. Notify is still called, but during this destructor it no longer dispatches to
    // overrides in derived collections.
    Clear();
}

TCollectionItem* TCollection::Add() {
    if (!FItemClass->FCreateItem)
        throw EInvalidOperation(
            QStringLiteral("Cannot create an item of class %1").arg(FItemClass->ClassName()));
    // The item joins while its base part is being made: the owner hears of
    // the change once the item is whole.
    BeginUpdate();
    TCollectionItem* item = nullptr;
    try {
        // The constructor called here links the item through SetCollection and InsertItem. If a
        // derived constructor throws, the finished TCollectionItem part is destroyed and unlinks
        // itself again.
        item = FItemClass->FCreateItem(this);
        item->AfterConstruction();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    if (index < 0 || index > Count()) RaiseListIndexError(index);
    TCollectionItem* item = Add();
    // Add put the item last, so an index equal to the old Count needs no move. With three items,
    // Insert(1) creates the item at 3 and moves it to 1; outside an update, Update then runs once
    // for the Add and once for the move.
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index) {
    TCollectionItem* item = Items(index);
    // Sent only on this path: Clear and a direct destruction of the item report cnExtracting
    // without cnDeleting. The item is still in the list and whole here.
    Notify(item, cnDeleting);
    TObject::Free(item);
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    // The loop ends because each freed item takes itself out of FItems through RemoveItem. The
    // bracket turns the changes of all those removals into one Update.
    BeginUpdate();
    try {
        while (!FItems.empty()) TObject::Free(FItems.back());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[static_cast<std::size_t>(index)];
}

void TCollection::SetItem(int index, TCollectionItem* value) {
    Items(index)->Assign(value);
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == id) return item;
    return nullptr;
}

void TCollection::EndUpdate() {
    // Only the outermost EndUpdate reaches zero and calls Update, and it does so even when nothing
    // changed in between.
    --FUpdateCount;
    Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* source) {
    auto* other = ObjectAs<TCollection>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Without this check Clear would free the very items that are to be copied.
    if (other == this) return;
    BeginUpdate();
    try {
        Clear();
        // Copies are made with this collection's item class, not the source's, and get fresh IDs
        // from this collection.
        for (TCollectionItem* item : other->FItems) Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TCollection::GetNamePath() const {
    TPersistent* owner = GetOwner();
    if (!owner) return ClassName();
    const QString path = owner->GetNamePath();
    if (path.isEmpty() || FPropName.isEmpty()) return ClassName();
    return path + u'.' + FPropName;
}

void TCollection::InsertItem(TCollectionItem* item) {
    FItems.push_back(item);
    item->FCollection = this;
    // The counter is not reset by Clear or Assign: after IDs 0, 1 and 2, deleting the last item
    // and adding another gives 3.
    item->FID = FNextID++;
    // An item coming from another collection still has the flag set from leaving it; cleared, its
    // next departure is announced too.
    item->FLeaveNotified = false;
    // For an item joining from its constructor, the derived part does not exist yet, so a Notify
    // override must not use the item as its derived class on cnAdded.
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
    if (!item->FLeaveNotified) {
        // Reached when an item changes collection; the item is still in the list and linked while
        // Notify runs.
        item->FLeaveNotified = true;
        Notify(item, cnExtracting);
    }
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it != FItems.end()) FItems.erase(it);
    item->FCollection = nullptr;
    Changed();
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

// What scripts reach of every collection and its items (a form text's
// collections stream through their items' published properties instead).
KV_REFLECT(TCollectionItem) {
    c.Property("Collection", &TCollectionItem::Collection);
    c.Property("Index", &TCollectionItem::Index, &TCollectionItem::SetIndex);
    c.Property("ID", &TCollectionItem::ID);
    c.Property("DisplayName", &TCollectionItem::DisplayName, &TCollectionItem::SetDisplayName);
}

KV_REFLECT(TCollection) {
    c.Property("Count", &TCollection::Count);
    c.Property("Owner", &TCollection::Owner);
    c.IndexedProperty("Items", &TCollection::Items, &TCollection::SetItem, {"Index"}, true);
    c.Method("Add", &TCollection::Add);
    c.Method("Insert", &TCollection::Insert, {"Index"});
    c.Method("Delete", &TCollection::Delete, {"Index"});
    c.Method("Clear", &TCollection::Clear);
    c.Method("FindItemID", &TCollection::FindItemID, {"ID"});
    // A script must pair this with EndUpdate, or the collection's Update stays suppressed.
    c.Method("BeginUpdate", &TCollection::BeginUpdate);
    c.Method("EndUpdate", &TCollection::EndUpdate);
}

} // namespace kv
