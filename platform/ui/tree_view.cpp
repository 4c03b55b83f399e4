/*
 * Keeps a tree of owned items and shows the expanded part as rows of equal height. VisibleRows
 * flattens the tree depth first, and hit testing, scrolling and painting all work from that list,
 * so a row's index times FItemHeight is its place before scrolling. Paint also records which texts
 * it had to shorten, and MouseMove reads that record to choose the hint. Selection, drag source
 * and shortened rows are plain pointers into the owned items, so they must be dropped before the
 * items are.
 */
#include "platform/ui/tree_view.h"

#include "platform/ui/canvas.h"
#include "platform/ui/form.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <utility>

namespace kv {

bool TTreeViewItem::IsSelected() const { return FTree->Selected() == this; }

// Clearing the flag on an item that is not selected leaves the tree's selection alone.
void TTreeViewItem::SetIsSelected(bool value) {
    if (value)
        FTree->SetSelected(this);
    else if (IsSelected())
        FTree->SetSelected(nullptr);
}

TTreeViewItem* TTreeViewItem::Add(const QString& text, TObject* data) {
    FItems.push_back(std::make_unique<TTreeViewItem>(FTree, this));
    TTreeViewItem* item = FItems.back().get();
    item->SetText(text);
    item->SetData(data);
    FTree->Repaint();
    return item;
}

TTreeView::TTreeView(TComponent* owner) : TControl(owner) {
    SetDefaultSize({120, 100});
    SetCanFocus(true);
    SetClipChildren(true);
}

TTreeView::~TTreeView() = default;

// The pointers into the items go first, then the items that they point to. The selection is reset
// directly, so OnChange is not raised. FScrollPos stays as it was for the next filling.
void TTreeView::Clear() {
    FSelected = nullptr;
    FCutRows.clear();
    FDragItem = nullptr;
    FItems.clear();
    Repaint();
}

TTreeViewItem* TTreeView::Add(const QString& text, TObject* data) {
    FItems.push_back(std::make_unique<TTreeViewItem>(this, nullptr));
    TTreeViewItem* item = FItems.back().get();
    item->SetText(text);
    item->SetData(data);
    Repaint();
    return item;
}

namespace {
// Visits a parent before its children. With onlyExpanded a collapsed item is still visited, but
// nothing beneath it is.
void VisitTreeItems(TTreeViewItem* item, bool onlyExpanded, const std::function<void(TTreeViewItem*)>& visit) {
    visit(item);
    if (onlyExpanded && !item->IsExpanded()) return;
    for (int i = 0; i < item->Count(); ++i) VisitTreeItems(item->Items(i), onlyExpanded, visit);
}
} // namespace

int TTreeView::GlobalCount() const {
    int count = 0;
    for (const auto& item : FItems) VisitTreeItems(item.get(), false, [&](TTreeViewItem*) { ++count; });
    return count;
}

// The walk goes on to the end after a match, as the visitor cannot stop it. A negative index or
// one past the end matches nothing and gives null.
TTreeViewItem* TTreeView::ItemByGlobalIndex(int index) const {
    TTreeViewItem* found = nullptr;
    int at = 0;
    for (const auto& item : FItems)
        VisitTreeItems(item.get(), false, [&](TTreeViewItem* i) {
            if (at++ == index) found = i;
        });
    return found;
}

// OnChange comes last, when Selected already returns the new item, and it also comes when the
// selection is cleared with null.
void TTreeView::SetSelected(TTreeViewItem* item) {
    if (FSelected == item) return;
    FSelected = item;
    Repaint();
    OnChange(this);
}

void TTreeView::ExpandAll() {
    for (const auto& item : FItems) VisitTreeItems(item.get(), false, [](TTreeViewItem* i) { i->SetIsExpanded(true); });
    Repaint();
}

std::vector<TTreeViewItem*> TTreeView::VisibleRows() const {
    std::vector<TTreeViewItem*> rows;
    for (const auto& item : FItems) VisitTreeItems(item.get(), true, [&](TTreeViewItem* i) { rows.push_back(i); });
    return rows;
}

TTreeViewItem* TTreeView::ItemAt(float y) const {
    if (y < 0) return nullptr;
    const std::vector<TTreeViewItem*> rows = VisibleRows();
    // With rows of 19 scrolled by 19, a y of 30 gives 49 / 19, cut to 2: the third visible row.
    const auto row = static_cast<std::size_t>((y + ScrollPos()) / FItemHeight);
    return row < rows.size() ? rows[row] : nullptr;
}

// Clamps on reading, because expanding, refilling or resizing changes the limit without touching
// FScrollPos. Ten rows of 19 in a height of 100 overflow by 90, so a stored 120 reads as 90; with
// three rows it reads as 0.
float TTreeView::ScrollPos() const {
    const float overflow = float(VisibleRows().size()) * FItemHeight - Height();
    return std::clamp(FScrollPos, 0.0f, std::max(0.0f, overflow));
}

void TTreeView::SetScrollPos(float value) {
    FScrollPos = value;
    // ScrollPos reads the value just stored, so this keeps the clamped one.
    FScrollPos = ScrollPos();
    Repaint();
}

// A handler that sets handled keeps the tree from scrolling. A positive delta moves towards the
// first row: 120 takes 3 * 19 = 57 off the position.
void TTreeView::MouseWheel(TShiftState shift, int wheelDelta, bool& handled) {
    TControl::MouseWheel(shift, wheelDelta, handled);
    if (handled) return;
    // One notch of the wheel moves three rows.
    SetScrollPos(ScrollPos() - float(wheelDelta) / 120.0f * 3 * FItemHeight);
    handled = true;
}

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    TTreeViewItem* item = ItemAt(y);
    if (item) SetSelected(item);
    FDragItem = FAllowDrag ? item : nullptr;
    // The release ends the drag over whatever item it is.
    if (FDragItem)
        if (TCommonCustomForm* form = Form()) form->SetCaptured(this);
}

