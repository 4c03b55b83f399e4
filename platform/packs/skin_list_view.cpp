/*
 * A scrolling list that draws its items itself instead of keeping a control for each. TSkinItems
 * owns the items and reports changes to the list, which repaints. Layout computes places from the
 * view settings, ItemRects shifts them by the scroll and pull-down offsets and keeps those in
 * view, and painting and hit testing both work from that result. An assigned designer panel is
 * shared: it is sized, filled and painted for one item after another, so its contents belong to
 * the item handled last. A click therefore refills it before looking for the child that was hit.
 */
#include "platform/packs/skin_list_view.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr TAlphaColor kSelectedFill = AlphaColor(0xFFE3F2FD);
constexpr float kWheelStep = 40;

} // namespace

TSkinItem::TSkinItem() = default;

TSkinItem::~TSkinItem() = default;

// Creates the picture on first use and returns the same one afterwards. OnPictureChange is copied
// only at creation, so it must be set before the first Pic() or Icon() call; TSkinItems::Add does
// so before handing out the item.
TSkinPicture* TSkinItem::MakePicture(std::unique_ptr<TSkinPicture>& slot) const {
    if (!slot) {
        slot = std::make_unique<TSkinPicture>();
        slot->OnChange = OnPictureChange;
    }
    return slot.get();
}

TSkinPicture* TSkinItem::Pic() const {
    return MakePicture(FPic);
}

TSkinPicture* TSkinItem::Icon() const {
    return MakePicture(FIcon);
}

TSkinItem* TSkinItems::Items(int index) const {
    return index >= 0 && index < Count() ? FItems[std::size_t(index)].get() : nullptr;
}

TSkinItem* TSkinItems::Add() {
    FItems.push_back(std::make_unique<TSkinItem>());
    TSkinItem* item = FItems.back().get();
    // Count() already includes the new item, so the first one gets 0. Index must stay equal to the
    // position in FItems.
    item->Index = Count() - 1;
    // A picture that arrives later shows at once.
    item->OnPictureChange = TNotifyEvent::Bind<&TSkinItems::PictureChanged>(this);
    Changed();
    return item;
}

// The selection is dropped while the item still exists, because the list holds it as a bare
// pointer that erasing would leave dangling. An index out of range does nothing.
void TSkinItems::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    if (FOwner && FOwner->SelectedItem() == FItems[std::size_t(index)].get())
        FOwner->SetSelectedItem(nullptr);
    FItems.erase(FItems.begin() + index);
    // Restores Index behind the gap: after deleting 1 of four items, the old 2 and 3 become 1 and
    // 2.
    for (int i = index; i < Count(); ++i) FItems[std::size_t(i)]->Index = i;
    Changed();
}

void TSkinItems::Clear() {
    if (FOwner) FOwner->SetSelectedItem(nullptr);
    FItems.clear();
    Changed();
}

// FUpdating counts open updates, so only the outermost EndUpdate reports, once for all the edits
// made meanwhile. A call with no update open is ignored and cannot take the count below zero.
void TSkinItems::EndUpdate() {
    if (FUpdating > 0 && --FUpdating == 0) Changed();
}

// Add, Delete and Clear all report through here, which stays silent during an update or without an
// owner.
void TSkinItems::Changed() {
    if (FUpdating == 0 && FOwner) FOwner->ItemsChanged();
}

// Undoes the opaque fill of TSkinFMXPanel; otherwise the panel would cover the selection colour
// painted beneath it.
TSkinItemDesignerPanel::TSkinItemDesignerPanel(TComponent* owner) : TSkinFMXPanel(owner) {
    SelfOwnMaterial()->SetIsTransparent(true);
}

TSkinItemDesignerPanel::~TSkinItemDesignerPanel() {
    for (TControl*& control : FBindings)
        if (control) control->RemoveFreeNotification(this);
}

