/*
 * Draws and runs a scrolling list whose rows are plain objects painted by the list, not child
 * controls; only the search box is a child. The appearance objects describe what a row can show,
 * and each item holds one drawable per appearance object, rebuilt whenever that set changes.
 * Painting and hit testing walk the same path: lay out the due items, filter them, then add up row
 * heights from ItemsTop. The scroll position, the selected index, the swiped item and the update
 * count live in the list, and item changes come back to it through ItemsChanged, which repaints.
 */
#include "platform/ui/list_view.h"

#include "platform/rtl/lists.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/edit.h"
#include "platform/ui/font.h"
#include "platform/ui/image_list.h"
#include "platform/ui/pull_down_refresh.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

namespace kv {

namespace {

// The column kept free for the check box in edit mode. ObjectRect adds 4 to it, so objects then
// start 28 from the row's left edge instead of 8.
constexpr float kCheckWidth = 24;
// The room an item leaves on each side of its objects.
constexpr float kItemInnerMargin = 8;
constexpr float kDeleteButtonWidth = 80;
// How far a press must move to the left to show an item's delete button.
constexpr float kSwipeDistance = 30;
// These two names must match the objects that the TListView constructor adds, because SetText and
// SetDetail reach their drawables by name.
const QString kTextObject = QStringLiteral("Text");
const QString kDetailObject = QStringLiteral("Detail");

} // namespace

// ---- item drawables ----

TListItemText::TListItemText(TTextObjectAppearance* appearance) : FAppearance(appearance) {}

TListItemText::~TListItemText() = default;

// Takes ownership of the bitmap and frees the one held before. Null takes the picture away, and an
// image object then falls back to the image index in the item's data.
void TListItemText::SetBitmap(TBitmap* ABitmap) {
    FBitmap.reset(ABitmap);
}

TListItemText* TListViewItemObjects::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FTexts[std::size_t(index)].get();
}

// Names match without regard to case. The result is null when the appearance has no such object,
// so callers must check it.
TListItemText* TListViewItemObjects::FindDrawable(const QString& name) const {
    for (const auto& text : FTexts)
        if (text->Name().compare(name, Qt::CaseInsensitive) == 0) return text.get();
    return nullptr;
}

// ---- items ----

TListViewItem::TListViewItem(TListView* list) : FList(list), FObjects(std::make_unique<TListViewItemObjects>()) {
    RebuildObjects();
}

TListViewItem::~TListViewItem() = default;

// Makes one drawable per appearance object, in the same order, which is also the paint order. A
// drawable with the same name hands its text, visibility, size and bitmap to the new one; a name
// that had none takes its text from the stored data, if there is any.
void TListViewItem::RebuildObjects() {
    std::vector<std::unique_ptr<TListItemText>> texts;
    TItemAppearanceObjects* appearance = FList->ItemAppearanceObjects();
    for (int i = 0; i < appearance->Count(); ++i) {
        TTextObjectAppearance* object = appearance->Items(i);
        auto text = std::make_unique<TListItemText>(object);
        text->Visible = object->Visible();
        if (TListItemText* old = FObjects->FindDrawable(object->Name())) {
            text->Text = old->Text;
            text->Visible = old->Visible;
            text->Width = old->Width;
            text->Height = old->Height;
            text->FBitmap = std::move(old->FBitmap);
        } else if (FData.contains(object->Name())) text->Text = FData.value(object->Name()).AsString();
        texts.push_back(std::move(text));
    }
    // Replaced only now, because the loop above still looks up the old drawables and moves their
    // bitmaps out.
    FObjects->FTexts = std::move(texts);
    FLayoutDue = true;
}

// For changes that can alter the item's layout: the item is marked so that the next LayOutItems
// raises OnUpdateObjects for it again.
void TListViewItem::Changed() {
    FLayoutDue = true;
    FList->ItemsChanged();
}

// Negative values become 0, which HeightOf reads as the list's ItemHeight. The item is not marked
// for layout, so an OnUpdateObjects handler can set the height without causing another round for
// the same item.
void TListViewItem::SetHeight(float value) {
    FHeight = std::max(0.0f, value);
    FList->ItemsChanged();
}

// A linear search through the list, so the cost grows with the item's place; nothing is cached
// that a deletion would have to correct.
int TListViewItem::Index() const { return FList->Items()->IndexOf(this); }

QString TListViewItem::Text() const {
    if (TListItemText* text = FObjects->FindDrawable(kTextObject)) return text->Text;
    return FText;
}

