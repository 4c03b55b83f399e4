/*
 * Builds the Pro grid and tells the script engine and the layout loader which Pro classes exist.
 * The grid's constructor sets its look and creates an adapter and a data source, joined to each
 * other but with no dataset yet. ConnectDataSet later puts a dataset behind that pair, loads its
 * rows into the grid and cuts the link, so it can be called again for a fresh copy. The reflection
 * blocks at the end expose constructors, properties and methods by name.
 */
#include "wrappers/ui/pro_family.h"

#include "platform/data/data_source.h"
#include "platform/data/dataset.h"
#include "platform/rtl/reflection_builder.h"

namespace kv {

namespace {

// One row of the colour table: a pointer to the grid method that returns a layout, and the colours
// to write into it. Fill is written for every row, so a 0 there would not mean "keep".
struct TLayoutColours {
    TUxGridLayout* (TUxGrid::*Layout)() const;
    std::uint32_t Fill;
    std::uint32_t Font; // 0: left as it is
};

} // namespace

TKVProGrid::TKVProGrid(TComponent* AOwner) : TUxGrid(AOwner) {
    SetFixedColumns(0);
    SetColumnCount(4);
    TouchScrolling = true;
    Editing = false;
    SetReadOnly(true);
    const TLayoutColours colours[] = {
        {&TUxGrid::FixedLayout, 0xFFEEF2F9, 0xFF454545},
        {&TUxGrid::NormalLayout, 0xFFF6F8FC, 0xFF7A7A7A},
        {&TUxGrid::GroupLayout, 0xFF6E93C3, 0},
        {&TUxGrid::SummaryLayout, 0xFFB9C5D5, 0},
        {&TUxGrid::SelectedLayout, 0xFFBBDEFA, 0xFF454545},
        {&TUxGrid::FocusedLayout, 0xFF74BDF4, 0xFF454545},
        {&TUxGrid::FixedSelectedLayout, 0xFFB0C4DE, 0},
        {&TUxGrid::BandLayout, 0xFFFFFFFE, 0xFF7A7A7A},
    };
    // Each accessor is called on this grid, so one loop serves all eight layouts. The group row,
    // for example, gets fill 0xFF6E93C3 and, its Font being 0, keeps the font colour it had.
    for (const TLayoutColours& c : colours) {
        TUxGridLayout* layout = (this->*c.Layout)();
        layout->FillColor = AlphaColor(c.Fill);
        if (c.Font) layout->FontColor = AlphaColor(c.Font);
    }
    FixedLayout()->FontSize = 14;
    SetScrollMode(scmPixelScrolling);
    SetSelectionMode(smSingleCell);
    SetBands(true);
    ClickMargin = 0;
    ColumnSizeMargin = 6;
    RowSizeMargin = 6;
    FDataSource = new TDataSource(this);
    FDatabaseAdapter = new TUxGridDatabaseAdapter(this);
    FDatabaseAdapter->AutoRemoveColumns = false;
    FDatabaseAdapter->SetGrid(this);
    FDatabaseAdapter->SetDataSource(FDataSource);
}

TKVProGrid::~TKVProGrid() {
    // The adapter and the data source go first, then the grid.
    TObject::Free(FDatabaseAdapter);
    // The adapter was given this data source, so the source must outlive it.
    TObject::Free(FDataSource);
}

// A null dataset skips only the opening; the styling, the activation and the load still run. Each
// call sets the widths, the row height, the selection mode and three fills again, so changes made
// to those between calls are lost.
void TKVProGrid::ConnectDataSet(TDataSet* ADataSet) {
    FDataSource->SetDataSet(ADataSet);
    FDatabaseAdapter->SetDataSource(FDataSource);
    FDatabaseAdapter->SetGrid(this);
    SetBands(true);
    SetDefaultRowHeight(30);
    const float widths[] = {25, 25, 100, 100};
    // The indexes 0 to 3 match the four columns made in the constructor; a change to that count
    // needs a change here and in the widths.
    for (int i = 0; i < 4; ++i) SetColumnWidths(i, widths[i]);
    SetSelectionMode(smSingleRow);
    // These replace the constructor's fills and also fills set earlier through the published
    // colour properties. Font colours are not touched. A caller who wants other fills must set
    // them after this call.
    FocusedLayout()->FillColor = AlphaColor(0xFF008000);
    SelectedLayout()->FillColor = AlphaColor(0xFF9ACD32);
    BandLayout()->FillColor = AlphaColor(0xFFF5F5F5);
    if (ADataSet) ADataSet->Open();
    // The order matters: the dataset is open before the adapter becomes active, and the load with
    // its disconnect comes last, since nothing after it could draw on the dataset.
    FDatabaseAdapter->SetActive(true);
    StretchColumns();
    FDatabaseAdapter->LoadAllDataAndDisconnect();
    Repaint();
}

TKvProComboBox::TKvProComboBox(TComponent* AOwner) : TUxComboBox(AOwner) {
    SetStyle(csDropDownList);
}

const std::vector<TClass>& ProFamilyScriptClasses() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::vector<TClass> classes = {TKVProGrid::StaticClass(),
                                                TKvProComboBox::StaticClass(),
                                                TKvProRadioGroup::StaticClass(),
                                                TKvProImageList::StaticClass(),
                                                TKvProImageListViewer::StaticClass(),
                                                TKVProWebBrowser::StaticClass()};
    return classes;
}

