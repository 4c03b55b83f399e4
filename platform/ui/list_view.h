#pragma once
// TListView: the appearance list view. Its items share one designed
// layout, the item appearance: named text objects with a place and a
// size. Each item gets a drawable per object (its Objects), holds data
// values by name (Data[name]; a value named like a text object is what
// that object shows), a detail text, a check mark and a tag. Items stack
// top to bottom, ItemHeight high each; a click selects one and raises
// OnItemClick. The list's search box (a child TSearchBox, shown with
// SearchVisible) filters the items by their text, ignoring case, or by
// OnFilter when it is set.
//
// An item may be higher than ItemHeight (its Height); OnUpdateObjects
// lets the owner size an item's objects and the item before the item is
// laid out, once after each change of the item or of the list's width.
// OnItemClickEx names the object under a click; with CanSwipeDelete a drag
// to the left over an item shows its delete button, whose press raises
// OnDeletingItem (the item goes when the handler leaves ACanDelete true).
// With PullToRefresh, pulling the list down from its top past its pull-down
// panel raises OnPullRefresh (pull_down_refresh.h); the panel closes once
// the handler has run.

#include "platform/rtl/variant.h"
#include "platform/ui/styled_control.h"

#include <QHash>
#include <memory>
#include <vector>

namespace kv {

class TBitmap;
class TImageList;
class TListView;
class TPullDownRefreshPanel;
class TListViewItem;
class TSearchBox;

// What an appearance object is: a text, a picture (which never shows its
// value as text), a text drawn as a button, or an accessory mark.
enum class TListItemObjectKind : std::uint8_t { Text, Image, TextButton, Accessory };

// One named object of the item appearance; changes apply to every item.
class TTextObjectAppearance : public TPersistent {
    KV_OBJECT(TTextObjectAppearance, TPersistent)
public:
    explicit TTextObjectAppearance(const QString& name = QString(), TListView* list = nullptr)
        : FName(name), FList(list) {}
    const QString& Name() const { return FName; }
    // Shows or hides this object in every item.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // What an item shows while its own text is empty (a button's caption,
    // a check mark).
    QString DefaultText;
    // Where the object sits in the item (leading: the left or top edge),
    // then moved by the place offset.
    TTextAlign PlaceAlign = TTextAlign::Leading;
    TTextAlign PlaceVertAlign = TTextAlign::Leading;
    float PlaceOffsetX = 0;
    float PlaceOffsetY = 0;
    // 0: the rest of the item's width or height.
    float Width = 0;
    float Height = 0;
    std::uint32_t TextColor = 0xFF000000;
    float FontSize = 12;
    TTextAlign TextAlign = TTextAlign::Leading;
    TTextAlign TextVertAlign = TTextAlign::Center;
    bool WordWrap = false;
    bool Bold = false;
    // A text button's background (0: none).
    std::uint32_t TintColor = 0;
    TListItemObjectKind Kind = TListItemObjectKind::Text;
    // A picture fills its place.
    bool Stretch = false;

private:
    QString FName;
    TListView* FList;
    bool FVisible = true;
};

// What one item shows for one appearance object.
class TListItemText : public TObject {
    KV_OBJECT(TListItemText, TObject)
public:
    explicit TListItemText(TTextObjectAppearance* appearance);
    ~TListItemText() override;
    const QString& Name() const { return FAppearance->Name(); }
    TTextObjectAppearance* Appearance() const { return FAppearance; }
    QString Text;
    bool Visible = true;
    // This item's size of the object; 0: the appearance's.
    float Width = 0;
    float Height = 0;
    // The picture an image object shows (the drawable owns it), or none.
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* ABitmap);

private:
    friend class TListViewItem;
    TTextObjectAppearance* FAppearance;
    std::unique_ptr<TBitmap> FBitmap;
};

