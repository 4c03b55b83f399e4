#pragma once
// What a machine needs of the unit it runs and of the scripter above them.
// The unit hands each of its machines this interface, so that the machine
// neither compiles, binds nor reports by itself and includes neither the
// unit's nor the scripter's header.

#include <QString>

namespace kv {

class TsxClass;
class TsxScript;
class TsxVirtualMachine;
struct TSimplifiedCode;

class TsxMachineHost {
public:
    virtual ~TsxMachineHost() = default;

    // ---- the code
    virtual bool CodeCompiled() const = 0;
    // Makes the code ready to run: compiles the unit first when `compile`
    // is set and it is not compiled, binds its records (handlers, targets,
    // host members, the execution form) and expands their positions.
    virtual void PrepareCode(TsxVirtualMachine& machine, bool compile) = 0;
    // Binds the records only (compiling the unit when it is not compiled).
    virtual void BindCode(TsxVirtualMachine& machine) = 0;
    // The records as the compiler emitted them, in order.
    virtual TSimplifiedCode* FirstInstruction() const = 0;
    virtual int InstructionCount() const = 0;
    virtual int GlobalCount() const = 0;
    virtual bool HasRoutine(const QString& name) const = 0;
    virtual bool IsByRefArgument(const QString& routine, int index) const = 0;

    // ---- positions and errors
    // 1-based row and column of a record (0, 0 when it has no position).
    virtual void InstructionPosition(const TSimplifiedCode* code, int& row, int& col) const = 0;
    // ".\r\nSource position: row,col" of a record.
    virtual QString SourcePositionText(const TSimplifiedCode* code) const = 0;
    // Hands a message to the unit's run-time error report, which raises;
    // returns only when there is no scripter to report to.
    virtual void RuntimeError(const QString& message) = 0;

    // ---- the scripter
    virtual void BeforeExecute(TsxVirtualMachine& machine, const QString& label) = 0;
    virtual bool PreventStackInitialization() const = 0;
    // A top-level or nested run makes the machine's unit the current one;
    // LeaveRun puts back what EnterRun answered.
    struct TRunContext {
        TsxScript* PreviousUnit = nullptr;
        bool ScripterWasRunning = false;
    };
    virtual TRunContext EnterRun() = 0;
    virtual void LeaveRun(const TRunContext& context) = 0;
    virtual void RunningChanged(TsxVirtualMachine& machine) = 0;
    virtual void PausedChanged(bool paused) = 0;
    // The scripter's OnDebugHook; false when it has none.
    virtual bool DebugHook() = 0;
    virtual void SingleDebugHook() = 0;
    // A breakpoint stopped the machine: the scripter's OnBreakpointStop.
    virtual void BreakpointStop() = 0;

    // ---- the registry
    virtual TsxClass* ClassByName(const QString& name) const = 0;
    // Whether a class entry is one of the scripter's (a class value is only
    // ever compared with the known entries).
    virtual bool IsRegisteredClass(const TsxClass* cls) const = 0;
};

} // namespace kv
