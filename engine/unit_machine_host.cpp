/*
 * Carries a machine's questions and events to its unit, or through the unit to the scripter. The
 * scripter is fetched anew on each call and may be null: its events are then dropped and its
 * yes-or-no queries answer false. A run calls PrepareCode before it asks for instructions, and its
 * work lies between EnterRun and LeaveRun.
 */
#include "engine/unit_machine_host.h"

#include "engine/script.h"
#include "engine/scripter.h"

namespace kv {

bool TsxUnitMachineHost::CodeCompiled() const {
    return FUnit.Compiled();
}

void TsxUnitMachineHost::PrepareCode(TsxVirtualMachine& machine, bool compile) {
    // Runs pass true and so compile on demand; RunInitialization passes false, having already
    // returned if the unit is not compiled.
    if (compile && !FUnit.Compiled()) FUnit.Compile();
    if (!FUnit.SolvedAddressing()) FUnit.BindCode(machine);
    FUnit.ExpandDebugInfo(compile);
}

void TsxUnitMachineHost::BindCode(TsxVirtualMachine& machine) {
    FUnit.BindCode(machine);
}

TSimplifiedCode* TsxUnitMachineHost::FirstInstruction() const {
    return FUnit.FirstInstruction();
}

int TsxUnitMachineHost::InstructionCount() const {
    return FUnit.InstructionCount();
}

int TsxUnitMachineHost::GlobalCount() const {
    // Globals take the lowest stack slots: with 3 of them, a top-level run resets slots 3 and up
    // and leaves 0 to 2 alone.
    return FUnit.ScriptInfo()->Globals().Count();
}

bool TsxUnitMachineHost::HasRoutine(const QString& name) const {
    return FUnit.ScriptInfo()->RoutineByName(name) != nullptr;
}

bool TsxUnitMachineHost::IsByRefArgument(const QString& routine, int index) const {
    const TsxRoutineInfo* r = FUnit.ScriptInfo()->RoutineByName(routine);
    // An unknown routine answers false, so the machine passes the argument by value.
    return r && r->IsByRefArg(index);
}

void TsxUnitMachineHost::InstructionPosition(const TSimplifiedCode* code, int& row, int& col) const {
    FUnit.InstructionPosition(code, row, col);
}

QString TsxUnitMachineHost::SourcePositionText(const TSimplifiedCode* code) const {
    return FUnit.SourcePositionText(code);
}

void TsxUnitMachineHost::RuntimeError(const QString& message) {
    // Without a scripter this returns normally, which ErrorLeavingRoutine takes as the error being
    // dealt with: a failing call then ends as if it had returned.
    if (FUnit.Scripter()) FUnit.RuntimeError(message);
}

void TsxUnitMachineHost::BeforeExecute(TsxVirtualMachine& machine, const QString& label) {
    if (TsxCustomScripter* s = FUnit.Scripter()) s->DoBeforeExecute(machine, label);
}

bool TsxUnitMachineHost::PreventStackInitialization() const {
    return FUnit.Scripter() && FUnit.Scripter()->PreventStackInitialization;
}

TsxMachineHost::TRunContext TsxUnitMachineHost::EnterRun() {
    TsxCustomScripter* s = FUnit.Scripter();
    if (!s) return {};
    // Must be read before SetCurrentScript replaces the unit. If a run of unit A starts one of
    // unit B, B's context holds A, and LeaveRun makes A current again.
    const TRunContext context{s->CurrentScript(), s->Running()};
    s->SetCurrentScript(&FUnit);
    return context;
}

void TsxUnitMachineHost::LeaveRun(const TRunContext& context) {
    if (TsxCustomScripter* s = FUnit.Scripter()) s->SetCurrentScript(context.PreviousUnit);
}

void TsxUnitMachineHost::RunningChanged(TsxVirtualMachine& machine) {
    // Runs of a debug script leave the scripter's running state as it is.
    if (TsxCustomScripter* s = FUnit.Scripter(); s && !FUnit.IsDebugScript()) s->UpdateRunningState(machine);
}

void TsxUnitMachineHost::PausedChanged(bool paused) {
    if (TsxCustomScripter* s = FUnit.Scripter()) s->SetPaused(paused);
}

bool TsxUnitMachineHost::DebugHook() {
    TsxCustomScripter* s = FUnit.Scripter();
    return s && s->DoDebugHook();
}

void TsxUnitMachineHost::SingleDebugHook() {
    if (TsxCustomScripter* s = FUnit.Scripter()) s->DoSingleDebugHook();
}

void TsxUnitMachineHost::BreakpointStop() {
    FUnit.NotifyBreakpointStop();
}

TsxClass* TsxUnitMachineHost::ClassByName(const QString& name) const {
    return FUnit.FindScripterClass(name);
}

bool TsxUnitMachineHost::IsRegisteredClass(const TsxClass* cls) const {
    if (TsxCustomScripter* s = FUnit.Scripter())
        for (const TsxClass* c : s->Classes())
            if (c == cls) return true;
    return false;
}

} // namespace kv
