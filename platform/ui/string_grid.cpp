/*
 * Shows a grid of text cells through a hosted Qt table view while the grid keeps the data itself.
 * The model reads counts, headers and texts from the grid on demand, and the delegate sends each
 * cell's painting back to DrawCell. Edits and clicks in the view return through Edited,
 * CellClicked and the selection handler, which update the grid before raising its events. Columns
 * are child controls of a hidden holder, and a change to one of them resets the model through
 * ColumnsChanged. FSelecting marks selection changes made by the grid's own code, so that they
 * aren't taken for the user's.
 */
#include "platform/ui/string_grid.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_guard.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kv {

namespace {
quint64 CellKey(int aCol, int aRow) {
    // The column fills the upper 32 bits and the row the lower: column 2, row 5 gives 8589934597.
    // Casting the row through quint32 stops a negative value from spreading into the column's
    // half.
    return (quint64(quint32(aCol)) << 32) | quint32(aRow);
}
} // namespace

// The table as the view sees it: the grid's rows, its columns (hidden ones
// included, the view hides them) and its cells.
class TGridModel final : public QAbstractTableModel {
public:
    explicit TGridModel(TCustomGrid* grid) : FGrid(grid) {}
    // A table has no nested rows, so a valid parent, meaning a cell, has none.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FGrid->FRowCount; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : FGrid->ColumnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // The edit role returns the same text, so an editor opens with what the cell shows.
        if (role == Qt::DisplayRole || role == Qt::EditRole) return FGrid->Cells(index.column(), index.row());
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return false;
        // The place and text are copied out first, since an OnEditingDone handler may reset the
        // model and make the index stale.
        const int col = index.column(), row = index.row();
        const QString text = value.toString();
        GuardUi(FGrid, [&] { FGrid->Edited(col, row, text); });
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        TColumn* column = FGrid->Columns(index.column());
        // A cell can be edited only if neither the grid nor its column is read-only. The view asks
        // for the flags when it needs them, so the ReadOnly setters only store their value.
        if (!FGrid->ReadOnly() && column && !column->ReadOnly()) flags |= Qt::ItemIsEditable;
        return flags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        TColumn* column = FGrid->Columns(section);
        return column ? column->Header() : QString();
    }
    // A reset makes the view read the counts again and drop its current index and selection, so it
    // suits changes of structure; a single text goes through CellChanged.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void CellChanged(int aCol, int aRow) {
        const QModelIndex i = index(aRow, aCol);
        emit dataChanged(i, i);
    }

private:
    TCustomGrid* FGrid;
};

// Cells are painted by the grid, through a canvas on the view's painter.
class TGridDelegate final : public QStyledItemDelegate {
public:
    TGridDelegate(TCustomGrid* grid, QObject* parent) : QStyledItemDelegate(parent), FGrid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // With the text removed the style draws just the background and selection; the text itself
        // comes from DrawCell.
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        TGridDrawStates state;
        if (option.state & QStyle::State_Selected) state.Include(TGridDrawState::Selected);
        if (option.state & QStyle::State_HasFocus) state.Include(TGridDrawState::Focused);
        // This state follows the grid's row, so every cell of that row gets it, including those
        // the view has not selected.
        if (index.row() == FGrid->Row()) state.Include(TGridDrawState::RowSelected);
        TCanvas canvas;
        // The canvas spans the painter's whole viewport, because option.rect is given in the
        // view's coordinates and not relative to the cell.
        const QRect device = painter->viewport();
        canvas.Attach(painter, float(device.width()), float(device.height()));
        // Saving and restoring keeps a pen, clip or transform set by a drawing handler from
        // reaching the next cell.
        painter->save();
        GuardUi(FGrid, [&] {
            FGrid->DrawCell(&canvas, index.column(), index.row(), TRectF::FromQt(QRectF(option.rect)), state);
        });
        painter->restore();
        canvas.Detach();
    }

private:
    TCustomGrid* FGrid;
};

// ------------------------------------------------------------ columns

TColumn::TColumn(TComponent* owner) : TStyledControl(owner) {
    SetDefaultSize({100, 21});
    SetHitTest(false);
}

// A column's parent is the hidden holder and the holder's parent is the grid, hence two steps up.
// The result is null for a column outside a grid, so callers check it.
TCustomGrid* TColumn::Grid() const {
    TFmxObject* holder = Parent();
    return holder ? ObjectAs<TCustomGrid>(holder->Parent()) : nullptr;
}

void TColumn::SetHeader(const QString& value) {
    FHeader = value;
    if (TCustomGrid* grid = Grid()) grid->ColumnsChanged();
}

