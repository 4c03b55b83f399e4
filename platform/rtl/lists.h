#pragma once
// TList, a list of untyped pointers, and TObjectList, which can own (free)
// the objects it holds. Bad indexes raise EListError
// "List index out of bounds (%d)".

#include "platform/rtl/exceptions.h"

#include <vector>

namespace kv {

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Compares two items: negative, zero or positive.
using TListSortCompare = int (*)(void* item1, void* item2);

[[noreturn]] void RaiseListIndexError(std::int64_t index);

class TList : public TObject {
    KV_OBJECT(TList, TObject)
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() override;

    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    // Removes the first occurrence; its former index, or -1.
    int Remove(void* item);
    // Removes the first occurrence without the deletion notification; the
    // item, or nil when absent.
    void* Extract(void* item);
    int IndexOf(void* item) const;
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Removes the nil entries.
    void Pack();
    void Sort(TListSortCompare compare);
    void Assign(const TList& source);

    void* Get(int index) const {
        CheckIndex(index);
        return FItems[static_cast<std::size_t>(index)];
    }
    void Put(int index, void* item);
    void* operator[](int index) const { return Get(index); }
    void* First() const { return Get(0); }
    void* Last() const { return Get(Count() - 1); }

    int Count() const { return static_cast<int>(FItems.size()); }
    // Growing fills with nil; shrinking deletes from the end.
    void SetCount(int count);
    int Capacity() const { return static_cast<int>(FItems.capacity()); }
    void SetCapacity(int capacity);

    const std::vector<void*>& List() const { return FItems; }

protected:
    // Called after an item was added, and after it left the list.
    virtual void Notify(void* item, TListNotification action) {}
    void CheckIndex(int index) const {
        if (index < 0 || index >= Count()) RaiseListIndexError(index);
    }

private:
    std::vector<void*> FItems;
};

// A list of objects that frees them on deletion while OwnsObjects is set.
class TObjectList : public TList {
    KV_OBJECT(TObjectList, TList)
public:
    TObjectList() = default;
    explicit TObjectList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
    ~TObjectList() override;

    int Add(TObject* item) { return TList::Add(item); }
    void Insert(int index, TObject* item) { TList::Insert(index, item); }
    int Remove(TObject* item) { return TList::Remove(item); }
    TObject* Extract(TObject* item) { return static_cast<TObject*>(TList::Extract(item)); }
    int IndexOf(TObject* item) const { return TList::IndexOf(item); }
    TObject* Get(int index) const { return static_cast<TObject*>(TList::Get(index)); }
    void Put(int index, TObject* item) { TList::Put(index, item); }
    TObject* operator[](int index) const { return Get(index); }
    TObject* First() const { return Get(0); }
    TObject* Last() const { return Get(Count() - 1); }
    template <class T> T* ItemAs(int index) const { return ObjectAs<T>(Get(index)); }

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

protected:
    void Notify(void* item, TListNotification action) override;

private:
    bool FOwnsObjects = true;
};

} // namespace kv
