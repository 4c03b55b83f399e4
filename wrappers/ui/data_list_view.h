#pragma once
// The scripts' list view filled from a dataset. ListFieldDefs, a JSON
// object text (braces optional), maps the item slots to field names; a
// RECORD_GUID field goes to the item's detail, never among its data. Without
// the defs every field that has a same-named text object in the item
// appearance is shown. In check mode item clicks (the base form's handler)
// toggle the "CheckItem" mark and keep the checked items' GUIDs in order.

#include "platform/rtl/string_list.h"
#include "platform/ui/list_view.h"
#include "wrappers/ui/wrapper_tags.h"

#include <memory>

namespace kv {

class TDataSet;
class TSearchBox;

class TkvListView : public TListView {
    KV_OBJECT(TkvListView, TListView)
public:
    explicit TkvListView(TComponent* AOwner);
    ~TkvListView() override;

    const QString& ListFieldDefs() const { return fListFieldDefs; }
    void SetListFieldDefs(const QString& value) { fListFieldDefs = value; }

    // A field the defs name that the dataset lacks raises; the items added
    // before it stay.
    void kvLoadListViewDataFromDataset(TDataSet* SourceDS);
    TListViewItem* kvSelectedItem() const;
    QString kvSelectedItemData(const QString& kvItemDataName) const;
    // The caller owns the list.
    TStringList* GetValueCheckBoxList(const QString& kvItemDataName) const;
    QString GetCheckedItem(int itemIndex) const;
    int GetCheckedItemCount() const;
    TSearchBox* GetSearchBox();
    void ClearList();
    // Without an item it looks in the first one; on an empty list there is
    // none to look in, so the answer is none (and no message).
    TListItemText* kvFindTextItemDataObject(const QString& kvItemDataName,
                                            TListViewItem* DefaultListViewItem) const;
    // None for an index outside the appearance's objects.
    TTextObjectAppearance* kvGetItem(int xIndex) const;

    bool CheckedProperty = false;
    TStringList* CheckedItemGUIDs() const { return FCheckedItemGUIDs.get(); }
    TSearchBox* SearchBox = nullptr;

    KV_WRAPPER_TAGS

private:
    QString ItemValue(TListViewItem* item, const QString& name) const;
    bool OnDataLoading = false;
    QString fListFieldDefs;
    std::unique_ptr<TStringList> FCheckedItemGUIDs;
};

// The item slots of ListFieldDefs, in the order they are filled.
const QStringList& ListViewSlots();

const std::vector<TClass>& DataListViewClasses();

} // namespace kv
