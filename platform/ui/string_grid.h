#pragma once
// Grids on a real Qt table view hosted in the scene. The columns are
// TColumn controls (TStringColumn for texts) held by the grid's column
// holder, so a column's parent's parent is the grid; their Header, Width,
// Visible and ReadOnly shape the table. Cells[ACol, ARow] holds the texts;
// RowCount says how many rows show.
//
// Every cell is drawn by the grid: the row's selection background, then,
// with DefaultDrawing, the column's DefaultDrawCell (the value as text),
// then OnDrawColumnCell with a canvas on the cell, which may paint over it
// and call DefaultDrawCell again on top. A click on a cell raises
// OnCellClick (Column, Row), a double click OnCellDblClick; a cell edited by the user raises
// OnEditingDone (ACol, ARow).

#include "platform/rtl/variant.h"
#include "platform/ui/styled_control.h"
#include "platform/ui/widget_host.h"

#include <QHash>
#include <memory>

class QTableView;

namespace kv {

class TCustomGrid;
class TGridModel;

enum class TGridDrawState : std::uint8_t { Selected, Focused, RowSelected };
using TGridDrawStates = TSet<TGridDrawState, 1>;
const TTypeInfo* KvTypeInfo(const TGridDrawState*);
const TTypeInfo* KvTypeInfo(const TGridDrawStates*);

class TColumn : public TStyledControl {
    KV_OBJECT(TColumn, TStyledControl)
public:
    explicit TColumn(TComponent* owner);

    // The grid the column belongs to, or none.
    TCustomGrid* Grid() const;
    const QString& Header() const { return FHeader; }
    void SetHeader(const QString& value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Its place among the grid's columns; -1 outside a grid.
    int Index() const;
    // Draws the value as the grid does by default.
    void DefaultDrawCell(TCanvas* canvas, const TRectF& bounds, int row, const Variant& value,
                         TGridDrawStates state);

protected:
    void VisibleChanged() override;
    void BoundsChanged() override;

private:
    QString FHeader;
    bool FReadOnly = false;
};

class TStringColumn : public TColumn {
    KV_OBJECT(TStringColumn, TColumn)
public:
    explicit TStringColumn(TComponent* owner) : TColumn(owner) {}
};

// Holds the grid's columns; it shows nothing itself.
class TGridColumns : public TControl {
    KV_OBJECT(TGridColumns, TControl)
public:
    explicit TGridColumns(TComponent* owner);

protected:
    void ChildrenChanged() override;
};

using TCellClick = Event<void(TColumn* Column, int Row)>;
using TOnEditingDone = Event<void(TObject* Sender, int ACol, int ARow)>;
using TDrawColumnCellEvent =
    Event<void(TObject* Sender, TCanvas* Canvas, TColumn* Column, const TRectF& Bounds, int Row,
               const Variant& Value, TGridDrawStates State)>;
const TTypeInfo* KvTypeInfo(const TCellClick*);
const TTypeInfo* KvTypeInfo(const TOnEditingDone*);
const TTypeInfo* KvTypeInfo(const TDrawColumnCellEvent*);

class TCustomGrid : public TStyledControl {
    KV_OBJECT(TCustomGrid, TStyledControl)
public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    int ColumnCount() const;
    TColumn* Columns(int index) const;
    TColumn* ColumnByIndex(int index) const { return Columns(index); }
    void ClearColumns();
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    // Virtual: a grid may keep its texts elsewhere (a copy of a dataset).
    virtual QString Cells(int aCol, int aRow) const;
    void SetCells(int aCol, int aRow, const QString& value);
    // The selected row and column (-1: none).
    int Row() const { return FRow; }
    void SetRow(int value);
    int Col() const { return FCol; }
    void SetCol(int value);
    int Selected() const { return FRow; }
    void SetSelected(int value) { SetRow(value); }
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    float RowHeight() const { return FRowHeight; }
    void SetRowHeight(float value);

    TCellClick OnCellClick;
    TCellClick OnCellDblClick;
    TNotifyEvent OnSelChanged;
    TOnEditingDone OnEditingDone;
    TDrawColumnCellEvent OnDrawColumnCell;

    TWidgetHost* WidgetHost() const override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    // Draws one cell as described above (the view's delegate calls it).
    void DrawCell(TCanvas* canvas, int aCol, int aRow, const TRectF& bounds, TGridDrawStates state);

protected:
    void DoAddObject(TFmxObject* object) override;
    // Whether a click selects the whole row or the one cell.
    void SetRowSelection(bool rows);

private:
    friend class TColumn;
    friend class TGridColumns;
    friend class TGridModel;
    void ColumnsChanged();
    void CellClicked(int aCol, int aRow);
    void Edited(int aCol, int aRow, const QString& text);
    std::vector<TColumn*> ColumnList() const;
    QTableView* View() const;

    TGridColumns* FColumns = nullptr;
    std::unique_ptr<TWidgetHost> FHost;
    TGridModel* FModel = nullptr;
    QHash<quint64, QString> FCells;
    int FRowCount = 0;
    int FRow = -1;
    int FCol = -1;
    float FRowHeight = 21;
    bool FDefaultDrawing = true;
    bool FReadOnly = false;
    bool FSelecting = false;
};

class TGrid : public TCustomGrid {
    KV_OBJECT(TGrid, TCustomGrid)
public:
    explicit TGrid(TComponent* owner) : TCustomGrid(owner) {}
};

class TStringGrid : public TCustomGrid {
    KV_OBJECT(TStringGrid, TCustomGrid)
public:
    explicit TStringGrid(TComponent* owner) : TCustomGrid(owner) {}
};

} // namespace kv
