/*
 * Lays out child controls in a grid of columns and rows. The column and row collections hold the
 * size rules, and the control collection ties each child to a cell and a span. A change to an item
 * reaches TGridCollection::Update, which asks the layout to realign. DoRealign then turns the
 * rules into sizes, the sums of these into the edge lists FColumnEdges and FRowEdges, and those
 * into bounds for the visible children. CellRect reads the edge lists, so it answers for the last
 * layout, while ControlAt looks at the items and needs no layout.
 */
#include "platform/ui/grid_panel_layout.h"

#include "platform/rtl/reflection_builder.h"

#include <algorithm>

namespace kv {

// The names stand in the order of the enumerators and must be kept in that order.
KV_REFLECT_ENUM(TGridSizeStyle, "Absolute", "Percent", "Auto")

void TCellItem::SetSizeStyle(TGridSizeStyle value) {
    FSizeStyle = value;
    // Changed(false) reports this one item to its collection, and not a change of the whole list.
    // The setters do not compare with the old value, so setting the same value again also asks for
    // a layout.
    Changed(false);
}

void TCellItem::SetValue(float value) {
    FValue = value;
    Changed(false);
}

void TGridControlItem::SetControl(TControl* value) {
    FControl = value;
    Changed(false);
}
void TGridControlItem::SetColumn(int value) {
    FColumn = value;
    Changed(false);
}
void TGridControlItem::SetRow(int value) {
    FRow = value;
    Changed(false);
}
void TGridControlItem::SetColumnSpan(int value) {
    // A span is at least 1: with 0 the item would cover no cell in ControlAt, and its last cell in
    // DoRealign would lie before its first.
    FColumnSpan = std::max(1, value);
    Changed(false);
}
void TGridControlItem::SetRowSpan(int value) {
    FRowSpan = std::max(1, value);
    Changed(false);
}

TGridCollection::TGridCollection(TGridPanelLayout* owner, TClass itemClass)
    : TOwnedCollection(owner, itemClass), FLayout(owner) {}

// Which item changed does not matter. One size can move all the others through the percent share,
// so the whole grid is laid out again.
void TGridCollection::Update(TCollectionItem*) {
    if (FLayout) FLayout->Realign();
}

// All three collections are made before the first Add, because an added item can lead to a
// realign, and DoRealign reads all of them.
TGridPanelLayout::TGridPanelLayout(TComponent* owner)
    : TControl(owner), FColumns(std::make_unique<TGridCollection>(this, TCellItem::StaticClass())),
      FRows(std::make_unique<TGridCollection>(this, TCellItem::StaticClass())),
      FControls(std::make_unique<TGridCollection>(this, TGridControlItem::StaticClass())) {
    SetHitTest(false);
    // Two columns and two rows of half each, as the platform starts.
    for (TGridCollection* c : {FColumns.get(), FRows.get()}) {
        c->Add();
        c->Add();
    }
}

// The children must go while this body runs. Their leaving can call ChildrenChanged, which walks
// FControls, and by the time the base destructor runs the collections are gone.
TGridPanelLayout::~TGridPanelLayout() {
    // The control items point at children that leave first.
    DeleteChildren();
}

TGridControlItem* TGridPanelLayout::ItemOf(const TControl* control) const {
    for (int i = 0; i < FControls->Count(); ++i)
        if (auto* item = FControls->ItemAs<TGridControlItem>(i); item && item->Control() == control)
            return item;
    return nullptr;
}

// A control that already has an item keeps it and is moved, with its spans unchanged, so that a
// control does not get two cells. One negative coordinate is enough to start the search for a free
// cell, and the other is then ignored.
void TGridPanelLayout::AddControl(TControl* control, int column, int row) {
    if (!control) return;
    if (column < 0 || row < 0) {
        // The next free cell, row by row.
        const int columns = std::max(1, FColumns->Count());
        // With 2 columns the search visits (0,0), (1,0), (0,1), (1,1) as column and row. It ends
        // because the items cover only a limited number of cells. The minimum of one column above
        // keeps the division from being by zero.
        for (int index = 0;; ++index) {
            column = index % columns;
            row = index / columns;
            if (!ControlAt(column, row)) break;
        }
    }
    TGridControlItem* item = ItemOf(control);
    if (!item) item = static_cast<TGridControlItem*>(FControls->Add());
    // Groups the three setters, so that no layout runs with the new control still at its old cell.
    FControls->BeginUpdate();
    item->SetControl(control);
    item->SetColumn(column);
    item->SetRow(row);
    FControls->EndUpdate();
    // Until this call the item may name a control of another parent, which ChildrenChanged would
    // remove. Nothing that changes the children may come between the two.
    if (control->Parent() != this) control->SetParent(this);
    Realign();
}

// A span covers its cells from the start up to, but not including, start plus span: column 1 with
// span 2 covers 1 and 2, not 3. Where items overlap, the first in the collection wins.
TControl* TGridPanelLayout::ControlAt(int column, int row) const {
    for (int i = 0; i < FControls->Count(); ++i) {
        auto* item = FControls->ItemAs<TGridControlItem>(i);
        if (item && item->Control() && column >= item->Column() &&
            column < item->Column() + item->ColumnSpan() && row >= item->Row() &&
            row < item->Row() + item->RowSpan())
            return item->Control();
    }
    return nullptr;
}

void TGridPanelLayout::ClearControls() {
    BeginUpdate();
    std::vector<TControl*> controls;
    for (int i = 0; i < FControls->Count(); ++i)
        if (auto* item = FControls->ItemAs<TGridControlItem>(i); item && item->Control())
            controls.push_back(item->Control());
    // The pointers were collected first because Clear destroys the items. Clearing before the
    // controls are freed means that no item is left pointing at a freed control.
    FControls->Clear();
    for (TControl* c : controls)
        if (IsLiveObject(c)) TObject::Free(c);
    EndUpdate();
}

void TGridPanelLayout::ChildrenChanged() {
    // A child that left takes its cell along.
    for (int i = FControls->Count() - 1; i >= 0; --i) {
        auto* item = FControls->ItemAs<TGridControlItem>(i);
        if (item && item->Control() && item->Control()->Parent() != this) FControls->Delete(i);
    }
    TControl::ChildrenChanged();
}

// Absolute and Auto sizes are taken first, and Percent cells share what is left in proportion to
// their sum, which need not be 100. With a total of 300, an Absolute 100, an Auto that comes to 50
// and two Percent cells of 50, the rest is 150 and each gets 75.
std::vector<float> TGridPanelLayout::Sizes(TGridCollection* cells, float total, bool columns) const {
    const int n = cells->Count();
    std::vector<float> sizes(static_cast<std::size_t>(n), 0);
    float fixed = 0, percent = 0;
    for (int i = 0; i < n; ++i) {
        auto* cell = cells->ItemAs<TCellItem>(i);
        if (cell->SizeStyle() == TGridSizeStyle::Absolute) {
            sizes[std::size_t(i)] = cell->Value();
        } else if (cell->SizeStyle() == TGridSizeStyle::Auto) {
            float largest = 0;
            for (int k = 0; k < FControls->Count(); ++k) {
                auto* item = FControls->ItemAs<TGridControlItem>(k);
                // A child counts only for the cell it starts in.
                if (!item || !item->Control() || (columns ? item->Column() : item->Row()) != i) continue;
                const TRectF& m = item->Control()->Margins()->Rect();
                largest = std::max(largest, columns ? item->Control()->Width() + m.Left + m.Right
                                                    : item->Control()->Height() + m.Top + m.Bottom);
            }
            sizes[std::size_t(i)] = largest;
        } else {
            percent += cell->Value();
            continue;
        }
        fixed += sizes[std::size_t(i)];
    }
    // If the fixed sizes already exceed the total, the Percent cells get 0 and not a negative
    // size.
    const float rest = std::max(0.0f, total - fixed);
    for (int i = 0; i < n; ++i) {
        auto* cell = cells->ItemAs<TCellItem>(i);
        if (cell->SizeStyle() == TGridSizeStyle::Percent)
            sizes[std::size_t(i)] = percent > 0 ? rest * cell->Value() / percent : 0;
    }
    return sizes;
}

void TGridPanelLayout::DoRealign() {
    const TRectF area = Padding()->PaddingRect(LocalRect());
    // Turns n sizes into n + 1 edges: sizes 100, 50, 75 from 0 give 0, 100, 150, 225. Cell i lies
    // between edges i and i + 1.
    auto edges = [](const std::vector<float>& sizes, float start) {
        std::vector<float> e{start};
        for (float s : sizes) e.push_back(e.back() + s);
        return e;
    };
    FColumnEdges = edges(Sizes(FColumns.get(), area.Width(), true), area.Left);
    FRowEdges = edges(Sizes(FRows.get(), area.Height(), false), area.Top);
    for (int i = 0; i < FControls->Count(); ++i) {
        auto* item = FControls->ItemAs<TGridControlItem>(i);
        if (!item || !item->Control() || !item->Control()->Visible()) continue;
        const TRectF cell = CellRect(item->Column(), item->Row());
        const TRectF last =
            CellRect(item->Column() + item->ColumnSpan() - 1, item->Row() + item->RowSpan() - 1);
        const TRectF& m = item->Control()->Margins()->Rect();
        // The bounds run from the first cell to the last one of the span, less the margins.
        // Margins of 15 on both sides of a cell 20 wide would leave -10, which becomes 0.
        item->Control()->SetBoundsFromAlign(cell.Left + m.Left, cell.Top + m.Top,
                                            std::max(0.0f, last.Right - cell.Left - m.Left - m.Right),
                                            std::max(0.0f, last.Bottom - cell.Top - m.Top - m.Bottom));
    }
}

// Gives an empty rectangle for a cell outside the grid, and for every cell before the first
// layout, when the edge lists are still empty.
TRectF TGridPanelLayout::CellRect(int column, int row) const {
    if (column < 0 || row < 0 || column + 1 >= int(FColumnEdges.size()) || row + 1 >= int(FRowEdges.size()))
        return {};
    return {FColumnEdges[std::size_t(column)], FRowEdges[std::size_t(row)],
            FColumnEdges[std::size_t(column) + 1], FRowEdges[std::size_t(row) + 1]};
}

KV_REFLECT(TCellItem) {
    c.Published("SizeStyle", &TCellItem::SizeStyle, &TCellItem::SetSizeStyle)
        .Default(TGridSizeStyle::Percent);
    c.Published("Value", &TCellItem::Value, &TCellItem::SetValue).Default(50.0);
}

KV_REFLECT(TGridControlItem) {
    c.Published("Column", &TGridControlItem::Column, &TGridControlItem::SetColumn);
    c.Published("ColumnSpan", &TGridControlItem::ColumnSpan, &TGridControlItem::SetColumnSpan).Default(1);
    c.Published("Control", &TGridControlItem::Control, &TGridControlItem::SetControl);
    c.Published("Row", &TGridControlItem::Row, &TGridControlItem::SetRow);
    c.Published("RowSpan", &TGridControlItem::RowSpan, &TGridControlItem::SetRowSpan).Default(1);
}

KV_REFLECT(TGridPanelLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Published again for its default: the constructor turns hit testing off here.
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(false);
    // The collections have no setter; their items are changed in place.
    c.Published("ColumnCollection", &TGridPanelLayout::ColumnCollection);
    c.Published("ControlCollection", &TGridPanelLayout::ControlCollection);
    c.Published("RowCollection", &TGridPanelLayout::RowCollection);
    c.Method("AddControl", &TGridPanelLayout::AddControl, {"AControl", "AColumn", "ARow"});
    c.Method("ControlAt", &TGridPanelLayout::ControlAt, {"AColumn", "ARow"});
    c.Method("ClearControls", &TGridPanelLayout::ClearControls);
}

} // namespace kv