const std::vector<TClass>& ProFamilyLayoutClasses() {
    static const std::vector<TClass> classes = {TKvProMemo::StaticClass()};
    return classes;
}

// The name serves three times: FixedLayoutFillColor gives the property's name, its getter and,
// with "Set" in front, its setter. A new colour therefore needs the accessor pair in the class
// first.
#define KV_REFLECT_GRID_COLOR(Name) c.Published(#Name, &TKVProGrid::Name, &TKVProGrid::Set##Name)

KV_REFLECT(TKVProGrid) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("DatabaseAdapter", &TKVProGrid::DatabaseAdapter);
    c.Published("DataSource", &TKVProGrid::DataSource);
    KV_REFLECT_GRID_COLOR(FixedLayoutFillColor);
    KV_REFLECT_GRID_COLOR(FixedLayoutFontColor);
    KV_REFLECT_GRID_COLOR(NormalLayoutFillColor);
    KV_REFLECT_GRID_COLOR(NormalLayoutFontColor);
    KV_REFLECT_GRID_COLOR(SelectedLayoutFillColor);
    KV_REFLECT_GRID_COLOR(SelectedLayoutFontColor);
    KV_REFLECT_GRID_COLOR(FocusedLayoutFillColor);
    KV_REFLECT_GRID_COLOR(FocusedLayoutFontColor);
    KV_REFLECT_GRID_COLOR(BandLayoutFillColor);
    KV_REFLECT_GRID_COLOR(BandLayoutFontColor);
    c.Method("ConnectDataSet", &TKVProGrid::ConnectDataSet, {"ADataSet"});
    c.Method("GetCellValue", &TKVProGrid::GetCellValue, {"ACol", "ARow"});
    KV_REFLECT_WRAPPER_TAGS(TKVProGrid);
}

KV_REFLECT(TKvProComboBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvProComboBox);
}

KV_REFLECT(TKvProMemo) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvProMemo);
}

KV_REFLECT(TKvProRadioGroup) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvProRadioGroup);
}

KV_REFLECT(TKvProImageList) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvProImageList);
}

KV_REFLECT(TKvProImageListViewer) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    KV_REFLECT_WRAPPER_TAGS(TKvProImageListViewer);
}

KV_REFLECT(TKVProWebBrowser) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Registered by hand because these fields begin with a small k; the other classes here use the
    // shared tags macro.
    c.Field("kvTagInt", &TKVProWebBrowser::kvTagInt);
    c.Field("kvTagStr", &TKVProWebBrowser::kvTagStr);
}

} // namespace kv