// The panel does not own the control, so it asks to be told of its destruction. Null empties the
// slot.
void TSkinItemDesignerPanel::SetBindingControl(TSkinItemBinding binding, TControl* control) {
    TControl*& slot = FBindings[std::size_t(binding)];
    if (slot) slot->RemoveFreeNotification(this);
    slot = control;
    if (slot) slot->FreeNotification(this);
}

void TSkinItemDesignerPanel::Notification(TComponent* component, TOperation operation) {
    TSkinFMXPanel::Notification(component, operation);
    if (operation != opRemove) return;
    // The loop goes on after a match, since nothing stops one control from filling several slots.
    for (TControl*& control : FBindings)
        if (control == component) control = nullptr;
}

// An empty slot, or a control that is not a TSkinItemBindable, gives a null cast and is skipped. A
// label bound to a picture, or an image bound to a text, stays unchanged because the interface's
// default setters do nothing.
void TSkinItemDesignerPanel::FillFrom(const TSkinItem& item) {
    for (int i = 0; i < kSkinItemBindingCount; ++i) {
        auto* bindable = dynamic_cast<TSkinItemBindable*>(FBindings[std::size_t(i)]);
        if (!bindable) continue;
        switch (TSkinItemBinding(i)) {
        case TSkinItemBinding::Caption: bindable->SetBindingText(item.Caption); break;
        case TSkinItemBinding::Detail: bindable->SetBindingText(item.Detail); break;
        // Pic() would create a missing picture, so HasPic() is asked first. The null passed
        // instead makes an image control drop what the previous item left in it.
        case TSkinItemBinding::Pic: bindable->SetBindingPicture(item.HasPic() ? item.Pic() : nullptr); break;
        case TSkinItemBinding::Icon:
            bindable->SetBindingPicture(item.HasIcon() ? item.Icon() : nullptr);
            break;
        default:
            // The numbered details map by distance from Detail1, which itself gives Details[0].
            // They must stay consecutive, and a binding of any other kind needs its own case
            // above.
            bindable->SetBindingText(item.Details[std::size_t(i - int(TSkinItemBinding::Detail1))]);
            break;
        }
    }
}

// The first pull hook is true only for a list that is not horizontal and stands at its top; the
// others repaint and raise OnPullDownRefresh. The hooks capture this, which holds because the list
// owns FPull.
TSkinFMXListView::TSkinFMXListView(TComponent* owner)
    : TSkinFMXControl(owner), FItems(std::make_unique<TSkinItems>(this)),
      FPull(std::make_unique<TPullDownRefreshPanel>(
          TPullDownRefreshPanel::THooks{
              [this](const TPointF&) { return FLayoutType != ilotHorizontal && FScroll <= 0; },
              [this] { Repaint(); },
              [this] { OnPullDownRefresh(this); },
          },
          true)) {
    SelfOwnMaterial()->SetIsTransparent(false);
    SelfOwnMaterial()->BackColor()->IsFill = true;
    SetClipChildren(true);
    SetDefaultSize(TSizeF(200, 300));
}

TSkinFMXListView::~TSkinFMXListView() {
    SetItemDesignerPanel(nullptr);
}

// Stores a bare pointer without checking that the item belongs to this list, and raises no click
// event.
void TSkinFMXListView::SetSelectedItem(TSkinItem* value) {
    FSelectedItem = value;
    Repaint();
}

// The panel is borrowed, not owned. The free notification lets Notification reset the pointer if
// the panel is destroyed first.
void TSkinFMXListView::SetItemDesignerPanel(TSkinItemDesignerPanel* value) {
    if (FDesignerPanel == value) return;
    if (FDesignerPanel) FDesignerPanel->RemoveFreeNotification(this);
    FDesignerPanel = value;
    if (FDesignerPanel) FDesignerPanel->FreeNotification(this);
    Repaint();
}

void TSkinFMXListView::Notification(TComponent* component, TOperation operation) {
    TSkinFMXControl::Notification(component, operation);
    if (operation == opRemove && component == FDesignerPanel) FDesignerPanel = nullptr;
}

