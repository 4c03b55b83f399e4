#pragma once
// TTreeView: a tree of text items, each linked to an object of the caller
// (Data). It paints its expanded items as indented rows; a click on a row
// selects its item (OnChange) and raises OnClick. With AllowDrag, pressing
// on an item and releasing over another (or over no item) asks
// OnDragChange; the tree itself moves nothing, whatever the answer: its
// owner rebuilds it. The caller fills it inside BeginUpdate/EndUpdate, so
// that it repaints once. Rows that do not fit scroll under the mouse wheel;
// the scroll place survives a rebuild, so that a tree refilled after each
// change stays where the user was. A row's text too long for it ends in an
// ellipsis, and the row's whole text is the tree's hint under the pointer.

#include "platform/ui/control.h"

#include <memory>
#include <set>
#include <vector>

namespace kv {

class TTreeView;

class TTreeViewItem {
public:
    TTreeViewItem(TTreeView* tree, TTreeViewItem* parent) : FTree(tree), FParent(parent) {}

    const QString& Text() const { return FText; }
    void SetText(const QString& value) { FText = value; }
    TObject* Data() const { return FData; }
    void SetData(TObject* value) { FData = value; }
    bool IsExpanded() const { return FExpanded; }
    void SetIsExpanded(bool value) { FExpanded = value; }
    bool IsSelected() const;
    void SetIsSelected(bool value);
    TTreeViewItem* ParentItem() const { return FParent; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TTreeViewItem* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
    TTreeViewItem* Add(const QString& text, TObject* data);

private:
    TTreeView* FTree;
    TTreeViewItem* FParent;
    QString FText;
    TObject* FData = nullptr;
    bool FExpanded = false;
    std::vector<std::unique_ptr<TTreeViewItem>> FItems;
};

using TOnDragChange = Event<void(TTreeViewItem* SourceItem, TTreeViewItem* DestItem, bool& Allow)>;

class TTreeView : public TControl {
    KV_OBJECT(TTreeView, TControl)
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    void Clear();
    // A top-level item.
    TTreeViewItem* Add(const QString& text, TObject* data);
    int Count() const { return static_cast<int>(FItems.size()); }
    TTreeViewItem* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
    // All items depth first, and the one at that place (none past the end).
    int GlobalCount() const;
    TTreeViewItem* ItemByGlobalIndex(int index) const;
    TTreeViewItem* Selected() const { return FSelected; }
    void SetSelected(TTreeViewItem* item);
    void ExpandAll();
    float ItemHeight() const { return FItemHeight; }
    // The item on the row at a local point, or none.
    TTreeViewItem* ItemAt(float y) const;
    // How far the rows are scrolled up, within what they overflow.
    float ScrollPos() const;
    void SetScrollPos(float value);

    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool value) { FAllowDrag = value; }

    TNotifyEvent OnChange;
    TOnDragChange OnDragChange;

    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseMove(TShiftState shift, float x, float y) override;
    void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseWheel(TShiftState shift, int wheelDelta, bool& handled) override;

protected:
    void Paint() override;

private:
    std::vector<TTreeViewItem*> VisibleRows() const;
    std::vector<std::unique_ptr<TTreeViewItem>> FItems;
    TTreeViewItem* FSelected = nullptr;
    TTreeViewItem* FDragItem = nullptr;
    float FItemHeight = 19;
    float FScrollPos = 0;
    std::set<const TTreeViewItem*> FCutRows; // painted with an ellipsis
    bool FAllowDrag = false;
};

} // namespace kv
