#pragma once
// TGridPanelLayout: children in the cells of a grid whose columns and rows
// are sized absolutely, by percent of what is left, or to their content.
// Each child has its cell (and span) in the control collection.

#include "platform/rtl/collection.h"
#include "platform/ui/control.h"

namespace kv {

enum class TGridSizeStyle : std::uint8_t { Absolute, Percent, Auto };
const TTypeInfo* KvTypeInfo(const TGridSizeStyle*);

class TGridPanelLayout;

class TCellItem : public TCollectionItem {
    KV_OBJECT(TCellItem, TCollectionItem)
public:
    explicit TCellItem(TCollection* collection) : TCollectionItem(collection) {}
    TGridSizeStyle SizeStyle() const { return FSizeStyle; }
    void SetSizeStyle(TGridSizeStyle value);
    float Value() const { return FValue; }
    void SetValue(float value);

private:
    TGridSizeStyle FSizeStyle = TGridSizeStyle::Percent;
    float FValue = 50;
};

class TGridControlItem : public TCollectionItem {
    KV_OBJECT(TGridControlItem, TCollectionItem)
public:
    explicit TGridControlItem(TCollection* collection) : TCollectionItem(collection) {}
    TControl* Control() const { return FControl; }
    void SetControl(TControl* value);
    int Column() const { return FColumn; }
    void SetColumn(int value);
    int Row() const { return FRow; }
    void SetRow(int value);
    int ColumnSpan() const { return FColumnSpan; }
    void SetColumnSpan(int value);
    int RowSpan() const { return FRowSpan; }
    void SetRowSpan(int value);

private:
    TControl* FControl = nullptr;
    int FColumn = -1;
    int FRow = -1;
    int FColumnSpan = 1;
    int FRowSpan = 1;
};

// Collections that tell the layout of changes.
class TGridCollection : public TOwnedCollection {
    KV_OBJECT(TGridCollection, TOwnedCollection)
public:
    TGridCollection(TGridPanelLayout* owner, TClass itemClass);

protected:
    void Update(TCollectionItem* item) override;

private:
    TGridPanelLayout* FLayout;
};

class TGridPanelLayout : public TControl {
    KV_OBJECT(TGridPanelLayout, TControl)
public:
    explicit TGridPanelLayout(TComponent* owner);
    ~TGridPanelLayout() override;

    TGridCollection* ColumnCollection() const { return FColumns.get(); }
    TGridCollection* RowCollection() const { return FRows.get(); }
    TGridCollection* ControlCollection() const { return FControls.get(); }
    // Places control (made a child) into the cell; -1: the next free cell.
    void AddControl(TControl* control, int column = -1, int row = -1);
    // The control in the cell, or none.
    TControl* ControlAt(int column, int row) const;
    // Takes every control out of the grid (and frees them).
    void ClearControls();
    // The cell rectangles as the last layout made them.
    TRectF CellRect(int column, int row) const;

protected:
    void DoRealign() override;
    void ChildrenChanged() override;

private:
    TGridControlItem* ItemOf(const TControl* control) const;
    std::vector<float> Sizes(TGridCollection* cells, float total, bool columns) const;
    std::unique_ptr<TGridCollection> FColumns;
    std::unique_ptr<TGridCollection> FRows;
    std::unique_ptr<TGridCollection> FControls;
    std::vector<float> FColumnEdges;
    std::vector<float> FRowEdges;
};

} // namespace kv