// The text is kept in FText as well as in the drawable, so that Text still has an answer when the
// appearance has no object of that name.
void TListViewItem::SetText(const QString& value) {
    FText = value;
    if (TListItemText* text = FObjects->FindDrawable(kTextObject)) text->Text = value;
    Changed();
}

void TListViewItem::SetDetail(const QString& value) {
    FDetail = value;
    if (TListItemText* text = FObjects->FindDrawable(kDetailObject)) text->Text = value;
    Changed();
}

// Stored data comes first and keeps its type, such as a number used as an image index. Without it
// the drawable's text is returned, and for an unknown name an empty variant.
Variant TListViewItem::Data(const QString& name) const {
    auto it = FData.constFind(name);
    if (it != FData.constEnd()) return *it;
    if (TListItemText* text = FObjects->FindDrawable(name)) return Variant(text->Text);
    return Variant();
}

// The value is stored even when no object has that name yet; RebuildObjects picks it up if such an
// object is added later.
void TListViewItem::SetData(const QString& name, const Variant& value) {
    FData.insert(name, value);
    if (TListItemText* text = FObjects->FindDrawable(name)) text->Text = value.AsString();
    Changed();
}

void TListViewItem::SetChecked(bool value) {
    if (FChecked == value) return;
    FChecked = value;
    FList->ItemsChanged();
}

// ---- item list ----

TListViewItem* TAppearanceListViewItems::Item(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[std::size_t(index)].get();
}

// The list owns the item. The returned pointer stays valid while more items are added, since the
// vector moves only the owning pointers and not the items.
TListViewItem* TAppearanceListViewItems::Add() {
    FItems.push_back(std::make_unique<TListViewItem>(FList));
    FList->ItemsChanged();
    return FItems.back().get();
}

// The selection and the swiped item are reset along with the items, as FSwiped would otherwise
// point at a freed one. FItemIndex is set directly, so OnChange is not raised.
void TAppearanceListViewItems::Clear() {
    if (FItems.empty()) return;
    FItems.clear();
    FList->FItemIndex = -1;
    FList->FSwiped = nullptr;
    FList->ItemsChanged();
}

void TAppearanceListViewItems::Delete(int index) {
    // Item raises on a bad index, so nothing has been changed by then. The swiped pointer must go
    // before the item it points at is freed.
    if (Item(index) == FList->FSwiped) FList->FSwiped = nullptr;
    FItems.erase(FItems.begin() + index);
    // An index past the new end becomes -1 without OnChange: with 5 items and ItemIndex 4, a
    // deletion leaves 4 items and clears the selection.
    if (FList->FItemIndex >= Count()) FList->FItemIndex = -1;
    FList->ItemsChanged();
}

// Compares addresses only and never reads the item, so it can be asked about a pointer whose item
// may already be freed.
int TAppearanceListViewItems::IndexOf(const TListViewItem* item) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item) return int(i);
    return -1;
}

// ---- appearance ----

void TTextObjectAppearance::SetVisible(bool value) {
    // The value is also written into the drawable of this name in each item, replacing a
    // visibility set on a single item. Without a list there are no items to reach.
    FVisible = value;
    if (!FList) return;
    for (int i = 0; i < FList->Items()->Count(); ++i)
        if (TListItemText* text = FList->Items()->Item(i)->Objects()->FindDrawable(FName)) text->Visible = value;
    FList->ItemsChanged();
}

TTextObjectAppearance* TItemAppearanceObjects::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FObjects[std::size_t(index)].get();
}

TTextObjectAppearance* TItemAppearanceObjects::Find(const QString& name) const {
    for (const auto& object : FObjects)
        if (object->Name().compare(name, Qt::CaseInsensitive) == 0) return object.get();
    return nullptr;
}

TTextObjectAppearance* TItemAppearanceObjects::Add(const QString& name) {
    // Names are unique regardless of case: adding "text" after "Text" returns the existing object
    // and rebuilds nothing.
    if (TTextObjectAppearance* existing = Find(name)) return existing;
    FObjects.push_back(std::make_unique<TTextObjectAppearance>(name, FList));
    if (FList) FList->AppearanceChanged();
    return FObjects.back().get();
}

void TItemAppearanceObjects::Clear() {
    // The items' drawables point at the old objects until they are rebuilt.
    auto old = std::move(FObjects);
    // A moved-from vector has no guaranteed content, and AppearanceChanged reads the count to
    // rebuild the items, so it is emptied explicitly.
    FObjects.clear();
    if (FList) FList->AppearanceChanged();
}

