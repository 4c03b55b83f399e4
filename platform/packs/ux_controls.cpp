/*
 * Shows a dataset's rows as a snapshot in a grid, and adds a combo box and a radio group. The
 * adapter walks the dataset once, turns the fields into text and hands the texts to SetRowCopy;
 * Cells then answers from that copy first, while drawing picks its colours through LayoutOfCell.
 * In the radio group a change of the string list rebuilds the buttons, and both a picked button
 * and SetItemIndex end in FItemIndex and OnChange.
 */
#include "platform/packs/ux_controls.h"

#include "platform/data/data_source.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"
#include "platform/ui/check_box.h"
#include "platform/ui/text.h"

#include <QComboBox>
#include <algorithm>

namespace kv {

// ------------------------------------------------------------ grid

TUxGrid::TUxGrid(TComponent* owner) : TGrid(owner) {
    // The layout accessors index this vector from 0 to 7 without a check, so all eight must exist
    // before anything draws.
    for (int i = 0; i < 8; ++i) FLayouts.push_back(std::make_unique<TUxGridLayout>());
    SetDefaultDrawing(false);
    OnDrawColumnCell = decltype(OnDrawColumnCell)::Bind<&TUxGrid::DrawUxCell>(this);
}

TUxGrid::~TUxGrid() = default;

void TUxGrid::SetColumnCount(int value) {
    value = std::max(0, value);
    while (ColumnCount() > value) TObject::Free(Columns(ColumnCount() - 1));
    while (ColumnCount() < value) {
        auto* column = new TStringColumn(this);
        column->SetParent(this);
    }
}

float TUxGrid::ColumnWidths(int index) const {
    TColumn* column = Columns(index);
    return column ? column->Width() : 0;
}

void TUxGrid::SetColumnWidths(int index, float value) {
    if (TColumn* column = Columns(index)) column->SetWidth(value);
}

QString TUxGrid::Cells(int aCol, int aRow) const {
    // The copy is stored row by row: with 3 copied columns, column 1 of row 2 is text 2 * 3 + 1 =
    // 7. A cell outside the copy, such as one in a column beyond the dataset's fields, falls back
    // to the base grid.
    if (aCol >= 0 && aRow >= 0 && aCol < FCopyColumns && aRow < FCopyRows)
        return FCopy[std::size_t(aRow) * std::size_t(FCopyColumns) + std::size_t(aCol)];
    return TGrid::Cells(aCol, aRow);
}

void TUxGrid::SetRowCopy(int columns, int rows, std::vector<QString> texts) {
    // The row count goes to zero first, so the grid counts no rows while the copy's sizes and
    // texts are swapped. The caller must pass columns * rows texts, because Cells checks an index
    // against the sizes and not against the vector.
    SetRowCount(0);
    FCopyColumns = columns;
    FCopyRows = rows;
    FCopy = std::move(texts);
    SetRowCount(rows);
}

void TUxGrid::SetSelectionMode(TUxGridSelectionMode value) {
    FSelectionMode = value;
    SetRowSelection(value == smSingleRow || value == smMultiRow);
}

void TUxGrid::SetBands(bool value) {
    FBands = value;
    Repaint();
}

void TUxGrid::StretchColumns() {
    const int count = ColumnCount();
    if (count == 0) return;
    float used = 0;
    // Each column gains the same width, so their differences stay: columns of 50, 60 and 70 in a
    // grid 300 wide use 180, and each gains 40. Columns that already fill the grid are not
    // narrowed.
    for (int i = 0; i < count; ++i) used += ColumnWidths(i);
    const float extra = (Width() - used) / float(count);
    if (extra <= 0) return;
    for (int i = 0; i < count; ++i) SetColumnWidths(i, ColumnWidths(i) + extra);
}

TUxGridLayout* TUxGrid::LayoutOfCell(int aCol, int aRow) const {
    // The order of the tests sets the precedence. With one fixed column, row selection and the
    // current cell at column 2 of row 3, column 0 of that row is fixed, column 1 selected and
    // column 2 focused. Bands come last and colour odd rows, counted from 0.
    if (aCol < FFixedColumns) return FixedLayout();
    const bool rowSelected = FSelectionMode == smSingleRow || FSelectionMode == smMultiRow;
    if (aRow == Row() && (aCol == Col() || rowSelected))
        return aCol == Col() ? FocusedLayout() : SelectedLayout();
    if (FBands && aRow % 2 == 1) return BandLayout();
    return NormalLayout();
}

void TUxGrid::DrawUxCell(TObject*, TCanvas* canvas, TColumn* column, const TRectF& bounds, int row,
                         const Variant& value, TGridDrawStates state) {
    const TUxGridLayout& layout = *LayoutOfCell(column->Index(), row);
    TBrush fill(TBrushKind::Solid, layout.FillColor);
    canvas->FillRect(bounds, 0, 0, kAllCorners, 1, &fill);
    TFont font;
    font.SetSize(layout.FontSize);
    TRectF text = bounds;
    text.Inflate(-3, 0);
    PaintText(canvas, text, value.AsString(), font, layout.FontColor, TTextAlign::Leading, TTextAlign::Center,
              false, TTextTrimming::Character, 1);
    (void)state;
}

TUxGridDatabaseAdapter::TUxGridDatabaseAdapter(TComponent* owner) : TComponent(owner) {}

TUxGridDatabaseAdapter::~TUxGridDatabaseAdapter() {
    SetGrid(nullptr);
    SetDataSource(nullptr);
}

void TUxGridDatabaseAdapter::SetGrid(TUxGrid* value) {
    // The old grid's notification is dropped before the new one is asked for; it is what lets
    // Notification clear FGrid when the grid is freed first.
    if (FGrid) FGrid->RemoveFreeNotification(this);
    FGrid = value;
    if (FGrid) FGrid->FreeNotification(this);
}

void TUxGridDatabaseAdapter::SetDataSource(TDataSource* value) {
    if (FDataSource) FDataSource->RemoveFreeNotification(this);
    FDataSource = value;
    if (FDataSource) FDataSource->FreeNotification(this);
}

void TUxGridDatabaseAdapter::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FGrid) FGrid = nullptr;
    if (component == FDataSource) FDataSource = nullptr;
}

