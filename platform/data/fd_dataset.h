#pragma once
// TFDDataSet: the common ground of the memory table and the queries: a
// local sort by index field names and emptying the records.

#include "platform/data/dataset.h"

namespace kv {

class TFDDataSet : public TDataSet {
    KV_OBJECT(TFDDataSet, TDataSet)
public:
    explicit TFDDataSet(TComponent* owner) : TDataSet(owner) {}

    // "Name", "Name:D", "City;Name:A" (see index_fields.h); '' for storage
    // order. An unknown field raises the field-not-found error and keeps the
    // previous order. The current record stays current.
    const QString& IndexFieldNames() const { return IndexFieldNamesText(); }
    void SetIndexFieldNames(const QString& value) { SetIndexFieldNamesText(value); }
    // Removes every record and keeps the fields.
    void EmptyDataSet() { ClearRecords(); }
};

} // namespace kv
