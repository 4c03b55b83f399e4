/*
 * Opens a memory table from its definitions and registers it and its base class for scripts.
 */
#include "platform/data/memory_table.h"

namespace kv {

TFDMemTable::TFDMemTable(TComponent* owner) : TFDDataSet(owner) {}

void TFDMemTable::CreateDataSet() {
    // Must come first: an open table is refused before its fields are destroyed.
    CheckInactive();
    DestroyFields();
    Open();
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TFDDataSet) {
    c.Published("IndexFieldNames", &TFDDataSet::IndexFieldNames, &TFDDataSet::SetIndexFieldNames);
    c.Method("EmptyDataSet", &TFDDataSet::EmptyDataSet);
}

KV_REFLECT(TFDMemTable) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("CreateDataSet", &TFDMemTable::CreateDataSet);
}

} // namespace kv
