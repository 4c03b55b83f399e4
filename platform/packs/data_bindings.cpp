/*
 * Keeps grids showing the records of a dataset. Whatever the dataset reports reaches a binding
 * source through its own data source, and both of that object's events end in Refresh, which has
 * the active links rebuild their grids from scratch. Links, sources and bindings lists hold raw
 * pointers to each other: a link joins and leaves their FLinks through its setters, and the side
 * destroyed first clears the pointer the other holds. A fill walks the dataset's own cursor, so it
 * mutes the dataset and puts the cursor back afterwards.
 */
#include "platform/packs/data_bindings.h"

#include "platform/data/data_source.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/string_grid.h"

#include <algorithm>

namespace kv {

// ------------------------------------------------------------ binding source

TBindSourceDB::TBindSourceDB(TComponent* AOwner) : TComponent(AOwner), FDataSource(new TDataSource(this)) {
    FDataSource->SetOnDataChange(TDataChangeEvent::Bind<&TBindSourceDB::DataChanged>(this));
    FDataSource->SetOnStateChange(TNotifyEvent::Bind<&TBindSourceDB::StateChanged>(this));
}

TBindSourceDB::~TBindSourceDB() {
    // A link may outlive its source. With the pointer cleared, its destructor does not try to
    // erase itself from a vector that is gone.
    for (TLinkGridToDataSource* link : FLinks) link->FDataSource = nullptr;
    FLinks.clear();
    // The data source was created with this object as owner and is still alive here, so its
    // handlers are emptied before the object they point to goes away.
    FDataSource->SetOnDataChange({});
    FDataSource->SetOnStateChange({});
}

TDataSet* TBindSourceDB::DataSet() const {
    return FDataSource->DataSet();
}

void TBindSourceDB::SetDataSet(TDataSet* value) {
    FDataSource->SetDataSet(value);
    Refresh();
}

void TBindSourceDB::DataChanged(TObject*, TField*) {
    Refresh();
}

void TBindSourceDB::StateChanged(TObject*) {
    Refresh();
}

void TBindSourceDB::Refresh() {
    // No grid is refilled on behalf of a source that is being torn down.
    if (HasState(csDestroying)) return;
    // The loop walks a copy, because a link that attaches or detaches during a fill changes FLinks
    // and would invalidate the iteration.
    for (TLinkGridToDataSource* link : std::vector<TLinkGridToDataSource*>(FLinks))
        if (link->Active()) link->FillGrid();
}

// ------------------------------------------------------------ bindings list

TBindingsList::~TBindingsList() {
    for (TLinkGridToDataSource* link : FLinks) link->FBindingsList = nullptr;
}

TLinkGridToDataSource* TBindingsList::Links(int index) const {
    return index >= 0 && index < Count() ? FLinks[std::size_t(index)] : nullptr;
}

// ------------------------------------------------------------ link

TLinkGridToDataSource::TLinkGridToDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TLinkGridToDataSource::~TLinkGridToDataSource() {
    // Going through the setters takes the link out of both FLinks vectors, so neither list keeps a
    // pointer to it.
    SetBindingsList(nullptr);
    SetDataSource(nullptr);
    if (FGridControl) FGridControl->RemoveFreeNotification(this);
}

void TLinkGridToDataSource::SetDataSource(TBindSourceDB* value) {
    if (FDataSource == value) return;
    if (FDataSource) std::erase(FDataSource->FLinks, this);
    FDataSource = value;
    if (FDataSource) FDataSource->FLinks.push_back(this);
    // Without a source FillGrid empties the grid, which a link under destruction must not do to a
    // grid that stays.
    if (FActive && !HasState(csDestroying)) FillGrid();
}

void TLinkGridToDataSource::SetGridControl(TComponent* value) {
    if (FGridControl == value) return;
    if (FGridControl) FGridControl->RemoveFreeNotification(this);
    FGridControl = value;
    // The grid is not owned by the link and may be freed first; this request is what makes
    // Notification run then.
    if (FGridControl) FGridControl->FreeNotification(this);
    if (FActive) FillGrid();
}

void TLinkGridToDataSource::SetBindingsList(TBindingsList* value) {
    if (FBindingsList == value) return;
    if (FBindingsList) std::erase(FBindingsList->FLinks, this);
    FBindingsList = value;
    if (FBindingsList) FBindingsList->FLinks.push_back(this);
}

void TLinkGridToDataSource::SetActive(bool value) {
    if (FActive == value) return;
    FActive = value;
    // Switching off leaves the rows already in the grid as they are.
    if (FActive) FillGrid();
}

void TLinkGridToDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FGridControl) FGridControl = nullptr;
}

