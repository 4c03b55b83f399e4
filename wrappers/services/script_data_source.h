#pragma once
// TKVDataSource: the platform's data source under the name scripts create,
// binding a dataset (a TKvJSONQuery, typically) to data-aware controls.

#include "platform/data/data_source.h"

namespace kv {

class TKVDataSource : public TDataSource {
    KV_OBJECT(TKVDataSource, TDataSource)
public:
    explicit TKVDataSource(TComponent* AOwner) : TDataSource(AOwner) {}
};

} // namespace kv
