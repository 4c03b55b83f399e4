#pragma once
// The records behind a dataset, in storage order: each holds one value per
// field (by field number) and an ID that stays with it for its lifetime, so
// bookmarks survive inserts, deletes, filters and sorting.
//
// A dataset that gets its records from elsewhere (a query) fills its store
// while it opens: it defines its fields, then appends one value list per
// row. Values are kept in the field's storage form (see TField).

#include "platform/rtl/variant.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

struct TRecord {
    std::uint64_t FId = 0;
    std::vector<Variant> FValues;
};

class TRecordStore {
public:
    int Count() const { return static_cast<int>(FRecords.size()); }
    TRecord* At(int position) const { return FRecords[static_cast<std::size_t>(position)].get(); }

    TRecord* Append(std::vector<Variant> values);
    // Before the record at position (Count() appends).
    TRecord* Insert(int position, std::vector<Variant> values);
    void Remove(const TRecord* record);
    void Clear() { FRecords.clear(); }
    void Reserve(std::size_t count) { FRecords.reserve(count); }

    // -1 when the record is not in the store.
    int PositionOf(const TRecord* record) const;
    TRecord* FindId(std::uint64_t id) const;

private:
    TRecord* Make(std::vector<Variant>&& values);

    std::vector<std::unique_ptr<TRecord>> FRecords;
    std::uint64_t FNextId = 1;
};

} // namespace kv