// ---- the list ----

TListView::TListView(TComponent* owner)
    : TStyledControl(owner), FItems(std::make_unique<TAppearanceListViewItems>(this)),
      FAppearance(std::make_unique<TItemAppearanceObjects>(this)) {
    SetClipChildren(true);
    FSearch = new TSearchBox(this);
    // The constructor makes the search box itself, so it is not to be stored with the form as one
    // of the list's children.
    FSearch->SetStored(false);
    FSearch->SetParent(this);
    FSearch->SetAlign(TAlignLayout::Top);
    FSearch->SetVisible(false);
    FSearch->OnChangeTracking = TNotifyEvent::Bind<&TListView::SearchChanged>(this);
    FPull = std::make_unique<TPullDownRefreshPanel>(
        TPullDownRefreshPanel::THooks{
            // Below the search box, with the first item at the top.
            [this](const TPointF& at) { return FScrollPos <= 0 && at.Y >= ListTop(); },
            [this] { Repaint(); },
            [this] { OnPullRefresh(this); },
        },
        false);
    // The order matters: the lines below reach the detail object as index 1 and move it 22 down,
    // below the first text line.
    for (const char* name : {"Text", "Detail"}) FAppearance->Add(QString::fromLatin1(name));
    FAppearance->Items(1)->PlaceOffsetY = 22;
    FAppearance->Items(1)->TextColor = 0xFF808080;
    SetWidth(200);
    SetHeight(300);
}

TListView::~TListView() = default;

// Any value outside the list means no selection. The event is raised only for a real change and
// after the index is stored, so a handler that reads ItemIndex sees the new one.
void TListView::SetItemIndex(int value) {
    if (value < -1 || value >= FItems->Count()) value = -1;
    if (FItemIndex == value) return;
    FItemIndex = value;
    Repaint();
    OnChange(this);
}

TListViewItem* TListView::Selected() const {
    return FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->Item(FItemIndex) : nullptr;
}

void TListView::SetItemHeight(float value) {
    FItemHeight = std::max(1.0f, value);
    ItemsChanged();
}

bool TListView::SearchVisible() const { return FSearch->Visible(); }

bool TListView::PullToRefresh() const { return FPull->Enabled(); }

void TListView::SetPullToRefresh(bool value) { FPull->SetEnabled(value); }

// Hiding the box keeps its text but stops the filtering, since ShownItems uses the text only while
// the box is visible. Showing it again brings the filter back.
void TListView::SetSearchVisible(bool value) {
    FSearch->SetVisible(value);
    ItemsChanged();
}

void TListView::SetEditMode(bool value) {
    FEditMode = value;
    ItemsChanged();
}

void TListView::SetScrollViewPos(float value) {
    // Layout comes first, because OnUpdateObjects handlers may set item heights and the scroll
    // range depends on them. Ten rows of 44 make 440; in a list 300 high without a search box the
    // position is then held between 0 and 140.
    LayOutItems();
    const float room = std::max(0.0f, Height() - ListTop());
    FScrollPos = std::clamp(value, 0.0f, std::max(0.0f, ContentHeight() - room));
    Repaint();
}

void TListView::EndUpdate() {
    // Calls nest and only the last one repaints: after two BeginUpdate calls the first EndUpdate
    // just counts down. One call too many does nothing.
    if (FUpdating > 0 && --FUpdating == 0) ItemsChanged();
}

void TListView::ItemsChanged() {
    // Only the repaint is held back during an update; the changes themselves have already been
    // made.
    if (FUpdating == 0) Repaint();
}

void TListView::AppearanceChanged() {
    // Each drawable points at its appearance object, so all items must be rebuilt before anything
    // paints or measures them again.
    for (const auto& item : FItems->FItems) item->RebuildObjects();
    ItemsChanged();
}

void TListView::SearchChanged(TObject*) {
    // A new filter gives a different set of rows, so the old position means nothing any more, and
    // the swiped item may no longer be shown.
    FScrollPos = 0;
    FSwiped = nullptr;
    ItemsChanged();
}

void TListView::SetImages(TImageList* value) {
    if (FImages == value) return;
    // The list does not own the image list. The free notification lets Notification drop the
    // pointer when the image list is freed first, and the cached bitmaps go with the list they
    // were made from.
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = value;
    if (FImages) FImages->FreeNotification(this);
    FImageBitmaps.clear();
    ItemsChanged();
}