void TColumn::SetReadOnly(bool value) {
    FReadOnly = value;
}

// The index is searched for at each call and counts hidden columns too; it is -1 without a grid.
int TColumn::Index() const {
    TCustomGrid* grid = Grid();
    if (!grid) return -1;
    const std::vector<TColumn*> columns = grid->ColumnList();
    const auto it = std::find(columns.begin(), columns.end(), this);
    return it == columns.end() ? -1 : int(it - columns.begin());
}

void TColumn::VisibleChanged() {
    TStyledControl::VisibleChanged();
    if (TCustomGrid* grid = Grid()) grid->ColumnsChanged();
}

// A new width reaches the view this way, since ColumnsChanged copies widths into it.
void TColumn::BoundsChanged() {
    TStyledControl::BoundsChanged();
    if (TCustomGrid* grid = Grid()) grid->ColumnsChanged();
}

void TColumn::DefaultDrawCell(TCanvas* canvas, const TRectF& bounds, int, const Variant& value,
                              TGridDrawStates state) {
    if (!canvas) return;
    const QPalette palette = QApplication::palette();
    const QColor color = state.Contains(TGridDrawState::Selected) ? palette.color(QPalette::HighlightedText)
                                                                  : palette.color(QPalette::Text);
    // The canvas fill is put back at the end, so an OnDrawColumnCell handler that draws next finds
    // it as it was.
    TBrush saved;
    saved.Assign(canvas->Fill());
    canvas->Fill()->SetKind(TBrushKind::Solid);
    canvas->Fill()->SetColor(AlphaColor(color.rgba()));
    TRectF r = bounds;
    // Three units are left free on each side: a cell 100 wide gives the text 94.
    r.Left += 3;
    r.Right -= 3;
    canvas->FillText(r, value.AsString(), false, 1, {}, TTextAlign::Leading, TTextAlign::Center);
    canvas->Fill()->Assign(&saved);
}

// The holder only keeps the columns in order. It is invisible because the view draws the headers
// and cells, and it is not stored because the grid's GetChildren reports the columns directly.
TGridColumns::TGridColumns(TComponent* owner) : TControl(owner) {
    SetHitTest(false);
    SetStored(false);
    SetVisible(false);
}

void TGridColumns::ChildrenChanged() {
    TControl::ChildrenChanged();
    if (auto* grid = ObjectAs<TCustomGrid>(Parent())) grid->ColumnsChanged();
}

// ------------------------------------------------------------ grid

TCustomGrid::TCustomGrid(TComponent* owner) : TStyledControl(owner) {
    SetDefaultSize({320, 200});
    SetCanFocus(true);
    FColumns = new TGridColumns(nullptr);
    // The base version is called because the holder belongs to the grid itself. FHost is still
    // null here, so a ColumnsChanged call at this point returns at once.
    TStyledControl::DoAddObject(FColumns);
    auto* view = new QTableView;
    FModel = new TGridModel(this);
    view->setModel(FModel);
    // The view becomes the model's parent, so Qt deletes the model together with it.
    FModel->setParent(view);
    view->setItemDelegate(new TGridDelegate(this, view));
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(int(FRowHeight));
    FHost = std::make_unique<TWidgetHost>(this, view);
    // The view is the context object of these connections, so they end when it is destroyed.
    QObject::connect(view, &QTableView::clicked, view, [this](const QModelIndex& index) {
        GuardUi(this, [&] { CellClicked(index.column(), index.row()); });
    });
    QObject::connect(view, &QTableView::doubleClicked, view, [this](const QModelIndex& index) {
        GuardUi(this, [&] {
            if (TColumn* column = Columns(index.column())) OnCellDblClick(column, index.row());
        });
    });
    // This has to follow setModel, which gives the view a new selection model. Moves made by
    // SetRow and SetCol are skipped through FSelecting; the others, by mouse or keyboard, update
    // the position and raise OnSelChanged.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         if (FSelecting) return;
                         GuardUi(this, [&] {
                             FCol = current.column();
                             FRow = current.row();
                             OnSelChanged(this);
                         });
                     });
}

TCustomGrid::~TCustomGrid() {
    // The host goes first, so that ColumnsChanged, called while the columns are being deleted,
    // finds none and leaves the view and model alone.
    FHost.reset();
    DeleteChildren();
}

QTableView* TCustomGrid::View() const {
    // The cast holds because the constructor gives the host a QTableView. FHost must exist, so
    // this can't be used before the host is made or after it is reset.
    return static_cast<QTableView*>(FHost->Widget());
}

