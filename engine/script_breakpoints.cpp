#include "engine/script_breakpoints.h"

#include "engine/machine_host.h"
#include "engine/machine_ops.h"
#include "engine/script_line_breaks.h"
#include "engine/virtual_machine.h"

#include <algorithm>

namespace kv {

// ---------------------------------------------------------------- one breakpoint

TsxScriptBreakPoint::~TsxScriptBreakPoint() {
    RestoreBreakInstruction();
    if (FNotifyBreak) FNotifyBreak->Forget(this);
}

TsxVirtualMachine* TsxScriptBreakPoint::Machine() const {
    return FOwner ? FOwner->Machine() : nullptr;
}

void TsxScriptBreakPoint::InsertBreakInstruction(TSimplifiedCode* record) {
    RestoreBreakInstruction();
    FBreakInst = record;
    FOriginalInst = *record;
    // Everything else stays, the row among it: the record still reads as
    // the place it stands for.
    record->OpCode = inBreakPoint;
    record->Compute = TsxMachineOps::Handler(inBreakPoint);
    record->vPointer = this;
    record->vProc = {&BreakPointHit, this};
    record->Next = &FOriginalInst;
}

void TsxScriptBreakPoint::RestoreBreakInstruction() {
    if (!FBreakInst) return;
    *FBreakInst = FOriginalInst;
    if (TsxVirtualMachine* m = Machine(); m && m->NextInstruction() == &FOriginalInst)
        m->SetNextInstruction(FBreakInst);
    FBreakInst = nullptr;
}

void TsxScriptBreakPoint::MakeTemporary() {
    if (FBreakInst) FBreakInst->vProc = {&TempBreakPointHit, this};
}

void TsxScriptBreakPoint::BreakPointHit(TsxVirtualMachine& machine, void* data) {
    auto* self = static_cast<TsxScriptBreakPoint*>(data);
    ++self->FPassCount;
    machine.SetPaused(true);
    machine.NotifyBreakpointStop();
}

void TsxScriptBreakPoint::TempBreakPointHit(TsxVirtualMachine& machine, void* data) {
    auto* self = static_cast<TsxScriptBreakPoint*>(data);
    machine.SetPaused(true);
    // The record is put back and runs next as itself; the breakpoint goes.
    TsxScriptBreakPoints* owner = self->FOwner;
    owner->Delete(self);
}

// ---------------------------------------------------------------- the collection

TsxScriptBreakPoints::~TsxScriptBreakPoints() {
    // The machine is going: the records are put back without telling it.
    FMachine = nullptr;
    Clear();
}

TsxScriptBreakPoint* TsxScriptBreakPoints::GetItem(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return FItems[static_cast<std::size_t>(index)].get();
}

TsxScriptBreakPoint* TsxScriptBreakPoints::Add() {
    FItems.push_back(std::make_unique<TsxScriptBreakPoint>(this));
    if (FMachine) FMachine->SetBreakpointsActive(true);
    return FItems.back().get();
}

namespace {
// A routine's entry cannot hold a breakpoint: its next record of the same
// row stands for it; nullptr when there is none.
TSimplifiedCode* BreakTarget(TSimplifiedCode* target) {
    if (!target || target->OpCode != inPrepare) return target;
    TSimplifiedCode* next = target->Next;
    if (!next || DebugPositionRow(next->vDebugInfo) != DebugPositionRow(target->vDebugInfo)) return nullptr;
    return next;
}
} // namespace

// Another unit's records are freed when that unit compiles again, which
// this machine never hears of: only its own unit's records take a break.
bool TsxScriptBreakPoints::OwnRecord(const TSimplifiedCode* record) const {
    for (const TSimplifiedCode* c = FMachine && FMachine->Host() ? FMachine->Host()->FirstInstruction() : nullptr;
         c; c = c->Next) {
        if (c == record) return true;
        // A breakpoint's copy of its record is no record of the list.
        if (c->OpCode == inBreakPoint && c->Next) c = c->Next;
    }
    return false;
}

TsxScriptBreakPoint* TsxScriptBreakPoints::InsertNormalBreak(TSimplifiedCode* target) {
    target = BreakTarget(target);
    if (!target || target->OpCode == inBreakPoint || !OwnRecord(target)) return nullptr;
    TsxScriptBreakPoint* b = Add();
    b->InsertBreakInstruction(target);
    return b;
}

TsxScriptBreakPoint* TsxScriptBreakPoints::InsertTempBreak(TSimplifiedCode* target) {
    TsxScriptBreakPoint* b = InsertNormalBreak(target);
    if (b) b->MakeTemporary();
    return b;
}

bool TsxScriptBreakPoints::RemoveBreakPoint(TSimplifiedCode* target) {
    target = BreakTarget(target);
    if (!target || target->OpCode != inBreakPoint) return false;
    auto* b = static_cast<TsxScriptBreakPoint*>(target->vPointer);
    const bool ours =
        std::any_of(FItems.begin(), FItems.end(), [b](const auto& item) { return item.get() == b; });
    if (!ours) return false;
    Delete(b);
    return true;
}

TsxScriptBreakPoint* TsxScriptBreakPoints::BreakPointByLine(int line) const {
    for (const auto& b : FItems)
        if (DebugPositionRow(b->FOriginalInst.vDebugInfo) == line) return b.get();
    return nullptr;
}

void TsxScriptBreakPoints::Delete(TsxScriptBreakPoint* breakpoint) {
    const auto it = std::find_if(FItems.begin(), FItems.end(),
                                 [breakpoint](const auto& item) { return item.get() == breakpoint; });
    if (it == FItems.end()) return;
    // Out of the list first: restoring the record may look at the list.
    std::unique_ptr<TsxScriptBreakPoint> gone = std::move(*it);
    FItems.erase(it);
    gone.reset();
    if (FMachine && FItems.empty()) FMachine->SetBreakpointsActive(false);
}

void TsxScriptBreakPoints::Clear() {
    while (!FItems.empty()) Delete(FItems.back().get());
}

} // namespace kv
