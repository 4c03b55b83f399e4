#pragma once
// The UI extras' controls: a grid with appearance layouts and a database
// adapter, a combo box with a style, and a radio group.
//
// TUxGrid is a Qt table view over the grid's own copy of its rows. Its
// adapter copies a dataset into it (LoadAllDataAndDisconnect): every row,
// every field as text, one column per field (the grid's columns are kept
// and renamed; missing ones are added), and then lets go of the dataset,
// so later changes of the dataset do not show until the next load.

#include "platform/rtl/string_list.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/panels.h"
#include "platform/ui/string_grid.h"

#include <memory>
#include <vector>

namespace kv {

class TDataSource;
class TRadioButton;

// The fill and font of one kind of cell.
class TUxGridLayout : public TPersistent {
    KV_OBJECT(TUxGridLayout, TPersistent)
public:
    TUxGridLayout() = default;
    TAlphaColor FillColor = TAlphaColors::White;
    TAlphaColor FontColor = TAlphaColors::Black;
    float FontSize = 12;
};

enum TUxGridSelectionMode : std::uint8_t { smNone, smSingleCell, smSingleRow, smMultiRow };
enum TUxGridScrollMode : std::uint8_t { scmCellScrolling, scmPixelScrolling };
const TTypeInfo* KvTypeInfo(const TUxGridSelectionMode*);
const TTypeInfo* KvTypeInfo(const TUxGridScrollMode*);

class TUxGrid : public TGrid {
    KV_OBJECT(TUxGrid, TGrid)
public:
    explicit TUxGrid(TComponent* owner);
    ~TUxGrid() override;

    // The appearance: fixed (header), normal, group, summary, selected,
    // focused, fixed-selected and band cells.
    TUxGridLayout* FixedLayout() const { return FLayouts[0].get(); }
    TUxGridLayout* NormalLayout() const { return FLayouts[1].get(); }
    TUxGridLayout* GroupLayout() const { return FLayouts[2].get(); }
    TUxGridLayout* SummaryLayout() const { return FLayouts[3].get(); }
    TUxGridLayout* SelectedLayout() const { return FLayouts[4].get(); }
    TUxGridLayout* FocusedLayout() const { return FLayouts[5].get(); }
    TUxGridLayout* FixedSelectedLayout() const { return FLayouts[6].get(); }
    TUxGridLayout* BandLayout() const { return FLayouts[7].get(); }

    int FixedColumns() const { return FFixedColumns; }
    void SetFixedColumns(int value) { FFixedColumns = value; }
    // Columns made or dropped to reach value.
    void SetColumnCount(int value);
    float ColumnWidths(int index) const;
    void SetColumnWidths(int index, float value);
    float DefaultRowHeight() const { return RowHeight(); }
    void SetDefaultRowHeight(float value) { SetRowHeight(value); }
    TUxGridScrollMode ScrollMode() const { return FScrollMode; }
    void SetScrollMode(TUxGridScrollMode value) { FScrollMode = value; }
    TUxGridSelectionMode SelectionMode() const { return FSelectionMode; }
    void SetSelectionMode(TUxGridSelectionMode value);
    bool Bands() const { return FBands; }
    void SetBands(bool value);
    bool TouchScrolling = false;
    bool Editing = false;
    float ClickMargin = 0;
    float ColumnSizeMargin = 0;
    float RowSizeMargin = 0;
    // Widens the columns evenly to the grid's width.
    void StretchColumns();
    // The cell's layout: fixed, normal, band, selected or focused.
    TUxGridLayout* LayoutOfCell(int aCol, int aRow) const;

    // The rows copied from a dataset, row after row, columns texts each;
    // they stand in front of the cells set one by one.
    QString Cells(int aCol, int aRow) const override;
    void SetRowCopy(int columns, int rows, std::vector<QString> texts);

private:
    void DrawUxCell(TObject* sender, TCanvas* canvas, TColumn* column, const TRectF& bounds, int row,
                    const Variant& value, TGridDrawStates state);
    std::vector<std::unique_ptr<TUxGridLayout>> FLayouts;
    int FFixedColumns = 0;
    TUxGridScrollMode FScrollMode = scmCellScrolling;
    TUxGridSelectionMode FSelectionMode = smSingleCell;
    bool FBands = false;
    int FCopyColumns = 0;
    int FCopyRows = 0;
    std::vector<QString> FCopy;
};

class TUxGridDatabaseAdapter : public TComponent {
    KV_OBJECT(TUxGridDatabaseAdapter, TComponent)
public:
    explicit TUxGridDatabaseAdapter(TComponent* owner);
    ~TUxGridDatabaseAdapter() override;
    TUxGrid* Grid() const { return FGrid; }
    void SetGrid(TUxGrid* value);
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    bool AutoRemoveColumns = true;
    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    // Copies every row of the data source's dataset into the grid (from
    // the first record; the cursor is put back), then lets go of both.
    void LoadAllDataAndDisconnect();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TUxGrid* FGrid = nullptr;
    TDataSource* FDataSource = nullptr;
    bool FActive = false;
};

enum TUxComboStyle : std::uint8_t { csDropDown, csDropDownList };
const TTypeInfo* KvTypeInfo(const TUxComboStyle*);

// csDropDownList only picks from the list; csDropDown also takes typed
// text (Text). Values holds a key per item, index by index.
class TUxComboBox : public TCustomComboBox {
    KV_OBJECT(TUxComboBox, TCustomComboBox)
public:
    explicit TUxComboBox(TComponent* owner);
    TUxComboStyle Style() const { return FStyle; }
    void SetStyle(TUxComboStyle value);
    // The typed text, or the chosen item's.
    QString Text() const;
    // The hosted Qt combo box, for tests that type into it.
    QComboBox* ComboWidget() const { return Combo(); }
    TStringList* Values() const { return FValues.get(); }

private:
    TUxComboStyle FStyle = csDropDown;
    std::unique_ptr<TStringList> FValues;
};

// Radio buttons made from Items, one per line, in Columns columns; exactly
// one is checked once ItemIndex is set (-1: none).
class TUxRadioGroup : public TGroupBox {
    KV_OBJECT(TUxRadioGroup, TGroupBox)
public:
    explicit TUxRadioGroup(TComponent* owner);
    ~TUxRadioGroup() override;
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value) { FItems->Assign(value); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    int Columns() const { return FColumns; }
    void SetColumns(int value);
    // The button of an item, for tests and screens.
    TRadioButton* Buttons(int index) const;
    // A button picked by the user raises OnClick, then OnChange.
    TNotifyEvent OnChange;

protected:
    void DoRealign() override;

private:
    void ItemsChanged(TObject*);
    void ButtonChanged(TObject* sender);
    void Rebuild();
    std::unique_ptr<TStringList> FItems;
    std::vector<TRadioButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FSetting = false;
};

// A radio group under a title: the group box's text, shown above the
// buttons.
class TUxRadioGroupTitle : public TUxRadioGroup {
    KV_OBJECT(TUxRadioGroupTitle, TUxRadioGroup)
public:
    explicit TUxRadioGroupTitle(TComponent* owner) : TUxRadioGroup(owner) {}
};

} // namespace kv