class TListViewItemObjects : public TObject {
    KV_OBJECT(TListViewItemObjects, TObject)
public:
    int Count() const { return int(FTexts.size()); }
    TListItemText* Items(int index) const;
    // The drawable of that name (names compare ignoring case), or none.
    TListItemText* FindDrawable(const QString& name) const;

private:
    friend class TListViewItem;
    std::vector<std::unique_ptr<TListItemText>> FTexts;
};

class TListViewItem : public TObject {
    KV_OBJECT(TListViewItem, TObject)
public:
    explicit TListViewItem(TListView* list);
    ~TListViewItem() override;
    TListView* ListView() const { return FList; }
    int Index() const;
    // The "Text" object's text, else a text of its own.
    QString Text() const;
    void SetText(const QString& value);
    const QString& Detail() const { return FDetail; }
    void SetDetail(const QString& value);
    // A value by name; one named like a text object is its text.
    Variant Data(const QString& name) const;
    void SetData(const QString& name, const Variant& value);
    bool HasData(const QString& name) const { return FData.contains(name); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    TListViewItemObjects* Objects() const { return FObjects.get(); }
    // Its own height; 0: the list's ItemHeight.
    float Height() const { return FHeight; }
    void SetHeight(float value);
    std::int64_t Tag = 0;
    QString TagString;

private:
    friend class TListView;
    void RebuildObjects();
    void Changed();
    float FHeight = 0;
    bool FLayoutDue = true;
    TListView* FList;
    std::unique_ptr<TListViewItemObjects> FObjects;
    QHash<QString, Variant> FData;
    QString FText;
    QString FDetail;
    bool FChecked = false;
};

class TAppearanceListViewItems : public TObject {
    KV_OBJECT(TAppearanceListViewItems, TObject)
public:
    explicit TAppearanceListViewItems(TListView* list) : FList(list) {}
    int Count() const { return int(FItems.size()); }
    TListViewItem* Item(int index) const;
    TListViewItem* Add();
    void Clear();
    void Delete(int index);
    int IndexOf(const TListViewItem* item) const;

private:
    friend class TListView;
    TListView* FList;
    std::vector<std::unique_ptr<TListViewItem>> FItems;
};

// The designed item layout: its text objects in order.
class TItemAppearanceObjects : public TPersistent {
    KV_OBJECT(TItemAppearanceObjects, TPersistent)
public:
    explicit TItemAppearanceObjects(TListView* list = nullptr) : FList(list) {}
    int Count() const { return int(FObjects.size()); }
    TTextObjectAppearance* Items(int index) const;
    TTextObjectAppearance* Find(const QString& name) const;
    // Adds a text object to every item (the one of that name if it stands).
    TTextObjectAppearance* Add(const QString& name);
    void Clear();

private:
    TListView* FList;
    std::vector<std::unique_ptr<TTextObjectAppearance>> FObjects;
};

using TListViewItemEvent = Event<void(TObject* Sender, TListViewItem* AItem)>;
const TTypeInfo* KvTypeInfo(const TListViewItemEvent*);
// The object under the click is none when the click hit no object.
using TListViewItemClickEx =
    Event<void(TObject* Sender, int ItemIndex, const TPointF& LocalClickPos, TListItemText* ItemObject)>;
const TTypeInfo* KvTypeInfo(const TListViewItemClickEx*);
using TListViewDeletingItem = Event<void(TObject* Sender, int AIndex, bool& ACanDelete)>;
const TTypeInfo* KvTypeInfo(const TListViewDeletingItem*);
using TListViewFilterEvent =
    Event<void(TObject* Sender, const QString& AFilter, const QString& AValue, bool& Accept)>;
const TTypeInfo* KvTypeInfo(const TListViewFilterEvent*);

class TListView : public TStyledControl {
    KV_OBJECT(TListView, TStyledControl)
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    TAppearanceListViewItems* Items() const { return FItems.get(); }
    TItemAppearanceObjects* ItemAppearanceObjects() const { return FAppearance.get(); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    // The item at ItemIndex, or none.
    TListViewItem* Selected() const;
    float ItemHeight() const { return FItemHeight; }
    void SetItemHeight(float value);
    bool SearchVisible() const;
    void SetSearchVisible(bool value);
    // Clicks toggle the check marks, which are drawn.
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool value);
    float ScrollViewPos() const { return FScrollPos; }
    void SetScrollViewPos(float value);
    void ScrollToTop() { SetScrollViewPos(0); }
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();
    // The items the search leaves, in order.
    std::vector<TListViewItem*> ShownItems() const;
    // The item at a point of the control, or none.
    TListViewItem* ItemAt(float x, float y);
    // Where a shown item is in the control, laid out (empty for an item
    // the search hides).
    TRectF ItemRect(const TListViewItem* AItem);
    // The object of the item drawn at a point of the control, or none.
    TListItemText* ObjectAt(const TListViewItem* AItem, float x, float y);
    // The width an item's objects share: the list's less the items' inner
    // margins.
    float ItemContentWidth() const;
    // The pictures that image objects show by index (not owned).
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* value);