void TListView::Notification(TComponent* AComponent, TOperation AOperation) {
    TStyledControl::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        FImageBitmaps.clear();
    }
}

void TListView::SetSwipedItem(TListViewItem* AItem) {
    // With CanSwipeDelete off this always puts the button away, whatever item is passed.
    FSwiped = CanSwipeDelete ? AItem : nullptr;
    Repaint();
}

bool TListView::Passes(const TListViewItem* item, const QString& filter) const {
    // An empty filter passes each item without asking OnFilter. Otherwise a handler replaces the
    // built-in test, which is a case-insensitive search in the item's text, and an item is
    // accepted unless the handler says no.
    if (filter.isEmpty()) return true;
    if (!OnFilter) return item->Text().contains(filter, Qt::CaseInsensitive);
    bool accept = true;
    OnFilter(const_cast<TListView*>(this), filter, item->Text(), accept);
    return accept;
}

// Built afresh on each call, in list order. Painting, hit testing and ContentHeight all call it,
// so an OnFilter handler runs many times per item and should be quick and give steady answers.
std::vector<TListViewItem*> TListView::ShownItems() const {
    std::vector<TListViewItem*> shown;
    const QString filter = FSearch->Visible() ? FSearch->Text() : QString();
    shown.reserve(FItems->FItems.size());
    for (const auto& item : FItems->FItems)
        if (Passes(item.get(), filter)) shown.push_back(item.get());
    return shown;
}

float TListView::HeightOf(const TListViewItem* item) const {
    return item->FHeight > 0 ? item->FHeight : FItemHeight;
}

float TListView::ItemContentWidth() const {
    // The row width less the margin on both sides: a list 200 wide leaves 184.
    return std::max(0.0f, Width() - 2 * kItemInnerMargin);
}

void TListView::LayOutItems() {
    // An OnUpdateObjects handler may call something that lays out again, such as ItemRect. The
    // flag makes that inner call return at once instead of recursing.
    if (FLayingOut) return;
    FLayingOut = true;
    // A new width lays every item out again (wrapped texts change height).
    const bool all = FLaidOutWidth != Width();
    FLaidOutWidth = Width();
    for (const auto& item : FItems->FItems) {
        if (!all && !item->FLayoutDue) continue;
        // Cleared before the event, so that a change the handler makes through SetText or SetData
        // marks the item for the next pass and is not lost.
        item->FLayoutDue = false;
        if (OnUpdateObjects) OnUpdateObjects(this, item.get());
    }
    FLayingOut = false;
}

float TListView::ContentHeight() const {
    float height = 0;
    for (TListViewItem* item : ShownItems()) height += HeightOf(item);
    return height;
}

float TListView::ListTop() const { return FSearch->Visible() ? FSearch->Height() : 0; }

// The top of the first row in list coordinates. With a search box 30 high and a scroll position of
// 50 it is -20; a pull moves the rows down by its offset.
float TListView::ItemsTop() const { return ListTop() - FScrollPos + FPull->Offset(); }

// The result is in list coordinates and may lie outside the visible part. An item that is filtered
// out, or null, gives an empty rectangle.
TRectF TListView::ItemRect(const TListViewItem* AItem) {
    LayOutItems();
    float top = ItemsTop();
    for (TListViewItem* item : ShownItems()) {
        if (item == AItem) return TRectF(0, top, Width(), top + HeightOf(item));
        top += HeightOf(item);
    }
    return TRectF();
}

TListViewItem* TListView::ItemAt(float x, float y) {
    // Rows can be scrolled up behind the search box, so points above ListTop hit no item.
    if (x < 0 || x >= Width() || y < ListTop()) return nullptr;
    LayOutItems();
    float top = ItemsTop();
    for (TListViewItem* item : ShownItems()) {
        const float bottom = top + HeightOf(item);
        // The bottom edge belongs to the next row, so neighbouring rows never both match.
        if (y >= top && y < bottom) return item;
        top = bottom;
    }
    return nullptr;
}

namespace {

// The start of an object of the given size placed in [from, to).
float ListItemPlace(TTextAlign align, float from, float to, float size) {
    // For a size of 40 between 8 and 192, centred starts at 80 and trailing at 152; any other
    // alignment starts at 8.
    switch (align) {
    case TTextAlign::Center: return from + (to - from - size) / 2;
    case TTextAlign::Trailing: return to - size;
    default: return from;
    }
}

} // namespace

