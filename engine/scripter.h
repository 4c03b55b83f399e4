#pragma once
// The scripter component: the units, the options the front ends and the
// machine read, execution across units, and the error reports through which
// every compile and run-time error reaches the host.

#include "engine/script.h"
#include "engine/virtual_machine.h"
#include "platform/rtl/object.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class TsxCustomScripter;

// OnCompileError / OnRuntimeError: the handler may change the message and
// clear ShowException to turn the error into the silent abort.
using TScriptErrorEvent =
    std::function<void(TsxCustomScripter* sender, QString& message, int row, int col, bool& showException)>;
using TBeforeExecuteEvent = std::function<void(TsxVirtualMachine& machine, const QString& label)>;
using TScripterNotifyEvent = std::function<void(TObject* sender)>;

class TsxCustomScripter : public TObject {
    KV_OBJECT(TsxCustomScripter, TObject)
public:
    TsxCustomScripter();
    ~TsxCustomScripter() override;

    // Units.
    int ScriptCount() const { return static_cast<int>(FScripts.size()); }
    TsxScript* Scripts(int index) const { return FScripts.at(static_cast<std::size_t>(index)).get(); }
    TsxScript* AddScript();
    TsxScript* FindScriptByUnitName(const QString& name) const;
    TsxScript* CurrentScript() const { return FCurrentScript; }
    void SetCurrentScript(TsxScript* script) { FCurrentScript = script; }

    // Machines of new units are made by this factory.
    TsxVirtualMachines::TMachineFactory MachineFactory() const { return FMachineFactory; }
    void SetMachineFactory(TsxVirtualMachines::TMachineFactory factory) { FMachineFactory = factory; }

    // Execution.
    TScriptValue Execute(const TScriptValue& input);
    TScriptValue Execute();
    TScriptValue ExecuteSubroutine(const QString& label, const TScriptValue& input);
    TScriptValue ExecuteSubroutine(const QString& label);
    TScriptValue ExecuteSubroutine(const QString& label, const std::vector<TVarRec>& input);
    void Halt();
    bool Running() const;
    bool Halted() const;

    // Options.
    bool OptionExplicit = false;
    bool ShortBooleanEval = false;
    bool PreventStackInitialization = false;
    bool AllowDLLCalls = false;

    // Events.
    TScriptErrorEvent OnCompileError;
    TScriptErrorEvent OnRuntimeError;
    TBeforeExecuteEvent OnBeforeExecute;
    TScripterNotifyEvent OnRunningChanged;
    TScripterNotifyEvent OnDebugHook;
    TScripterNotifyEvent OnSingleDebugHook;

    // Reports; they never return normally.
    [[noreturn]] void ReportCompileError(const QString& message, int row, int col, TsxScript* script);
    [[noreturn]] void ReportRuntimeError(const QString& message, TsxScript* script);

    // Called by the machines.
    void DoBeforeExecute(TsxVirtualMachine& machine, const QString& label);
    void UpdateRunningState(TsxVirtualMachine& machine);
    void SetPaused(bool value);
    bool DoDebugHook();
    void DoSingleDebugHook();

    // The current unit, or the internal error "Default script is not available".
    TsxScript* CheckedCurrentScript() const;

protected:
    virtual bool DoCompileErrorEvent(QString& message, int row, int col, TsxScript* script);

private:
    // The machine that runs a routine name of the "[id]name" form, with the
    // name part; nullptr when the name does not address a live unit.
    TsxVirtualMachine* MachineForRoutine(const QString& label, QString& routine) const;

    std::vector<std::unique_ptr<TsxScript>> FScripts;
    TsxScript* FCurrentScript = nullptr;
    TsxVirtualMachines::TMachineFactory FMachineFactory = nullptr;
    bool FLastRunning = false;
    bool FPaused = false;
};

} // namespace kv