// This setter and those below only store and repaint. Places are not cached, as Layout works them
// out on each call, so there is nothing to invalidate.
void TSkinFMXListView::SetViewType(TListViewType value) {
    FViewType = value;
    Repaint();
}
void TSkinFMXListView::SetItemLayoutType(TListItemLayoutType value) {
    FLayoutType = value;
    Repaint();
}
void TSkinFMXListView::SetColCount(int value) {
    FColCount = value;
    Repaint();
}
void TSkinFMXListView::SetItemSpace(double value) {
    FItemSpace = value;
    Repaint();
}
void TSkinFMXListView::SetItemWidth(double value) {
    FItemWidth = value;
    Repaint();
}
void TSkinFMXListView::SetItemHeight(double value) {
    FItemHeight = value;
    Repaint();
}

// Holding the offset at 0 or more keeps the first item from being scrolled down from the top edge.
void TSkinFMXListView::SetScrollOffset(float value) {
    FScroll = std::max(0.0f, value);
    Repaint();
}

void TSkinFMXListView::ItemsChanged() {
    Repaint();
}

// Every visible item's place in content coordinates (before scrolling).
std::vector<std::pair<TSkinItem*, TRectF>> TSkinFMXListView::Layout() const {
    std::vector<std::pair<TSkinItem*, TRectF>> places;
    const float space = float(FItemSpace);
    const float w = float(FItemWidth), h = float(FItemHeight);
    // Hidden items are dropped before placing, so they leave no gap.
    std::vector<TSkinItem*> shown;
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->Visible) shown.push_back(FItems->Items(i));
    places.reserve(shown.size());
    // One row as tall as the list; ItemHeight, ColCount and the view type play no part.
    if (FLayoutType == ilotHorizontal) {
        float x = 0;
        for (TSkinItem* item : shown) {
            places.emplace_back(item, TRectF::FromSize(x, 0, w, Height()));
            x += w + space;
        }
        return places;
    }
    // Rows as wide as the list: with ItemHeight 50 and ItemSpace 5 their tops are 0, 55 and 110.
    if (FViewType == TListViewType::lvtList) {
        float y = 0;
        for (TSkinItem* item : shown) {
            places.emplace_back(item, TRectF::FromSize(0, y, Width(), h));
            y += h + space;
        }
        return places;
    }
    // Icons and waterfall: columns.
    int columns = FColCount > 0 ? FColCount : std::max(1, int((Width() + space) / std::max(1.0f, w + space)));
    // Without ColCount, as many columns as fit: width 200, items 60 and space 10 give 210 / 70 =
    // 3, the added space standing for the gap the last column does not need. With ColCount 3 the
    // width is shared out instead: (200 - 20) / 3 = 60. The inner maximum avoids dividing by zero,
    // the outer one keeps at least one column.
    const float columnWidth = FColCount > 0 ? (Width() - space * float(columns - 1)) / float(columns) : w;
    std::vector<float> bottoms(std::size_t(columns), 0);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::size_t column = i % std::size_t(columns);
        // Waterfall takes the column that ends highest up, the leftmost on a tie: bottoms of 55,
        // 55 and 0 choose the third. Otherwise items go round the columns in turn.
        if (FViewType == TListViewType::lvtWaterfall)
            column = std::size_t(std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
        const float x = float(column) * (columnWidth + space);
        places.emplace_back(shown[i], TRectF::FromSize(x, bottoms[column], columnWidth, h));
        bottoms[column] += h + space;
    }
    return places;
}

// Turns content coordinates into the list's own. A row at 110 with a scroll of 60 lands at 50;
// during a pull the offset pushes all rows further down. Horizontal lists move sideways and ignore
// the pull.
std::vector<std::pair<TSkinItem*, TRectF>> TSkinFMXListView::ItemRects() const {
    std::vector<std::pair<TSkinItem*, TRectF>> visible;
    const bool across = FLayoutType == ilotHorizontal;
    for (auto [item, rect] : Layout()) {
        if (across)
            rect.Offset(-FScroll, 0);
        else
            rect.Offset(0, FPull->Offset() - FScroll);
        if (rect.IntersectsWith(LocalRect())) visible.emplace_back(item, rect);
    }
    return visible;
}