// Size is settled in steps: the drawable's own, then the appearance's, then what is left of the
// row. In a row 200 wide with an X offset of 10, an unsized leading object is 174 wide and runs
// from 18 to 192.
TRectF TListView::ObjectRect(const TListItemText* object, const TRectF& row) const {
    const TTextObjectAppearance* look = object->Appearance();
    const float left = row.Left + (FEditMode ? kCheckWidth + 4 : kItemInnerMargin);
    const float right = row.Right - kItemInnerMargin;
    const float width = object->Width > 0 ? object->Width : look->Width;
    const float height = object->Height > 0 ? object->Height : look->Height;
    const float w = width > 0 ? width : right - left - look->PlaceOffsetX;
    // Without a set height an object gets one line of at most 22: in a row of 44 with a Y offset
    // of 22 that is 22, and in a row of 30 only 8.
    const float h = height > 0 ? height : std::min(22.0f, row.Height() - look->PlaceOffsetY);
    const float x = ListItemPlace(look->PlaceAlign, left, right, w) + look->PlaceOffsetX;
    const float y = ListItemPlace(look->PlaceVertAlign, row.Top, row.Bottom, h) + look->PlaceOffsetY;
    return TRectF(x, y, x + w, y + h);
}

TRectF TListView::DeleteButtonRect(const TRectF& row) const {
    return TRectF(row.Right - kDeleteButtonWidth, row.Top, row.Right, row.Bottom);
}

TListItemText* TListView::ObjectAt(const TListViewItem* AItem, float x, float y) {
    const TRectF row = ItemRect(AItem);
    if (!AItem || row.IsEmpty()) return nullptr;
    // The last object is drawn on top.
    for (int i = AItem->Objects()->Count() - 1; i >= 0; --i) {
        TListItemText* object = AItem->Objects()->Items(i);
        const TTextObjectAppearance* look = object->Appearance();
        if (!object->Visible || !look->Visible()) continue;
        // Follows what PaintObjects would draw, so that an object with nothing to show does not
        // take the click from one beneath it.
        const bool drawn = look->Kind == TListItemObjectKind::Image
                               ? object->Bitmap() || AItem->Data(object->Name()).IsNumericKind()
                               : !(object->Text.isEmpty() && look->DefaultText.isEmpty());
        if (drawn && ObjectRect(object, row).Contains(TPointF(x, y))) return object;
    }
    return nullptr;
}

void TListView::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TStyledControl::MouseDown(button, shift, x, y);
    FPressing = button == TMouseButton::mbLeft;
    FDragged = false;
    FPressAt = TPointF(x, y);
}

void TListView::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    TStyledControl::MouseUp(button, shift, x, y);
    // A press that ends without a click (a pull took it) swipes no more.
    FPressing = false;
}

void TListView::MouseMove(TShiftState shift, float x, float y) {
    TStyledControl::MouseMove(shift, x, y);
    if (!FPressing || FDragged || !CanSwipeDelete) return;
    // The pointer must be at least 30 left of the press and no more than 30 above or below it. A
    // press at 200 counts from 170 on; until then later moves are tested again.
    if (FPressAt.X - x < kSwipeDistance || std::abs(y - FPressAt.Y) > kSwipeDistance) return;
    FDragged = true;
    // The item under the press is taken, not the one under the pointer now, which may have slipped
    // to a neighbouring row.
    SetSwipedItem(ItemAt(FPressAt.X, FPressAt.Y));
}

// A click that ended a swipe does nothing more. While a delete button is shown, a click either
// presses it or puts it away, and does not select. Otherwise the item is ticked in edit mode,
// selected, and reported through the click events.
void TListView::MouseClick(TMouseButton button, TShiftState shift, float x, float y) {
    TStyledControl::MouseClick(button, shift, x, y);
    const bool dragged = FDragged;
    FPressing = false;
    FDragged = false;
    if (button != TMouseButton::mbLeft || dragged) return;
    TListViewItem* item = ItemAt(x, y);
    if (FSwiped) {
        // A press beside the shown delete button only puts it away.
        TListViewItem* swiped = FSwiped;
        SetSwipedItem(nullptr);
        // The comparison also rules out a click beside all items: item is then null while swiped
        // is not, so ItemRect is asked only about a real item.
        if (item != swiped || !DeleteButtonRect(ItemRect(item)).Contains(TPointF(x, y))) return;
        bool canDelete = true;
        const int index = item->Index();
        OnDeletingItem(this, index, canDelete);
        // The handler may have changed the list itself, so the item is deleted only if it is still
        // at the same index; otherwise a different item would go.
        if (canDelete && index < FItems->Count() && FItems->Item(index) == item) FItems->Delete(index);
        return;
    }
    if (!item) return;
    if (FEditMode) item->SetChecked(!item->Checked());
    SetItemIndex(item->Index());
    // The object and the row are found before OnItemClick, whose handler may change heights or
    // scroll. OnItemClickEx then reports the place as it was when clicked.
    TListItemText* object = ObjectAt(item, x, y);
    const TRectF row = ItemRect(item);
    OnItemClick(this, item);
    // The click's handler may have emptied the list.
    if (OnItemClickEx && FItems->IndexOf(item) >= 0)
        OnItemClickEx(this, item->Index(), TPointF(x - row.Left, y - row.Top), object);
}