TWidgetHost* TCustomGrid::WidgetHost() const {
    return FHost.get();
}

void TCustomGrid::DoAddObject(TFmxObject* object) {
    if (object->Is<TColumn>()) {
        FColumns->AddObject(object);
        return;
    }
    TStyledControl::DoAddObject(object);
}

void TCustomGrid::GetChildren(const TGetChildProc& proc, TComponent* root) {
    FColumns->GetChildren(proc, root);
    for (TFmxObject* child : ChildList())
        if (child != FColumns && child->Stored()) proc(child);
}

// Column numbers are simply the order of the holder's TColumn children. The list is built anew at
// each call, so nothing needs updating when columns come or go, but every lookup walks all of
// them.
std::vector<TColumn*> TCustomGrid::ColumnList() const {
    std::vector<TColumn*> columns;
    for (TFmxObject* child : FColumns->ChildList())
        if (auto* column = ObjectAs<TColumn>(child)) columns.push_back(column);
    return columns;
}

int TCustomGrid::ColumnCount() const {
    return int(ColumnList().size());
}

TColumn* TCustomGrid::Columns(int index) const {
    const std::vector<TColumn*> columns = ColumnList();
    // An index out of range gives null instead of an error; the model and the click handlers rely
    // on that.
    return index >= 0 && index < int(columns.size()) ? columns[std::size_t(index)] : nullptr;
}

void TCustomGrid::ClearColumns() {
    // The cell texts stay in FCells, so columns added later show the texts kept under their
    // numbers.
    FColumns->DeleteChildren();
}

void TCustomGrid::ColumnsChanged() {
    if (HasState(csDestroying) || !FHost) return;
    // The reset comes first, so that the view has a section for each column before it is hidden or
    // sized. Widths lose their fraction: 80.7 becomes 80.
    FModel->Reset();
    const std::vector<TColumn*> columns = ColumnList();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        View()->setColumnHidden(int(i), !columns[i]->Visible());
        View()->setColumnWidth(int(i), int(columns[i]->Width()));
    }
}

void TCustomGrid::SetRowCount(int value) {
    value = std::max(0, value);
    if (value == FRowCount) return;
    FRowCount = value;
    // A row cut off is deselected without OnSelChanged: with row 7 selected, going from 10 rows to
    // 5 leaves -1. Texts beyond the new count are kept and appear again if the grid grows.
    if (FRow >= value) FRow = -1;
    FModel->Reset();
}

QString TCustomGrid::Cells(int aCol, int aRow) const {
    return FCells.value(CellKey(aCol, aRow));
}

void TCustomGrid::SetCells(int aCol, int aRow, const QString& value) {
    // Negative indices are ignored, but ones beyond the current counts are accepted, so cells can
    // be filled before their rows and columns exist.
    if (aCol < 0 || aRow < 0) return;
    // An empty text is stored as no entry, which keeps the map to filled cells and reads back the
    // same.
    if (value.isEmpty())
        FCells.remove(CellKey(aCol, aRow));
    else
        FCells.insert(CellKey(aCol, aRow), value);
    if (aRow < FRowCount && aCol < ColumnCount()) FModel->CellChanged(aCol, aRow);
}

void TCustomGrid::SetRow(int value) {
    // Any row outside the grid means no selection: with 5 rows, 9 becomes -1.
    if (value < -1 || value >= FRowCount) value = -1;
    if (value == FRow) return;
    FRow = value;
    // Without the flag the currentChanged handler would overwrite FCol and raise OnSelChanged in
    // addition to the call below.
    FSelecting = true;
    // If no column is chosen the view goes to column 0 while FCol stays -1. For row -1 the model
    // returns an invalid index, which clears the view's current cell.
    View()->setCurrentIndex(FModel->index(value, std::max(0, FCol)));
    FSelecting = false;
    // Whole rows change their RowSelected state, so more has to be repainted than the two cells
    // the view knows about.
    View()->viewport()->update();
    if (!HasState(csLoading)) OnSelChanged(this);
}

// Changes the column without raising OnSelChanged. With no row selected the value is only kept,
// and a later SetRow uses it.
void TCustomGrid::SetCol(int value) {
    if (value < -1 || value >= ColumnCount()) value = -1;
    FCol = value;
    if (FRow >= 0) {
        FSelecting = true;
        View()->setCurrentIndex(FModel->index(FRow, std::max(0, value)));
        FSelecting = false;
    }
}