// Null in the gaps between items and beyond the last one.
TSkinItem* TSkinFMXListView::ItemAt(float x, float y) const {
    for (const auto& [item, rect] : ItemRects())
        if (rect.Contains(TPointF(x, y))) return item;
    return nullptr;
}

void TSkinFMXListView::Paint() {
    TSkinFMXControl::Paint();
    // Counts the items drawn in this pass, so it starts afresh each time.
    FPainted = 0;
    TCanvas* canvas = TempCanvas();
    if (!canvas) return;
    FPull->Paint(*canvas, TRectF(0, 0, Width(), FPull->Offset()), AbsoluteOpacity());
    TBrush selected(TBrushKind::Solid, kSelectedFill);
    for (const auto& [item, rect] : ItemRects()) {
        // Drawn before the item's content so that it lies beneath it.
        if (item == FSelectedItem) canvas->FillRect(rect, 0, 0, kAllCorners, AbsoluteOpacity(), &selected);
        if (FDesignerPanel) {
            // Bounds are set only when the size differs, which spares the shared panel a new
            // layout for each item of equal size.
            if (FDesignerPanel->Width() != rect.Width() || FDesignerPanel->Height() != rect.Height())
                FDesignerPanel->SetBounds(0, 0, rect.Width(), rect.Height());
            FDesignerPanel->FillFrom(*item);
            FDesignerPanel->PaintTo(canvas, rect);
        } else {
            PaintSkinText(*canvas, rect, item->Caption, *SelfOwnMaterial()->DrawTextParam(),
                          AbsoluteOpacity(), false);
        }
        ++FPainted;
    }
}

namespace {

// The deepest shown child of parent that takes clicks at a point of the
// parent, the last drawn first.
TControl* ClickableChildAt(TControl* parent, const TPointF& at) {
    // Goes backwards because the last child is drawn on top. The point is moved into each child's
    // coordinates before descending, so a nested child wins over its parent. A child with HitTest
    // off is still searched for clickable children, while an invisible one hides its whole
    // subtree.
    const std::vector<TFmxObject*> children = parent->ChildList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = ObjectAs<TControl>(*it);
        if (!child || !child->Visible()) continue;
        const TRectF place(child->Position()->X(), child->Position()->Y(), child->Position()->X() + child->Width(),
                           child->Position()->Y() + child->Height());
        if (!place.Contains(at)) continue;
        const TPointF inside(at.X - place.Left, at.Y - place.Top);
        if (TControl* deeper = ClickableChildAt(child, inside)) return deeper;
        if (child->HitTest()) return child;
    }
    return nullptr;
}

} // namespace

TControl* TSkinFMXListView::DesignerPanelChildAt(float x, float y) {
    if (!FDesignerPanel) return nullptr;
    for (const auto& [item, rect] : ItemRects()) {
        if (!rect.Contains(TPointF(x, y))) continue;
        if (FDesignerPanel->Width() != rect.Width() || FDesignerPanel->Height() != rect.Height())
            FDesignerPanel->SetBounds(0, 0, rect.Width(), rect.Height());
        // The panel still holds the last painted item, and its children's sizes can depend on the
        // texts, so it is filled for this item first. A click at (10, 60) on a row starting at (0,
        // 50) is then looked up at (10, 10).
        FDesignerPanel->FillFrom(*item);
        return ClickableChildAt(FDesignerPanel, TPointF(x - rect.Left, y - rect.Top));
    }
    return nullptr;
}