void TUxGridDatabaseAdapter::LoadAllDataAndDisconnect() {
    TDataSet* data = FDataSource ? FDataSource->DataSet() : nullptr;
    if (FGrid && data && data->Active()) {
        const int fields = data->FieldCount();
        // With AutoRemoveColumns the grid ends with one column per field; without it columns are
        // only added, so 5 columns stay 5 for 3 fields, while 2 become 3.
        if (AutoRemoveColumns || FGrid->ColumnCount() < fields)
            FGrid->SetColumnCount(AutoRemoveColumns ? fields : std::max(fields, FGrid->ColumnCount()));
        for (int c = 0; c < fields; ++c) FGrid->Columns(c)->SetHeader(data->Fields()->Fields(c)->FieldName());
        std::vector<TField*> columns;
        for (int c = 0; c < fields; ++c) columns.push_back(data->Fields()->Fields(c));
        std::vector<QString> texts;
        texts.reserve(std::size_t(data->RecordCount()) * std::size_t(fields));
        // The place is taken before First moves the cursor, and put back while controls are still
        // disabled, so they do not follow the walk.
        const TBookmark mark = data->Bookmark();
        data->DisableControls();
        // Rows are counted in the walk, so the count matches the texts gathered; RecordCount only
        // sizes the reservation.
        int rows = 0;
        try {
            for (data->First(); !data->Eof(); data->Next(), ++rows)
                for (TField* field : columns) texts.push_back(field->AsString());
        } catch (...) {
            data->EnableControls();
            throw;
        }
        data->SetBookmark(mark);
        data->EnableControls();
        FGrid->SetRowCopy(fields, rows, std::move(texts));
    }
    // This also runs when there was nothing to copy. The grid stays linked; only the data source
    // is released.
    FActive = false;
    SetDataSource(nullptr);
}

// ------------------------------------------------------------ combo box

TUxComboBox::TUxComboBox(TComponent* owner)
    : TCustomComboBox(owner, true), FValues(std::make_unique<TStringList>()) {}

void TUxComboBox::SetStyle(TUxComboStyle value) {
    FStyle = value;
    Combo()->setEditable(value == csDropDown);
}

QString TUxComboBox::Text() const {
    return Combo()->isEditable() ? Combo()->currentText() : Selected();
}

// ------------------------------------------------------------ radio group

TUxRadioGroup::TUxRadioGroup(TComponent* owner) : TGroupBox(owner), FItems(std::make_unique<TStringList>()) {
    FItems->SetOnChange(TNotifyEvent::Bind<&TUxRadioGroup::ItemsChanged>(this));
    SetDefaultSize(TSizeF(185, 105));
}

TUxRadioGroup::~TUxRadioGroup() {
    FItems->SetOnChange(nullptr);
}

TRadioButton* TUxRadioGroup::Buttons(int index) const {
    return index >= 0 && index < int(FButtons.size()) ? FButtons[std::size_t(index)] : nullptr;
}

void TUxRadioGroup::SetItemIndex(int value) {
    // An index without a button means none, so Items must be filled before the index is set.
    // Setting the current index again raises nothing.
    if (value < -1 || value >= int(FButtons.size())) value = -1;
    if (value == FItemIndex) return;
    FItemIndex = value;
    // FSetting makes ButtonChanged ignore the buttons changed here, so a change from code raises
    // OnChange once and not OnClick.
    FSetting = true;
    for (std::size_t i = 0; i < FButtons.size(); ++i) FButtons[i]->SetIsChecked(int(i) == value);
    FSetting = false;
    OnChange(this);
}

