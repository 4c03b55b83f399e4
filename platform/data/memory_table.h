#pragma once
// TFDMemTable: a dataset whose records live in memory only. It opens with
// the fields of its definitions (CreateDataSet) and loses its records when
// it closes.

#include "platform/data/fd_dataset.h"

namespace kv {

class TFDMemTable : public TFDDataSet {
    KV_OBJECT(TFDMemTable, TFDDataSet)
public:
    explicit TFDMemTable(TComponent* owner);

    // Opens the table with fields made from the definitions.
    void CreateDataSet();
};

} // namespace kv
