/*
 * Declares the adapter through which a machine runs a unit while knowing only TsxMachineHost. It
 * keeps no state besides its reference to the unit, so answers follow the unit as it is at the
 * time of the call.
 */
#pragma once
// The unit's side of what its machines need: the unit's code, positions and
// reports, and the scripter's events and registry, behind the narrow
// interface the machines see.

#include "engine/machine_host.h"

namespace kv {

class TsxScript;

class TsxUnitMachineHost final : public TsxMachineHost {
public:
    explicit TsxUnitMachineHost(TsxScript& unit) : FUnit(unit) {}

    bool CodeCompiled() const override;
    void PrepareCode(TsxVirtualMachine& machine, bool compile) override;
    // Binds without asking SolvedAddressing first, unlike PrepareCode.
    void BindCode(TsxVirtualMachine& machine) override;
    TSimplifiedCode* FirstInstruction() const override;
    int InstructionCount() const override;
    int GlobalCount() const override;
    bool HasRoutine(const QString& name) const override;
    bool IsByRefArgument(const QString& routine, int index) const override;

    void InstructionPosition(const TSimplifiedCode* code, int& row, int& col) const override;
    QString SourcePositionText(const TSimplifiedCode* code) const override;
    void RuntimeError(const QString& message) override;

    void BeforeExecute(TsxVirtualMachine& machine, const QString& label) override;
    bool PreventStackInitialization() const override;
    TRunContext EnterRun() override;
    // Takes the context its own EnterRun returned, once per run and also when the run fails;
    // otherwise the scripter's current unit stays wrong.
    void LeaveRun(const TRunContext& context) override;
    void RunningChanged(TsxVirtualMachine& machine) override;
    void PausedChanged(bool paused) override;
    bool DebugHook() override;
    void SingleDebugHook() override;
    void BreakpointStop() override;

    TsxClass* ClassByName(const QString& name) const override;
    bool IsRegisteredClass(const TsxClass* cls) const override;

private:
    // Not owned: the unit must outlive this object.
    TsxScript& FUnit;
};

} // namespace kv