void TListView::MouseWheel(TShiftState shift, int wheelDelta, bool& handled) {
    TStyledControl::MouseWheel(shift, wheelDelta, handled);
    if (handled) return;
    // Qt counts 120 for one notch of a usual wheel, so a notch moves by one ItemHeight, 44 for
    // rows of 44. Turning up gives a positive delta and scrolls towards the top; SetScrollViewPos
    // keeps the range.
    SetScrollViewPos(FScrollPos - float(wheelDelta) / 120.0f * FItemHeight);
    handled = true;
}

void TListView::BoundsChanged() {
    TStyledControl::BoundsChanged();
    if (!FSearch) return;
    // Sets the same position again to clamp it to the new size: with 440 of content, growing from
    // 300 to 400 high lowers the largest position from 140 to 40.
    SetScrollViewPos(FScrollPos);
}

const TBitmap* TListView::ImageOf(int index) {
    if (!FImages || index < 0 || index >= FImages->Count()) return nullptr;
    // Bitmaps are made on first use and kept by index. When the image count changes, all of them
    // are dropped, as an index may now mean another image.
    if (FImageBitmaps.size() != std::size_t(FImages->Count())) FImageBitmaps.clear();
    FImageBitmaps.resize(std::size_t(FImages->Count()));
    std::unique_ptr<TBitmap>& bitmap = FImageBitmaps[std::size_t(index)];
    if (!bitmap) {
        bitmap = std::make_unique<TBitmap>();
        bitmap->SetImage(FImages->Image(index));
    }
    return bitmap.get();
}

// Draws the objects in appearance order, so later ones cover earlier ones; ObjectAt searches
// backwards to match. ObjectRect gives both the same places.
void TListView::PaintObjects(TCanvas* canvas, TListViewItem* item, const TRectF& row, float opacity) {
    for (int i = 0; i < item->Objects()->Count(); ++i) {
        TListItemText* text = item->Objects()->Items(i);
        TTextObjectAppearance* look = text->Appearance();
        if (!text->Visible) continue;
        const TRectF place = ObjectRect(text, row);
        if (look->Kind == TListItemObjectKind::Image) {
            // A bitmap set on the drawable wins over a numeric value in the item's data, which is
            // an index into the image list. With neither, nothing is drawn.
            const Variant index = item->Data(text->Name());
            const TBitmap* picture = text->Bitmap() ? text->Bitmap()
                                                    : index.IsNumericKind() ? ImageOf(index.AsInteger()) : nullptr;
            if (picture && picture->Width() > 0)
                canvas->DrawBitmap(picture, TRectF(0, 0, picture->Width(), picture->Height()), place, opacity);
            continue;
        }
        const QString shown = text->Text.isEmpty() ? look->DefaultText : text->Text;
        if (shown.isEmpty()) continue;
        if (look->Kind == TListItemObjectKind::TextButton && look->TintColor != 0) {
            TBrush tint(TBrushKind::Solid, AlphaColor(look->TintColor));
            canvas->FillRect(place, 4, 4, kAllCorners, opacity, &tint);
        }
        // Font and fill belong to the canvas and keep what the previous object set, so size, style
        // and colour are set anew for each text.
        canvas->Font()->SetSize(look->FontSize);
        canvas->Font()->SetStyle(look->Bold ? TFontStyles{fsBold} : TFontStyles{});
        canvas->Fill()->SetColor(AlphaColor(look->TextColor));
        canvas->FillText(place, shown, look->WordWrap, opacity, {}, look->TextAlign, look->TextVertAlign);
    }
}

