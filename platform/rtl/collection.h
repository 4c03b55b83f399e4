#pragma once
// Collections: ordered lists of items of one item class that the
// collection creates (Add) and frees (Delete, Clear, its destruction).
//
// An item joins its collection in its constructor, TItem(TCollection*),
// which is also the item class's virtual constructor (see object.h), and
// leaves it when it is destroyed. Each item gets an ID that is never reused
// within its collection.

#include "platform/rtl/persistent.h"

#include <vector>

namespace kv {

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
    KV_OBJECT(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* collection);
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    // Leaves the current collection and joins the new one (nil: none).
    virtual void SetCollection(TCollection* value);
    int ID() const { return FID; }
    // Position in the collection, -1 without one. Setting it moves the item
    // (EListError "List index out of bounds (%d)" for a bad position).
    int Index() const;
    virtual void SetIndex(int value);
    virtual QString DisplayName() const { return ClassName(); }
    virtual void SetDisplayName(const QString& value) { Changed(false); }

    QString GetNamePath() const override;
    TPersistent* GetOwner() const override;
    void BeforeDestruction() override;

protected:
    // Tells the collection that this item (or, with allItems, the whole
    // collection) changed, unless an update is in progress.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
    bool FLeaveNotified = false;
};

class TCollection : public TPersistent {
    KV_OBJECT(TCollection, TPersistent)
public:
    // itemClass: a TCollectionItem descendant.
    explicit TCollection(TClass itemClass);
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;
    ~TCollection() override;

    // A new item of the item class at the end.
    TCollectionItem* Add();
    // A new item at index (0..Count).
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();

    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError "List index out of bounds (%d)" for a bad index.
    TCollectionItem* Items(int index) const;
    // Assigns value to the item at index.
    void SetItem(int index, TCollectionItem* value);
    template <class T> T* ItemAs(int index) const { return ObjectAs<T>(Items(index)); }
    TCollectionItem* FindItemID(int id) const;

    TClass ItemClass() const { return FItemClass; }
    TPersistent* Owner() const { return GetOwner(); }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Replaces the items by copies of source's items (each assigned).
    void Assign(TPersistent* source) override;
    // "OwnerPath.PropName" when owned and the property name is known.
    QString GetNamePath() const override;
    // The owner's property that holds this collection.
    const QString& PropName() const { return FPropName; }
    void SetPropName(const QString& value) { FPropName = value; }

protected:
    // An item changed (nil: the collection as a whole); called outside updates.
    virtual void Update(TCollectionItem* item) {}
    // An item was added, is leaving, or is about to be deleted.
    virtual void Notify(TCollectionItem* item, TCollectionNotification action) {}
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);

    TClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
    QString FPropName;
};

// A collection that knows the object it belongs to.
class TOwnedCollection : public TCollection {
    KV_OBJECT(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* owner, TClass itemClass) : TCollection(itemClass), FOwner(owner) {}
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

} // namespace kv
