/*
 * Keeps rows as separately allocated records, so a TRecord pointer stays valid while other records
 * come and go, until its own is removed or the store is cleared.
 */
#include "platform/data/record_store.h"

namespace kv {

TRecord* TRecordStore::Make(std::vector<Variant>&& values) {
    auto* r = new TRecord;
    // IDs only count up and are not reused, even after Clear.
    r->FId = FNextId++;
    r->FValues = std::move(values);
    return r;
}

TRecord* TRecordStore::Append(std::vector<Variant> values) {
    FRecords.emplace_back(Make(std::move(values)));
    return FRecords.back().get();
}

TRecord* TRecordStore::Insert(int position, std::vector<Variant> values) {
    // A position out of range appends.
    if (position < 0 || position > Count()) position = Count();
    auto it = FRecords.emplace(FRecords.begin() + position, Make(std::move(values)));
    return it->get();
}

int TRecordStore::PositionOf(const TRecord* record) const {
    for (std::size_t i = 0; i < FRecords.size(); ++i)
        if (FRecords[i].get() == record) return static_cast<int>(i);
    return -1;
}

void TRecordStore::Remove(const TRecord* record) {
    const int i = PositionOf(record);
    if (i >= 0) FRecords.erase(FRecords.begin() + i);
}

TRecord* TRecordStore::FindId(std::uint64_t id) const {
    for (const auto& r : FRecords)
        if (r->FId == id) return r.get();
    return nullptr;
}

} // namespace kv