void TCustomGrid::SetDefaultDrawing(bool value) {
    FDefaultDrawing = value;
    View()->viewport()->update();
}

void TCustomGrid::SetReadOnly(bool value) {
    FReadOnly = value;
}

void TCustomGrid::SetRowHeight(float value) {
    // Heights below 1 are raised to 1. The property keeps the fraction, while the view gets whole
    // pixels: 21.8 is shown as 21.
    FRowHeight = std::max(1.0f, value);
    View()->verticalHeader()->setDefaultSectionSize(int(FRowHeight));
}

void TCustomGrid::DrawCell(TCanvas* canvas, int aCol, int aRow, const TRectF& bounds, TGridDrawStates state) {
    TColumn* column = Columns(aCol);
    if (!column) return;
    const Variant value(Cells(aCol, aRow));
    // The event comes after the default text, so a handler draws on top of it. With DefaultDrawing
    // off, the handler has to draw the text itself.
    if (FDefaultDrawing) column->DefaultDrawCell(canvas, bounds, aRow, value, state);
    OnDrawColumnCell(this, canvas, column, bounds, aRow, value, state);
}

void TCustomGrid::CellClicked(int aCol, int aRow) {
    FCol = aCol;
    // Brings the row up to date if the selection handler has not already done so, and repaints for
    // RowSelected. OnSelChanged is not raised from here.
    if (aRow != FRow) {
        FRow = aRow;
        View()->viewport()->update();
    }
    if (TColumn* column = Columns(aCol)) OnCellClick(column, aRow);
}

void TCustomGrid::SetRowSelection(bool rows) {
    View()->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void TCustomGrid::Edited(int aCol, int aRow, const QString& text) {
    // The text is stored before the event, so an OnEditingDone handler reads the new value from
    // Cells.
    SetCells(aCol, aRow, text);
    OnEditingDone(this, aCol, aRow);
}

KV_REFLECT_ENUM(TGridDrawState, "Selected", "Focused", "RowSelected")
KV_REFLECT_SET(TGridDrawStates)
KV_REFLECT_EVENT(TCellClick, "Column", "Row")
KV_REFLECT_EVENT(TOnEditingDone, "Sender", "ACol", "ARow")
KV_REFLECT_EVENT(TDrawColumnCellEvent, "Sender", "Canvas", "Column", "Bounds", "Row", "Value", "State")

KV_REFLECT(TColumn) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Header", &TColumn::Header, &TColumn::SetHeader);
    c.Published("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly).Default(false);
    // Index and Grid have no setter: both follow from where the column sits in the tree.
    c.Property("Index", &TColumn::Index);
    c.Property("Grid", &TColumn::Grid);
    c.Method("DefaultDrawCell", &TColumn::DefaultDrawCell, {"Canvas", "Bounds", "Row", "Value", "State"});
}

KV_REFLECT(TStringColumn) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TGridColumns) {}

KV_REFLECT(TCustomGrid) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(0);
    c.Published("RowHeight", &TCustomGrid::RowHeight, &TCustomGrid::SetRowHeight).Default(21.0f);
    c.Published("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing)
        .Default(true);
    c.Published("ReadOnly", &TCustomGrid::ReadOnly, &TCustomGrid::SetReadOnly).Default(false);
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Property("ColumnCount", &TCustomGrid::ColumnCount);
    // The null setter makes Columns read-only here; columns are changed by adding children or
    // through ClearColumns.
    c.IndexedProperty("Columns", &TCustomGrid::Columns, nullptr, {"Index"});
    c.IndexedProperty("Cells", &TCustomGrid::Cells, &TCustomGrid::SetCells, {"ACol", "ARow"});
    c.Property("Row", &TCustomGrid::Row, &TCustomGrid::SetRow);
    c.Property("Col", &TCustomGrid::Col, &TCustomGrid::SetCol);
    c.Property("Selected", &TCustomGrid::Selected, &TCustomGrid::SetSelected);
    c.Method("ColumnByIndex", &TCustomGrid::ColumnByIndex, {"Idx"});
    c.Method("ClearColumns", &TCustomGrid::ClearColumns);
    c.Event("OnCellClick", &TCustomGrid::OnCellClick);
    c.Event("OnCellDblClick", &TCustomGrid::OnCellDblClick);
    c.Event("OnSelChanged", &TCustomGrid::OnSelChanged);
    c.Event("OnEditingDone", &TCustomGrid::OnEditingDone);
    c.Event("OnDrawColumnCell", &TCustomGrid::OnDrawColumnCell);
}

KV_REFLECT(TGrid) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TStringGrid) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
