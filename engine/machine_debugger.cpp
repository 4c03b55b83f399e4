// The debugger's operations of the machine: finding records by row,
// breakpoints, stepping and running to a place. They work on the records as
// the compiler emitted them, which the machine runs while any of them is on.

#include "engine/script.h"
#include "engine/script_breakpoints.h"
#include "engine/script_line_breaks.h"
#include "engine/scripter.h"
#include "engine/virtual_machine.h"

#include <limits>

namespace kv {

TSimplifiedCode* TsxVirtualMachine::InstructionByLine(int row) const {
    for (TSimplifiedCode* c = FHost ? FHost->FirstInstruction() : nullptr; c; c = c->Next) {
        if (DebugPositionRow(c->vDebugInfo) == row) return c;
        // A breakpoint keeps its row; the copy it links in is no record of
        // the list.
        if (c->OpCode == inBreakPoint && c->Next) c = c->Next;
    }
    return nullptr;
}

int TsxVirtualMachine::DebugExecutionLine() const {
    return FRegs.NextInstruction ? DebugPositionRow(FRegs.NextInstruction->vDebugInfo) : -1;
}

void TsxVirtualMachine::StepRecords(int level) {
    FStepRecordLevel = level;
    FPaused = false;
    UpdateStepFlag();
}

void TsxVirtualMachine::DebugTraceInto() {
    if (FPaused) {
        if (FRegs.NextInstruction)
            StepRecords(std::numeric_limits<int>::max());
        else
            SetPaused(false);
    }
    DoSingleDebugHook();
}

void TsxVirtualMachine::DebugStepOver() {
    if (FPaused) {
        if (FRegs.NextInstruction)
            StepRecords(FRegs.DebugStackLevel);
        else
            SetPaused(false);
    }
    DoSingleDebugHook();
}

void TsxVirtualMachine::DebugTraceIntoLine() {
    if (FPaused) {
        SetAutoPause(true, DebugExecutionLine(), std::numeric_limits<int>::max());
        FPaused = false;
        UpdateStepFlag();
    }
    DoSingleDebugHook();
}

void TsxVirtualMachine::DebugStepOverLine() {
    if (FPaused) {
        SetAutoPause(true, DebugExecutionLine(), FRegs.DebugStackLevel);
        FPaused = false;
        UpdateStepFlag();
    }
    DoSingleDebugHook();
}

void TsxVirtualMachine::DebugRunUntilReturn() {
    if (FPaused) {
        SetAutoPause(true, DebugExecutionLine(), FRegs.DebugStackLevel - 1);
        FPaused = false;
        UpdateStepFlag();
    }
    DoSingleDebugHook();
}

void TsxVirtualMachine::DebugRunToPoint(TSimplifiedCode* instruction) {
    FBreakPoints->InsertTempBreak(instruction);
    SetPaused(false);
    if (!FRunning) SetRunning(true);
    DoSingleDebugHook();
}

void TsxVirtualMachine::DebugRunToLine(int line) {
    if (FScript) {
        // Set now, the breakpoint is an ordinary one and the line break
        // stays; set once the unit is compiled, it removes the line break.
        TsxScriptBreak* b = FScript->Breaks()->Add();
        b->SetLine(line);
        b->FAutoDestroy = true;
    }
    SetPaused(false);
    if (!FRunning) SetRunning(true);
    DoSingleDebugHook();
}

bool TsxVirtualMachine::DebugToggleBreakPoint(TSimplifiedCode* instruction) {
    if (!instruction) return false;
    if (FBreakPoints->RemoveBreakPoint(instruction)) return true;
    FBreakPoints->InsertNormalBreak(instruction);
    return false;
}

TSimplifiedCode* TsxVirtualMachine::DebugToggleBreakLine(int line) {
    TSimplifiedCode* record = InstructionByLine(line);
    DebugToggleBreakPoint(record);
    return record;
}

std::function<void(TObject*)> TsxVirtualMachine::OnDebugHook() const {
    return FScripter ? FScripter->OnDebugHook.Handler() : std::function<void(TObject*)>();
}

void TsxVirtualMachine::SetOnDebugHook(std::function<void(TObject*)> handler) {
    if (FScripter) FScripter->OnDebugHook = std::move(handler);
}

void TsxVirtualMachine::NotifyBreakpointStop() {
    if (FHost) FHost->BreakpointStop();
}

} // namespace kv