// Fits the columns to the fields by position. With 3 fields and 5 columns the first three get new
// headers and the last two are freed from the end; with 1 column, two more are made.
void TLinkGridToDataSource::FillColumns(TCustomGrid* grid, TDataSet* data) {
    const int fields = data->FieldCount();
    for (int c = 0; c < fields; ++c) {
        TColumn* column = grid->Columns(c);
        if (!column) {
            column = new TStringColumn(grid);
            column->SetParent(grid);
        }
        column->SetHeader(data->Fields()->Fields(c)->DisplayName());
    }
    while (grid->ColumnCount() > fields) TObject::Free(grid->Columns(grid->ColumnCount() - 1));
}

void TLinkGridToDataSource::FillGrid() {
    auto* grid = ObjectAs<TCustomGrid>(FGridControl);
    // Writing cells or moving the cursor can lead back here through Refresh; FFilling turns such a
    // nested call away.
    if (!grid || FFilling) return;
    TDataSet* data = FDataSource ? FDataSource->DataSet() : nullptr;
    if (!data || !data->Active()) {
        // Only the rows go; the columns and their headers stay.
        grid->SetRowCount(0);
        return;
    }
    // A record being edited stays where it is; the grid fills once it is
    // posted or cancelled.
    if (data->State() == dsEdit || data->State() == dsInsert) return;
    FFilling = true;
    const int current = data->RecNo();
    // Keeps the walk below from reporting each record it passes to the controls attached to the
    // dataset.
    data->DisableControls();
    try {
        FillColumns(grid, data);
        grid->SetRowCount(data->RecordCount());
        // Taken before First moves the cursor, so that the user's current record can be restored
        // after the walk.
        const TBookmark mark = data->Bookmark();
        int row = 0;
        for (data->First(); !data->Eof(); data->Next(), ++row)
            for (int c = 0; c < data->FieldCount(); ++c)
                grid->SetCells(c, row, data->Fields()->Fields(c)->AsString());
        data->SetBookmark(mark);
    } catch (...) {
        // Without this a failed read would leave the dataset muted and FFilling set, and the grid
        // would not fill again.
        data->EnableControls();
        FFilling = false;
        throw;
    }
    // Called while FFilling is still set, so an event raised by the unmuting does not start
    // another fill.
    data->EnableControls();
    FFilling = false;
    // Records count from 1 and grid rows from 0: the third record selects row 2.
    grid->SetRow(current - 1);
}

// ------------------------------------------------------------ reflection

KV_REFLECT(TBindSourceDB) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("DataSet", &TBindSourceDB::DataSet, &TBindSourceDB::SetDataSet);
    c.Property("DataSource", &TBindSourceDB::DataSource);
}

KV_REFLECT(TBindingsList) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Count", &TBindingsList::Count);
    c.IndexedProperty("Links", &TBindingsList::Links, nullptr, {"Index"});
}

KV_REFLECT(TLinkGridToDataSource) {
    using L = TLinkGridToDataSource;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Category", &L::Category, &L::SetCategory);
    c.Published("DataSource", &L::DataSource, &L::SetDataSource);
    c.Published("GridControl", &L::GridControl, &L::SetGridControl);
    c.Published("BindingsList", &L::BindingsList, &L::SetBindingsList);
    // The default matches the initial value of FActive; the two must change together.
    c.Published("Active", &L::Active, &L::SetActive).Default(true);
    c.Method("FillGrid", &L::FillGrid);
}

} // namespace kv
