#include "engine/execution_form.h"

namespace kv {

// A copy of a record in the execution form.
struct alignas(64) TsxExecutionForm::TCopy : TSimplifiedCode {};

namespace {

bool HasRecordTarget(TInstruction op) {
    switch (op) {
    case inJumpIfFalse:
    case inJumpIfTrue:
    case inJump:
    case inVarTest:
    case inVarTestInteger:
    case inVarTestDouble:
    case inVarTestString:
    case inVarTestVar:
    case inCall:
    case inTestIfFalse:
    case inTestIfTrue:
    case inTryFinally:
    case inTryExcept: return true;
    default: return false;
    }
}

} // namespace

std::unique_ptr<TsxExecutionForm> TsxExecutionForm::Build(const std::vector<TSimplifiedCode*>& records) {
    std::unique_ptr<TsxExecutionForm> form(new TsxExecutionForm);
    const std::size_t n = records.size();
    form->FRecords = records;
    form->FCopies.resize(n);
    auto copyOf = [&](const void* record) -> TSimplifiedCode* {
        const auto* r = static_cast<const TSimplifiedCode*>(record);
        return r ? &form->FCopies[static_cast<std::size_t>(r->FIndex)] : nullptr;
    };
    for (std::size_t i = 0; i < n; ++i) {
        TSimplifiedCode& record = *records[i];
        TCopy& copy = form->FCopies[i];
        static_cast<TSimplifiedCode&>(copy) = record;
        copy.FDerived = true;
        copy.FTwin = &record;
        record.FTwin = &copy;
        copy.Next = copyOf(record.Next);
        if (HasRecordTarget(record.OpCode)) {
            copy.vPointer = copyOf(record.vPointer);
            if (record.OpCode == inTryFinally || record.OpCode == inTryExcept)
                copy.vPointer2 = copyOf(record.vPointer2);
        }
    }
    return form;
}

int TsxExecutionForm::Count() const {
    return static_cast<int>(FCopies.size());
}

TsxExecutionForm::~TsxExecutionForm() {
    for (TSimplifiedCode* record : FRecords) record->FTwin = nullptr;
}

} // namespace kv