// The child is looked up before selection and events, since a handler may scroll or change the
// list. It is null when no clickable child was hit, and the second event is raised even so. The
// search afterwards compares pointers only and never reads the item, which may no longer exist.
void TSkinFMXListView::MouseClick(TMouseButton button, TShiftState shift, float x, float y) {
    TSkinFMXControl::MouseClick(button, shift, x, y);
    if (button != mbLeft) return;
    TSkinItem* item = ItemAt(x, y);
    if (!item) return;
    TControl* child = DesignerPanelChildAt(x, y);
    SetSelectedItem(item);
    OnClickItem(this, item);
    // The item may be gone after the first handler.
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i) == item) {
            OnClickItemDesignerPanelChild(this, item, FDesignerPanel, child);
            return;
        }
}

// A delta of 120 scrolls by 40 towards the start, -120 by 40 towards the end; in a horizontal list
// the same offset moves sideways. Nothing happens if the inherited handler took the event.
void TSkinFMXListView::MouseWheel(TShiftState shift, int wheelDelta, bool& handled) {
    TSkinFMXControl::MouseWheel(shift, wheelDelta, handled);
    if (handled) return;
    SetScrollOffset(FScroll - float(wheelDelta) / 120.0f * kWheelStep);
    handled = true;
}

KV_REFLECT_ENUM(TListViewType, "lvtList", "lvtIcon", "lvtWaterfall")
KV_REFLECT_ENUM(TListItemLayoutType, "ilotVertical", "ilotHorizontal")
KV_REFLECT_ENUM(TScrollBarShowType, "sbstNone", "sbstAlwaysShow", "sbstAutoCoverShow", "sbstAutoShow")
KV_REFLECT_EVENT(TSkinItemEvent, "Sender", "AItem")
KV_REFLECT_EVENT(TSkinItemDesignerPanelChildEvent, "Sender", "AItem", "AItemDesignerPanel", "AChild")

KV_REFLECT(TSkinItem) {
    c.Published("Caption", &TSkinItem::GetCaption, &TSkinItem::SetCaption);
    c.Published("Detail", &TSkinItem::GetDetail, &TSkinItem::SetDetail);
    c.Published("DataJsonStr", &TSkinItem::GetDataJsonStr, &TSkinItem::SetDataJsonStr);
    // Reading Pic or Icon through reflection creates the picture too, as the getters do.
    c.Published("Pic", &TSkinItem::Pic);
    c.Published("Icon", &TSkinItem::Icon);
    c.Field("Visible", &TSkinItem::Visible, mvPublished);
}

KV_REFLECT(TSkinItems) {
    c.Property("Count", &TSkinItems::Count);
    c.Method("Items", &TSkinItems::Items, {"Index"});
    c.Method("Add", &TSkinItems::Add);
    c.Method("Delete", &TSkinItems::Delete, {"Index"});
    c.Method("Clear", &TSkinItems::Clear);
    c.Method("BeginUpdate", &TSkinItems::BeginUpdate);
    c.Method("EndUpdate", &TSkinItems::EndUpdate);
}

KV_REFLECT(TSkinItemDesignerPanel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TSkinFMXListView) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // No setter: the collection is edited in place, never exchanged.
    c.Published("Items", &TSkinFMXListView::Items);
    c.Published("SelectedItem", &TSkinFMXListView::SelectedItem, &TSkinFMXListView::SetSelectedItem);
    c.Published("ViewType", &TSkinFMXListView::ViewType, &TSkinFMXListView::SetViewType);
    c.Published("ColCount", &TSkinFMXListView::ColCount, &TSkinFMXListView::SetColCount);
    c.Published("ItemSpace", &TSkinFMXListView::ItemSpace, &TSkinFMXListView::SetItemSpace);
    c.Published("ItemWidth", &TSkinFMXListView::ItemWidth, &TSkinFMXListView::SetItemWidth);
    c.Published("ItemHeight", &TSkinFMXListView::ItemHeight, &TSkinFMXListView::SetItemHeight);
    c.Event("OnClickItem", &TSkinFMXListView::OnClickItem);
    c.Event("OnClickItemDesignerPanelChild", &TSkinFMXListView::OnClickItemDesignerPanelChild);
}

} // namespace kv