void TListView::Paint() {
    TCanvas* canvas = TempCanvas();
    if (!canvas) return;
    // Must come before the rows are placed, since OnUpdateObjects handlers may still change
    // heights.
    LayOutItems();
    const float opacity = AbsoluteOpacity();
    const QPalette palette = QApplication::palette();
    TBrush back(TBrushKind::Solid, AlphaColor(palette.color(QPalette::Base).rgba()));
    canvas->FillRect(LocalRect(), 0, 0, kAllCorners, opacity, &back);
    TBrush selection(TBrushKind::Solid, AlphaColor(palette.color(QPalette::Highlight).rgba()));
    TStrokeBrush line(TBrushKind::Solid, AlphaColor(palette.color(QPalette::Mid).rgba()));
    // The pull panel fills the gap that its offset opens between the list's top and the first row.
    FPull->Paint(*canvas, TRectF(0, ListTop(), Width(), ListTop() + FPull->Offset()), opacity);
    const std::vector<TListViewItem*> shown = ShownItems();
    float top = ItemsTop();
    for (TListViewItem* item : shown) {
        const float height = HeightOf(item);
        // Rows wholly above or below the view are skipped, while partly visible ones are drawn in
        // full.
        if (top + height > ListTop() && top < Height()) {
            const TRectF row(0, top, Width(), top + height);
            if (item->Index() == FItemIndex) canvas->FillRect(row, 0, 0, kAllCorners, opacity, &selection);
            if (FEditMode) {
                // A square of 14 centred in the row's height: in a row of 44 it runs from 15 to 29
                // below the row's top. The tick is a filled square 3 further in.
                const TRectF box(6, top + (height - 14) / 2, 20, top + (height + 14) / 2);
                canvas->DrawRect(box, 0, 0, kAllCorners, opacity, &line);
                if (item->Checked())
                    canvas->FillRect(TRectF(box.Left + 3, box.Top + 3, box.Right - 3, box.Bottom - 3), 0, 0,
                                     kAllCorners, opacity, &selection);
            }
            PaintObjects(canvas, item, row, opacity);
            // Drawn after the objects, so that the button covers whatever lies at the row's right
            // end.
            if (item == FSwiped) {
                const TRectF button = DeleteButtonRect(row);
                TBrush red(TBrushKind::Solid, AlphaColor(0xFFE53935));
                canvas->FillRect(button, 0, 0, kAllCorners, opacity, &red);
                canvas->Font()->SetSize(14);
                canvas->Font()->SetStyle({});
                canvas->Fill()->SetColor(AlphaColor(0xFFFFFFFF));
                canvas->FillText(button, DeleteButtonText, false, opacity, {}, TTextAlign::Center,
                                 TTextAlign::Center);
            }
            // Half a unit above the bottom edge keeps the line inside its own row instead of on
            // the border with the next.
            canvas->DrawLine(TPointF(0, top + height - 0.5f), TPointF(Width(), top + height - 0.5f), opacity, &line);
        }
        // Skipped rows count too, or the rows after them would be drawn too high.
        top += height;
    }
}

// ---- reflection ----

KV_REFLECT_EVENT(TListViewItemEvent, "Sender", "AItem")
KV_REFLECT_EVENT(TListViewItemClickEx, "Sender", "ItemIndex", "LocalClickPos", "ItemObject")
KV_REFLECT_EVENT(TListViewDeletingItem, "Sender", "AIndex", "ACanDelete")
KV_REFLECT_EVENT(TListViewFilterEvent, "Sender", "AFilter", "AValue", "Accept")

KV_REFLECT(TTextObjectAppearance) {
    c.Property("Name", &TTextObjectAppearance::Name);
    // Visible goes through its setter because the value must reach the items' drawables. The
    // fields below are plain: PaintObjects and ObjectRect read them afresh, so a new value shows
    // with the next paint.
    c.Property("Visible", &TTextObjectAppearance::Visible, &TTextObjectAppearance::SetVisible);
    c.Field("DefaultText", &TTextObjectAppearance::DefaultText);
    c.Field("Width", &TTextObjectAppearance::Width);
    c.Field("Height", &TTextObjectAppearance::Height);
    c.Field("PlaceOffsetX", &TTextObjectAppearance::PlaceOffsetX);
    c.Field("PlaceOffsetY", &TTextObjectAppearance::PlaceOffsetY);
    c.Field("TextColor", &TTextObjectAppearance::TextColor);
    c.Field("FontSize", &TTextObjectAppearance::FontSize);
    c.Field("WordWrap", &TTextObjectAppearance::WordWrap);
    c.Field("Bold", &TTextObjectAppearance::Bold);
    c.Field("TintColor", &TTextObjectAppearance::TintColor);
}

