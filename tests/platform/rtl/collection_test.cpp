/*
 * Exercises collections of items: the numbering and order of items, the messages a collection gets
 * about changes, and the paths, owners and copying of items. TValueItem reports each change of its
 * value to its collection, and TLoggedCollection turns what arrives in Update and Notify into
 * lines of text. The tests then compare the whole log, so both the wording and the order of the
 * calls matter.
 */
#include "platform/rtl/collection.h"

#include "platform/rtl/component.h"

#include <gtest/gtest.h>
#include <vector>

using namespace kv;

namespace {
class TValueItem : public TCollectionItem {
    KV_OBJECT(TValueItem, TCollectionItem)
public:
    explicit TValueItem(TCollection* collection) : TCollectionItem(collection) {}
    // Copies through SetValue and not straight into the field, so that the target's collection
    // hears of the change. Any other source goes to the inherited Assign, which refuses with
    // EConvertError when it has no way to copy.
    void Assign(TPersistent* source) override {
        if (auto* other = ObjectAs<TValueItem>(source)) {
            SetValue(other->FValue);
            return;
        }
        TCollectionItem::Assign(source);
    }
    // Reports even when the value stays the same. Passing false tells the collection that this
    // item alone changed, which is logged as "update 1" for the item with ID 1.
    void SetValue(int v) {
        FValue = v;
        Changed(false);
    }
    int FValue = 0;
};

// Records what the collection is told.
class TLoggedCollection : public TOwnedCollection {
    KV_OBJECT(TLoggedCollection, TOwnedCollection)
public:
    explicit TLoggedCollection(TPersistent* owner = nullptr)
        : TOwnedCollection(owner, TValueItem::StaticClass()) {}
    std::vector<QString> FLog;

protected:
    // A null item stands for a change to the list as a whole, or for changes gathered up between
    // BeginUpdate and EndUpdate.
    void Update(TCollectionItem* item) override {
        FLog.push_back(item ? QStringLiteral("update %1").arg(item->ID()) : QStringLiteral("update all"));
    }
    void Notify(TCollectionItem* item, TCollectionNotification action) override {
        // Indexed by the action, so the order of the texts must match the order of the
        // TCollectionNotification values.
        static const char* names[] = {"added", "extracting", "deleting"};
        FLog.push_back(QStringLiteral("%1 %2 %3").arg(names[action]).arg(item->ID()).arg(item->ClassName()));
    }
};

std::vector<int> Ids(const TCollection& c) {
    std::vector<int> ids;
    for (int i = 0; i < c.Count(); ++i) ids.push_back(c.Items(i)->ID());
    return ids;
}
} // namespace

TEST(Collection, ItemsIdsAndIndexMoves) {
    TCollection c(TValueItem::StaticClass());
    for (int i = 0; i < 3; ++i) c.Add();          // ids 0 1 2
    EXPECT_EQ(c.Insert(1)->ID(), 3);              // 0 3 1 2
    c.Delete(0);                                  // 3 1 2
    EXPECT_EQ(c.Add()->ID(), 4);                  // ids are never reused
    EXPECT_EQ(Ids(c), (std::vector<int>{3, 1, 2, 4}));
    EXPECT_NE(c.ItemAs<TValueItem>(0), nullptr);

    c.Items(3)->SetIndex(0);                      // 4 3 1 2
    EXPECT_EQ(Ids(c), (std::vector<int>{4, 3, 1, 2}));
    EXPECT_EQ(c.FindItemID(1)->Index(), 2);
    EXPECT_EQ(c.FindItemID(0), nullptr);

    // Four items are in the list, so 4 is the first index past the end for Items and SetIndex. A
    // refused Insert must leave no item behind: the count of 2 further down is these four less one
    // freed and one moved.
    for (auto [what, op, index] : {std::tuple<const char*, std::function<void()>, int>{
                                       "Items", [&] { c.Items(4); }, 4},
                                   {"Delete", [&] { c.Delete(-1); }, -1},
                                   {"Insert", [&] { c.Insert(6); }, 6},
                                   {"SetIndex", [&] { c.Items(0)->SetIndex(4); }, 4}}) {
        try {
            op();
            ADD_FAILURE() << what;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(index)) << what;
        }
    }

    // An item freed directly leaves its collection; one can move between collections.
    TObject::Free(c.Items(0));
    TCollection other(TValueItem::StaticClass());
    // The first item now has ID 3. It does not keep that number but takes the next free one of the
    // collection it joins, here 0.
    c.Items(0)->SetCollection(&other);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(other.Count(), 1);
    EXPECT_EQ(other.Items(0)->ID(), 0);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(Collection, UpdateAndNotifications) {
    TLoggedCollection c;
    c.Add();
    c.Add();
    // The added lines name TCollectionItem because the message is sent while the base constructor
    // runs, when the object is not yet a TValueItem.
    EXPECT_EQ(c.FLog, (std::vector<QString>{"added 0 TCollectionItem", "update all", "added 1 TCollectionItem",
                                           "update all"}));
    c.FLog.clear();

    c.ItemAs<TValueItem>(1)->SetValue(5);
    // The new value and the move come out as a single "update all" at EndUpdate. The move puts ID
    // 1 in front, so the Delete(0) that follows logs ID 1.
    c.BeginUpdate();
    c.ItemAs<TValueItem>(0)->SetValue(6);
    c.Items(1)->SetIndex(0);
    c.EndUpdate();
    // The leaving item is still whole when the collection hears of it.
    c.Delete(0);
    EXPECT_EQ(c.FLog, (std::vector<QString>{"update 1", "update all", "deleting 1 TValueItem",
                                           "extracting 1 TValueItem", "update all"}));
}

TEST(Collection, OwnersPathsAndAssign) {
    TComponent form(nullptr);
    form.SetName("Form1");
    TLoggedCollection items(&form);
    // This name is the middle part of an item's path: the owner's path Form1, then Items, then the
    // index as [1]. A collection with neither owner nor property name gives its class name
    // instead.
    items.SetPropName("Items");
    items.Add();
    items.Add()->SetDisplayName("ignored");
    EXPECT_EQ(items.Owner(), &form);
    EXPECT_EQ(items.Items(1)->GetOwner(), &items);
    EXPECT_EQ(items.GetNamePath(), QString("Form1.Items"));
    EXPECT_EQ(items.Items(1)->GetNamePath(), QString("Form1.Items[1]"));
    EXPECT_EQ(items.Items(0)->DisplayName(), QString("TValueItem"));
    TCollection bare(TValueItem::StaticClass());
    EXPECT_EQ(bare.GetNamePath(), QString("TCollection"));

    items.ItemAs<TValueItem>(0)->SetValue(7);
    items.ItemAs<TValueItem>(1)->SetValue(8);
    TCollection copy(TValueItem::StaticClass());
    // This item must be gone after Assign, which replaces the content; appending would leave three
    // items.
    copy.Add();
    copy.Assign(&items);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.ItemAs<TValueItem>(0)->FValue, 7);
    EXPECT_EQ(copy.ItemAs<TValueItem>(1)->FValue, 8);
    EXPECT_THROW(copy.Assign(&form), EConvertError);

    // Items without their own Assign cannot copy each other.
    TCollection plain(TCollectionItem::StaticClass());
    plain.Add();
    TCollection plainCopy(TCollectionItem::StaticClass());
    try {
        plainCopy.Assign(&plain);
        ADD_FAILURE() << "assigned";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QString("Cannot assign a TCollectionItem to a TCollectionItem"));
    }
}