void TUxRadioGroup::SetColumns(int value) {
    FColumns = std::max(1, value);
    Realign();
}

void TUxRadioGroup::ItemsChanged(TObject*) {
    Rebuild();
}

void TUxRadioGroup::Rebuild() {
    for (TRadioButton* button : FButtons) TObject::Free(button);
    FButtons.clear();
    // A group name of its own, so other groups on the form stay apart.
    const QString group = QStringLiteral("uxradio%1").arg(quintptr(this), 0, 16);
    for (int i = 0; i < FItems->Count(); ++i) {
        auto* button = new TRadioButton(this);
        button->SetGroupName(group);
        button->SetText(FItems->Strings(i));
        button->SetParent(this);
        button->OnChange = TNotifyEvent::Bind<&TUxRadioGroup::ButtonChanged>(this);
        FButtons.push_back(button);
    }
    // The choice survives by position, not by text: index 2 stays when three items remain,
    // whatever the third now says, and becomes -1 when only two do.
    if (FItemIndex >= int(FButtons.size())) FItemIndex = -1;
    if (FItemIndex >= 0) FButtons[std::size_t(FItemIndex)]->SetIsChecked(true);
    Realign();
}

void TUxRadioGroup::ButtonChanged(TObject* sender) {
    if (FSetting) return;
    auto it = std::find(FButtons.begin(), FButtons.end(), sender);
    // A button that was just unchecked can report a change too; only a checked one counts as the
    // new choice.
    if (it == FButtons.end() || !(*it)->IsChecked()) return;
    FItemIndex = int(it - FButtons.begin());
    OnClick(this);
    OnChange(this);
}

void TUxRadioGroup::DoRealign() {
    TGroupBox::DoRealign();
    if (FButtons.empty()) return;
    const TRectF area(Padding()->Left(), Padding()->Top(), Width() - Padding()->Right(),
                      Height() - Padding()->Bottom());
    // Rounds up and fills column by column: 5 buttons in 2 columns make (5 + 1) / 2 = 3 rows, with
    // buttons 0 to 2 in the first column and 3 and 4 in the second.
    const int rows = (int(FButtons.size()) + FColumns - 1) / FColumns;
    const float w = area.Width() / float(FColumns);
    const float h = std::min(22.0f, area.Height() / float(std::max(1, rows)));
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
        const int col = int(i) / rows, row = int(i) % rows;
        FButtons[i]->SetBoundsFromAlign(area.Left + float(col) * w, area.Top + float(row) * h, w, h);
    }
}

KV_REFLECT_ENUM(TUxGridSelectionMode, "smNone", "smSingleCell", "smSingleRow", "smMultiRow")
KV_REFLECT_ENUM(TUxGridScrollMode, "scmCellScrolling", "scmPixelScrolling")
KV_REFLECT_ENUM(TUxComboStyle, "csDropDown", "csDropDownList")

KV_REFLECT(TUxGridLayout) {
    c.Field("FillColor", &TUxGridLayout::FillColor, mvPublished);
    c.Field("FontColor", &TUxGridLayout::FontColor, mvPublished);
    c.Field("FontSize", &TUxGridLayout::FontSize, mvPublished);
}

KV_REFLECT(TUxGrid) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("SelectionMode", &TUxGrid::SelectionMode, &TUxGrid::SetSelectionMode);
    c.Published("Bands", &TUxGrid::Bands, &TUxGrid::SetBands);
    c.Published("FixedColumns", &TUxGrid::FixedColumns, &TUxGrid::SetFixedColumns);
    c.Published("DefaultRowHeight", &TUxGrid::DefaultRowHeight, &TUxGrid::SetDefaultRowHeight);
}

KV_REFLECT(TUxGridDatabaseAdapter) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Grid", &TUxGridDatabaseAdapter::Grid, &TUxGridDatabaseAdapter::SetGrid);
    c.Published("DataSource", &TUxGridDatabaseAdapter::DataSource, &TUxGridDatabaseAdapter::SetDataSource);
    c.Published("Active", &TUxGridDatabaseAdapter::Active, &TUxGridDatabaseAdapter::SetActive);
}

KV_REFLECT(TUxComboBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Style", &TUxComboBox::Style, &TUxComboBox::SetStyle);
    c.Property("Text", &TUxComboBox::Text);
}

KV_REFLECT(TUxRadioGroup) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Items stands before ItemIndex, so a reader that applies the properties in this order has the
    // buttons made before an index is checked against them.
    c.Published("Items", &TUxRadioGroup::Items, &TUxRadioGroup::SetItems);
    c.Published("ItemIndex", &TUxRadioGroup::ItemIndex, &TUxRadioGroup::SetItemIndex);
    c.Published("Columns", &TUxRadioGroup::Columns, &TUxRadioGroup::SetColumns);
    c.Event("OnChange", &TUxRadioGroup::OnChange);
}

KV_REFLECT(TUxRadioGroupTitle) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
