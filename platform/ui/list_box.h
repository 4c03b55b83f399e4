#pragma once
// TListBox: a vertical list of TListBoxItem controls in a scroll box. The
// items are the list's children (form text lists them as such); Items is
// their texts as a string list, and changing it makes, renames or frees
// items to match. Visible items stack top to bottom in the viewport's
// width, each ItemHeight high (0: the item's own height); hidden items
// take no room, which is how lists are filtered.
//
// An item whose StyleLookup names an object style of its form's style book
// shows that style's objects instead of its own text; StylesData reads and
// writes them by style name: "NAME" is an object's text (a picture for an
// image), "NAME.Property" one of its properties.
//
// A click on an item selects it (OnChange when ItemIndex moves), then
// raises OnItemClick; with ShowCheckboxes a click on the box ticks the
// item (OnChangeCheck). Up and Down move the selection while the list
// has the focus.

#include "platform/rtl/string_list.h"
#include "platform/rtl/variant.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/scroll_box.h"

#include <memory>
#include <vector>

namespace kv {

class TCustomListBox;
struct TStyleLook;
class TListBoxItem;

// What an item shows besides its text: a detail line and a picture.
class TListBoxItemData : public TPersistent {
    KV_OBJECT(TListBoxItemData, TPersistent)
public:
    explicit TListBoxItemData(TListBoxItem* item = nullptr);
    ~TListBoxItemData() override;
    QString Text() const;
    void SetText(const QString& value);
    const QString& Detail() const { return FDetail; }
    void SetDetail(const QString& value);
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* value) { FBitmap->Assign(value); }
    void Assign(TPersistent* source) override;

private:
    void BitmapChanged(TObject*);
    TListBoxItem* FItem;
    QString FDetail;
    std::unique_ptr<TBitmap> FBitmap;
};

class TListBoxItem : public TTextControl {
    KV_OBJECT(TListBoxItem, TTextControl)
public:
    explicit TListBoxItem(TComponent* owner);
    ~TListBoxItem() override;

    // The list the item is in, or none.
    TCustomListBox* ListBox() const;
    // Its place among the list's items; -1 outside a list.
    int Index() const;
    bool IsSelected() const;
    void SetIsSelected(bool value);
    bool IsChecked() const { return FIsChecked; }
    void SetIsChecked(bool value);
    TListBoxItemData* ItemData() const { return FItemData.get(); }
    void SetItemData(TListBoxItemData* value) { FItemData->Assign(value); }
    // The object of the item's style with that style name, or none.
    TFmxObject* FindStyleResource(const QString& AStyleName) const;
    Variant StylesData(const QString& AName) const;
    // A bitmap (as an object value) for an image; a text for anything with
    // a text; a value for a property.
    void SetStylesData(const QString& AName, const Variant& AValue);

    void SetText(const QString& value) override;
    void MouseClick(TMouseButton button, TShiftState shift, float x, float y) override;

protected:
    void Paint() override;
    void VisibleChanged() override;
    void BoundsChanged() override;
    // An item placed into a list by code takes its row at once.
    void ParentChanged() override;
    void ApplyStyleLookup() override;

private:
    // Builds the objects of the item's style once the item is on a form.
    void BuildStyleObjects();
    std::unique_ptr<TListBoxItemData> FItemData;
    bool FIsChecked = false;
    // The style the objects are built from ("" without objects).
    QString FBuiltStyle;
    std::vector<TFmxObject*> FStyleObjects;
};

using TListBoxItemClick = Event<void(TCustomListBox* Sender, TListBoxItem* Item)>;
using TListBoxItemEvent = Event<void(TObject* Sender, TListBoxItem* Item)>;
const TTypeInfo* KvTypeInfo(const TListBoxItemClick*);
const TTypeInfo* KvTypeInfo(const TListBoxItemEvent*);

class TCustomListBox : public TCustomScrollBox {
    KV_OBJECT(TCustomListBox, TCustomScrollBox)
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    bool CanScrollHorizontally() const override { return false; }

    // The items' texts in list order.
    TStrings* Items() const;
    void SetItems(TStrings* value) { Items()->Assign(value); }
    int Count() const;
    TListBoxItem* ListItems(int index) const;
    TListBoxItem* ItemByIndex(int index) const { return ListItems(index); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    TListBoxItem* Selected() const { return ListItems(FItemIndex); }
    void Clear();
    // Index of the item with this text, or -1.
    int IndexOf(const QString& text) const;

    float ItemHeight() const { return FItemHeight; }
    void SetItemHeight(float value);
    bool ShowCheckboxes() const { return FShowCheckboxes; }
    void SetShowCheckboxes(bool value);
    bool AlternatingRowBackground() const { return FAlternatingRowBackground; }
    void SetAlternatingRowBackground(bool value);
    // The look of the form's style book for the box (its StyleLookup, else
    // "listboxstyle"), or none.
    const TStyleLook* StyleLook() const;

    TNotifyEvent OnChange;
    TListBoxItemClick OnItemClick;
    TListBoxItemEvent OnChangeCheck;

    void KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) override;

protected:
    void DoRealign() override;
    void Paint() override;
    // A control at the list's top (a search box) moved the items' start.
    void ContentRealigned() override { ItemLayoutChanged(); }

private:
    friend class TListBoxItem;
    void ItemClicked(TListBoxItem* item, float x);
    void ItemChecked(TListBoxItem* item);
    void ItemLayoutChanged();
    void StringsChanged(TObject*);
    void SyncStrings() const;
    std::vector<TListBoxItem*> ItemList() const;

    std::unique_ptr<TStringList> FItems;
    float FItemHeight = 0;
    int FItemIndex = -1;
    bool FShowCheckboxes = false;
    bool FAlternatingRowBackground = false;
    mutable bool FSyncing = false;
    bool FLayingOut = false;
};

class TListBox : public TCustomListBox {
    KV_OBJECT(TListBox, TCustomListBox)
public:
    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

} // namespace kv
