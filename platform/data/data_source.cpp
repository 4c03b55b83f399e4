/*
 * Keeps a data source and its dataset linked in both directions and turns the dataset's notices
 * into events. FState caches the dataset's state as seen through Enabled; UpdateState recomputes
 * it and fires OnStateChange only when it differs.
 */
#include "platform/data/data_source.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace kv {

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    // Takes this object off the dataset's list before it goes away.
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* value) {
    if (value == FDataSet) return;
    if (FDataSet) FDataSet->RemoveDataSource(this);
    FDataSet = value;
    if (FDataSet) FDataSet->AddDataSource(this);
    // Runs before OnDataChange, so its handlers already see the new state.
    UpdateState();
    if (!HasState(csDestroying)) FOnDataChange(this, nullptr);
}

void TDataSource::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    UpdateState();
}

void TDataSource::UpdateState() {
    const TDataSetState state = FEnabled && FDataSet ? FDataSet->State() : dsInactive;
    if (state == FState) return;
    FState = state;
    if (!HasState(csDestroying)) FOnStateChange(this);
}

void TDataSource::Edit() {
    // A disabled source has FState dsInactive, so this does nothing then, nor when an edit is
    // already under way.
    if (FAutoEdit && FDataSet && FState == dsBrowse) FDataSet->Edit();
}

void TDataSource::DataEvent(int event, TField* field) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FEnabled) return;
    FOnDataChange(this, event == deFieldChange ? field : nullptr);
}

void TDataSource::DataSetDestroyed() {
    // The dataset is going away itself, so the link is dropped without calling RemoveDataSource.
    FDataSet = nullptr;
    UpdateState();
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT_EVENT(TDataChangeEvent, "Sender", "Field")

KV_REFLECT(TDataSource) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
    c.Published("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled);
    c.Published("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit);
    c.Property("State", &TDataSource::State);
    c.Method("Edit", &TDataSource::Edit);
    c.Property("OnDataChange", &TDataSource::OnDataChange, &TDataSource::SetOnDataChange, mvPublished);
}

} // namespace kv
