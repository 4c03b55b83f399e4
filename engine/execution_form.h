#pragma once
// The form of a unit's records that its machines run while nothing watches
// single records: a copy of every record, in the same order and with the
// same operands, where recurring sequences are fused into one record and
// operands are resolved and specialised by kind. Each copy knows the record
// it was made from, so that errors, positions and the debugger stay in the
// terms of the records as the compiler emitted them; a fused record falls
// back to the plain handler of its first record whenever its fast path does
// not apply, and the copies after it run on from there.

#include "engine/bulk_memory.h"
#include "engine/instruction.h"

#include <memory>
#include <vector>

namespace kv {

struct TFusedCode;

class TsxExecutionForm {
public:
    // Builds the form from the unit's bound records, in order, and links
    // each record with its copy.
    static std::unique_ptr<TsxExecutionForm> Build(const std::vector<TSimplifiedCode*>& records);
    // Unlinks the records from their copies.
    ~TsxExecutionForm();

    TsxExecutionForm(const TsxExecutionForm&) = delete;
    TsxExecutionForm& operator=(const TsxExecutionForm&) = delete;

    int Count() const;
    // How many records were fused into others.
    int FusedCount() const { return FFused; }

private:
    TsxExecutionForm() = default;
    std::vector<TSimplifiedCode*> FRecords;
    // A copy of every record: megabytes for a large unit.
    std::vector<TFusedCode, TBulkAllocator<TFusedCode>> FStorage;
    std::vector<TFusedCode*> FCopies;
    int FFused = 0;
};

} // namespace kv