void TTreeView::MouseMove(TShiftState shift, float x, float y) {
    TControl::MouseMove(shift, x, y);
    TTreeViewItem* item = ItemAt(y);
    // FCutRows holds what the last Paint shortened; over any other row, or none, the hint is
    // emptied.
    SetHint(item && FCutRows.count(item) ? item->Text() : QString());
}

void TTreeView::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    TControl::MouseUp(button, shift, x, y);
    // The drag source is taken and cleared at once, so every release ends the drag, whichever
    // button it was.
    TTreeViewItem* source = std::exchange(FDragItem, nullptr);
    if (button != mbLeft || !source) return;
    // ItemAt looks only at y, so the rectangle test is what rejects a release beside the tree.
    // Such a release, like one below the last row, gives a null target.
    TTreeViewItem* target = LocalRect().Contains(TPointF(x, y)) ? ItemAt(y) : nullptr;
    if (target == source) return;
    bool allow = true;
    OnDragChange(source, target, allow);
}

void TTreeView::Paint() {
    TCanvas* canvas = TempCanvas();
    FCutRows.clear();
    const std::vector<TTreeViewItem*> rows = VisibleRows();
    const float scroll = ScrollPos();
    // A row half scrolled out is cut at the tree's edge.
    canvas->Painter()->save();
    canvas->IntersectClipRect(LocalRect());
    float top = -scroll;
    for (TTreeViewItem* item : rows) {
        // Rows wholly outside are skipped but still advance top, which keeps the later ones in
        // place.
        if (top + FItemHeight <= 0 || top >= Height()) {
            top += FItemHeight;
            continue;
        }
        int depth = 0;
        for (TTreeViewItem* p = item->ParentItem(); p; p = p->ParentItem()) ++depth;
        const TRectF row(0, top, Width(), top + FItemHeight);
        if (item == FSelected) canvas->FillRect(row, 0, 0, {}, 0.3f);
        // A text longer than its row ends in an ellipsis, clear of the bar;
        // the row's hint gives it whole.
        const TRectF place(4 + depth * 16.f, top, Width() - 6, top + FItemHeight);
        // Measuring with the font as made for this paint device keeps the shortened width in step
        // with what is drawn.
        const QFontMetricsF metrics(canvas->Font()->ToQFont(canvas->Painter()->device()));
        const QString shown = metrics.elidedText(item->Text(), Qt::ElideRight, std::max(0.0f, place.Width()));
        if (shown != item->Text()) FCutRows.insert(item);
        canvas->FillText(place, shown, false, AbsoluteOpacity(), {}, TTextAlign::Leading);
        top += FItemHeight;
    }
    // A thin bar tells that more rows lie above or below.
    const float total = float(rows.size()) * FItemHeight;
    // The half unit of slack also keeps the divisor below above zero. For a total of 190 in a
    // height of 100, the bar is 100 * 100 / 190 = 52.6 long; at the full scroll of 90 it starts at
    // 47.4 and so ends at the bottom edge.
    if (total > Height() + 0.5f) {
        const float length = std::max(16.0f, Height() * Height() / total);
        const float at = (Height() - length) * scroll / (total - Height());
        canvas->FillRect(TRectF(Width() - 5, at, Width() - 1, at + length), 2, 2, kAllCorners, 0.35f * AbsoluteOpacity());
    }
    canvas->Painter()->restore();
}

} // namespace kv