KV_REFLECT(TListItemText) {
    // Read-only, as FindDrawable and RebuildObjects tell drawables apart by name.
    c.Property("Name", &TListItemText::Name);
    c.Field("Text", &TListItemText::Text);
    c.Field("Visible", &TListItemText::Visible);
    c.Field("Width", &TListItemText::Width);
    c.Field("Height", &TListItemText::Height);
}

KV_REFLECT(TListViewItemObjects) {
    c.Property("Count", &TListViewItemObjects::Count);
    c.Method("FindDrawable", &TListViewItemObjects::FindDrawable, {"AName"});
    c.IndexedProperty("Items", &TListViewItemObjects::Items, nullptr, {"Index"}, true);
}

KV_REFLECT(TListViewItem) {
    c.Property("Text", &TListViewItem::Text, &TListViewItem::SetText);
    c.Property("Detail", &TListViewItem::Detail, &TListViewItem::SetDetail);
    c.Property("Checked", &TListViewItem::Checked, &TListViewItem::SetChecked);
    c.Property("Index", &TListViewItem::Index);
    c.Property("Objects", &TListViewItem::Objects);
    c.Property("Height", &TListViewItem::Height, &TListViewItem::SetHeight);
    c.IndexedProperty("Data", &TListViewItem::Data, &TListViewItem::SetData, {"AName"});
    c.Field("Tag", &TListViewItem::Tag);
    c.Field("TagString", &TListViewItem::TagString);
}

KV_REFLECT(TAppearanceListViewItems) {
    c.Property("Count", &TAppearanceListViewItems::Count);
    // Has no setter: items are made and freed only by the list, through Add, Delete and Clear.
    c.IndexedProperty("Item", &TAppearanceListViewItems::Item, nullptr, {"Index"}, true);
    c.Method("Add", &TAppearanceListViewItems::Add);
    c.Method("Clear", &TAppearanceListViewItems::Clear);
    c.Method("Delete", &TAppearanceListViewItems::Delete, {"Index"});
    c.Method("IndexOf", &TAppearanceListViewItems::IndexOf, {"Item"});
}

KV_REFLECT(TItemAppearanceObjects) {
    c.Property("Count", &TItemAppearanceObjects::Count);
    c.IndexedProperty("Items", &TItemAppearanceObjects::Items, nullptr, {"Index"}, true);
    c.Method("Add", &TItemAppearanceObjects::Add, {"AName"});
    c.Method("Find", &TItemAppearanceObjects::Find, {"AName"});
}

KV_REFLECT(TListView) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Items", &TListView::Items);
    c.Property("ItemAppearanceObjects", &TListView::ItemAppearanceObjects);
    c.Property("Selected", &TListView::Selected);
    c.Published("ItemIndex", &TListView::ItemIndex, &TListView::SetItemIndex).Default(-1);
    c.Published("ItemHeight", &TListView::ItemHeight, &TListView::SetItemHeight).Default(44.0f);
    c.Published("SearchVisible", &TListView::SearchVisible, &TListView::SetSearchVisible).Default(false);
    c.Published("EditMode", &TListView::EditMode, &TListView::SetEditMode).Default(false);
    c.Property("PullToRefresh", &TListView::PullToRefresh, &TListView::SetPullToRefresh);
    c.Field("DeleteButtonText", &TListView::DeleteButtonText);
    // A plain field without a setter; MouseMove and SetSwipedItem read it when they run.
    c.Field("CanSwipeDelete", &TListView::CanSwipeDelete);
    c.Property("ScrollViewPos", &TListView::ScrollViewPos, &TListView::SetScrollViewPos);
    c.Method("BeginUpdate", &TListView::BeginUpdate);
    c.Method("EndUpdate", &TListView::EndUpdate);
    c.Method("ScrollToTop", &TListView::ScrollToTop);
    c.Event("OnItemClick", &TListView::OnItemClick);
    c.Event("OnItemClickEx", &TListView::OnItemClickEx);
    c.Event("OnUpdateObjects", &TListView::OnUpdateObjects);
    c.Event("OnDeletingItem", &TListView::OnDeletingItem);
    c.Event("OnFilter", &TListView::OnFilter);
    c.Event("OnChange", &TListView::OnChange);
    c.Event("OnPullRefresh", &TListView::OnPullRefresh);
}

} // namespace kv
