#include "platform/ui/tree_view.h"

#include "platform/ui/canvas.h"
#include "platform/ui/form.h"

#include <utility>

#include <functional>

namespace kv {

bool TTreeViewItem::IsSelected() const { return FTree->Selected() == this; }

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

void TTreeView::Clear() {
    FSelected = nullptr;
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

TTreeViewItem* TTreeView::ItemByGlobalIndex(int index) const {
    TTreeViewItem* found = nullptr;
    int at = 0;
    for (const auto& item : FItems)
        VisitTreeItems(item.get(), false, [&](TTreeViewItem* i) {
            if (at++ == index) found = i;
        });
    return found;
}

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
    const auto row = static_cast<std::size_t>(y / FItemHeight);
    return row < rows.size() ? rows[row] : nullptr;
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

void TTreeView::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    TControl::MouseUp(button, shift, x, y);
    TTreeViewItem* source = std::exchange(FDragItem, nullptr);
    if (button != mbLeft || !source) return;
    TTreeViewItem* target = LocalRect().Contains(TPointF(x, y)) ? ItemAt(y) : nullptr;
    if (target == source) return;
    bool allow = true;
    OnDragChange(source, target, allow);
}

void TTreeView::Paint() {
    TCanvas* canvas = TempCanvas();
    float top = 0;
    for (TTreeViewItem* item : VisibleRows()) {
        int depth = 0;
        for (TTreeViewItem* p = item->ParentItem(); p; p = p->ParentItem()) ++depth;
        const TRectF row(0, top, Width(), top + FItemHeight);
        if (item == FSelected) canvas->FillRect(row, 0, 0, {}, 0.3f);
        canvas->FillText(TRectF(4 + depth * 16.f, top, Width(), top + FItemHeight), item->Text(), false,
                         AbsoluteOpacity(), {}, TTextAlign::Leading);
        top += FItemHeight;
    }
}

} // namespace kv