    // Pulled down from its top past its panel, the list raises OnPullRefresh;
    // a mouse pulls as a finger does.
    bool PullToRefresh() const;
    void SetPullToRefresh(bool value);
    TPullDownRefreshPanel* PullDownRefreshPanel() const override { return FPull.get(); }
    bool CanSwipeDelete = false;
    QString DeleteButtonText = QStringLiteral("Delete");
    // The item whose delete button shows, or none.
    TListViewItem* SwipedItem() const { return FSwiped; }
    void SetSwipedItem(TListViewItem* AItem);

    TListViewItemEvent OnItemClick;
    TListViewItemClickEx OnItemClickEx;
    TListViewItemEvent OnUpdateObjects;
    TListViewDeletingItem OnDeletingItem;
    TListViewFilterEvent OnFilter;
    TNotifyEvent OnChange;
    TNotifyEvent OnPullRefresh;

    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseMove(TShiftState shift, float x, float y) override;
    void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseClick(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseWheel(TShiftState shift, int wheelDelta, bool& handled) override;

protected:
    void Paint() override;
    void BoundsChanged() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    friend class TAppearanceListViewItems;
    friend class TItemAppearanceObjects;
    friend class TTextObjectAppearance;
    friend class TListViewItem;
    void ItemsChanged();
    void AppearanceChanged();
    void SearchChanged(TObject*);
    float ListTop() const;
    // Where the first shown item starts: scrolled, and pulled down.
    float ItemsTop() const;
    bool Passes(const TListViewItem* item, const QString& filter) const;
    float HeightOf(const TListViewItem* item) const;
    // Runs OnUpdateObjects for the items changed since their last layout.
    void LayOutItems();
    float ContentHeight() const;
    TRectF ObjectRect(const TListItemText* object, const TRectF& row) const;
    TRectF DeleteButtonRect(const TRectF& row) const;
    void PaintObjects(TCanvas* canvas, TListViewItem* item, const TRectF& row, float opacity);
    const TBitmap* ImageOf(int index);
    std::unique_ptr<TAppearanceListViewItems> FItems;
    std::unique_ptr<TItemAppearanceObjects> FAppearance;
    std::unique_ptr<TPullDownRefreshPanel> FPull;
    TSearchBox* FSearch = nullptr;
    int FItemIndex = -1;
    float FItemHeight = 44;
    float FScrollPos = 0;
    int FUpdating = 0;
    bool FEditMode = false;
    bool FLayingOut = false;
    float FLaidOutWidth = -1;
    TImageList* FImages = nullptr;
    std::vector<std::unique_ptr<TBitmap>> FImageBitmaps;
    TListViewItem* FSwiped = nullptr;
    // The press a drag to the left starts from.
    bool FPressing = false;
    bool FDragged = false;
    TPointF FPressAt;
};

} // namespace kv
