#pragma once
// The scripter component: the units, the options the front ends and the
// machine read, execution across units, and the error reports through which
// every compile and run-time error reaches the host.

#include "engine/class_registry.h"
#include "engine/class_registry_objects.h"
#include "engine/element_context.h"
#include "engine/script.h"
#include "engine/virtual_machine.h"
#include "platform/rtl/component.h"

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
using TUnknownElementEvent = std::function<void(TsxCustomScripter* sender, TElementContext& context)>;

// Makes a unit of a language for a scripter (the script class).
using TScriptFactory = TsxScript* (*)(TsxCustomScripter* scripter);

// What a scripter needs before its first unit exists.
struct TScripterSetup {
    TScriptFactory ScriptClass = nullptr; // class of the units its collection makes
    bool OptionExplicit = false;
    bool ShortBooleanEval = false;
};

class TsxCustomScripter : public TComponent, public TsxRegistryHost {
    KV_OBJECT(TsxCustomScripter, TComponent)
public:
    explicit TsxCustomScripter(TComponent* owner = nullptr);
    ~TsxCustomScripter() override;

    static QString ProductVersion() { return QStringLiteral("7.36"); }

    // Units.
    int ScriptCount() const { return static_cast<int>(FScripts.size()); }
    TsxScript* Scripts(int index) const;
    // A new unit of the class the scripter makes by itself.
    TsxScript* AddScript();
    // A new unit made by the given factory.
    TsxScript* AddScriptOf(TScriptFactory factory);
    void RemoveScript(TsxScript* script);
    TsxScript* FindScriptByUnitName(const QString& name) const;
    TsxScript* CurrentScript() const { return FCurrentScript; }
    void SetCurrentScript(TsxScript* script) { FCurrentScript = script; }
    // The current unit, or the internal error "Default script is not available".
    TsxScript* CheckedCurrentScript() const;

    // The current unit's source and state.
    QStringList SourceCode() const;
    void SetSourceCode(const QStringList& lines);
    TsxScriptInfo* ScriptInfo() const { return CheckedCurrentScript()->ScriptInfo(); }
    bool Compiled() const { return CheckedCurrentScript()->Compiled(); }
    void SetCompiled(bool value);
    bool SilentCompiled() const { return CheckedCurrentScript()->SilentCompiled(); }
    void SetSilentCompiled(bool value);
    TSimplifiedCode* FirstInstruction() const { return CheckedCurrentScript()->FirstInstruction(); }

    // The registry of host classes and the default instances, the internal
    // instance first.
    TsxClasses& Classes() const { return *FClasses; }
    const TsxObjects* DefaultInstances() const override { return FDefaultInstances.get(); }
    TsxObjects& DefaultInstanceList() const { return *FDefaultInstances; }
    // The class entry of the internal instance: the global members.
    TsxClass* InternalClass() const;
    bool DeferObjectResolution() const override { return DeferObjectResolutionOption; }

    // Registration of what scripts may use.
    TsxClass* ClassByName(const QString& name) const { return FClasses->ClassByName(name); }
    TsxClass* DefineClass(TClass cls, const QString& className = QString());
    TsxProperty* AddConstant(const QString& name, const TScriptValue& value);
    TsxProperty* AddObject(const QString& name, TObject* object);
    TsxClass* UsesObject(TObject* object, const QString& name = QString(), const QString& className = QString());
    TsxProperty* DefineProp(const QString& name, TsxTypeKind dataType, const TMachineProc& getter,
                            const TMachineProc& setter, TClass propertyClass = nullptr, bool isClassProp = false,
                            int indexCount = 0);
    TsxMethod* DefineMethod(const QString& name, int argCount, TsxTypeKind resultDataType, TClass resultClass,
                            const TMachineProc& proc, bool isClassMethod = false, int defArgCount = 0,
                            const QString& parameterHints = QString());

    // Machines of new units are made by this factory.
    TsxVirtualMachines::TMachineFactory MachineFactory() const { return FMachineFactory; }
    void SetMachineFactory(TsxVirtualMachines::TMachineFactory factory) { FMachineFactory = factory; }

    // Compile, execute, halt.
    virtual void Clear();
    virtual void Compile();
    void SilentCompile();
    virtual TScriptValue Execute(const TScriptValue& input);
    virtual TScriptValue Execute();
    TScriptValue ExecuteAsVariant() { return Execute(); }
    TScriptValue ExecuteSubroutine(const QString& label, const TScriptValue& input);
    TScriptValue ExecuteSubroutine(const QString& label);
    TScriptValue ExecuteSubroutine(const QString& label, const std::vector<TVarRec>& input);
    TScriptValue ExecuteSubroutineAsVariant(const QString& label) { return ExecuteSubroutine(label); }
    TScriptValue ExecuteSubroutineAsVariant(const QString& label, const std::vector<TVarRec>& input) {
        return ExecuteSubroutine(label, input);
    }
    void Halt();
    bool Running() const;
    bool Halted() const;
    bool Paused() const { return CheckedCurrentScript()->VirtualMachine()->Paused(); }

    // The current unit's main machine.
    TsxVirtualMachine* Machine() const { return CheckedCurrentScript()->VirtualMachine(); }
    const QString& LastExceptionMessage() const { return Machine()->LastExceptionMessage(); }

    // The debugger's operations, on the current unit's main machine.
    TSimplifiedCode* InstructionByLine(int row) const { return Machine()->InstructionByLine(row); }
    TSimplifiedCode* EntryPoint(const QString& label) const { return Machine()->EntryPoint(label); }
    void DebugTraceInto() { Machine()->DebugTraceInto(); }
    void DebugStepOver() { Machine()->DebugStepOver(); }
    void DebugTraceIntoLine() { Machine()->DebugTraceIntoLine(); }
    void DebugStepOverLine() { Machine()->DebugStepOverLine(); }
    void DebugRunUntilReturn() { Machine()->DebugRunUntilReturn(); }
    void DebugRunToPoint(TSimplifiedCode* instruction) { Machine()->DebugRunToPoint(instruction); }
    bool DebugToggleBreakPoint(TSimplifiedCode* instruction) {
        return Machine()->DebugToggleBreakPoint(instruction);
    }
    TSimplifiedCode* DebugToggleBreakLine(int line) { return Machine()->DebugToggleBreakLine(line); }
    int DebugExecutionLine() const { return Machine()->DebugExecutionLine(); }
    int LastExceptionLine() const { return Machine()->LastExceptionLine(); }
    int LastExceptionCol() const { return Machine()->LastExceptionCol(); }
    int LastExceptionHelpContext() const { return Machine()->LastExceptionHelpContext(); }
    const QString& LastExceptionClassName() const { return Machine()->LastExceptionClassName(); }

    // The argument interface of host routines, on the current unit's machine.
    int InputArgCount() const { return Machine()->InputArgCount(); }
    TScriptValue GetInputArg(int index) const { return Machine()->GetInputArg(index); }
    QString GetInputArgAsString(int index) const { return Machine()->GetInputArgAsString(index); }
    std::int32_t GetInputArgAsInteger(int index) const { return Machine()->GetInputArgAsInteger(index); }
    double GetInputArgAsFloat(int index) const { return Machine()->GetInputArgAsFloat(index); }
    bool GetInputArgAsBoolean(int index) const { return Machine()->GetInputArgAsBoolean(index); }
    TScriptValue GetArrayIndex(int dim) const { return Machine()->GetArrayIndex(dim); }
    void ReturnOutputArg(const TScriptValue& value) { Machine()->ReturnOutputArg(value); }
    void SetInputArg(int index, const TScriptValue& value) { Machine()->SetInputArg(index, value); }
    void SetInputArgIfByRef(int index, const TScriptValue& value) { Machine()->SetInputArgIfByRef(index, value); }

    // Not offered: host routines are registered through the class registry.
    [[noreturn]] void AddFunction(const QString& name, TMachineProc routine);

    // Options.
    bool OptionExplicit = false;
    bool ShortBooleanEval = false;
    bool SaveCompiledCode = false;
    bool AllowDLLCalls = false;
    bool PreventStackInitialization = false;
    bool AutoLoadClassUsingRTTI = false;
    bool DeferObjectResolutionOption = false;
    bool LoadFormEvents = false;

    // Events.
    TScriptErrorEvent OnCompileError;
    TScriptErrorEvent OnRuntimeError;
    TBeforeExecuteEvent OnBeforeExecute;
    TUnknownElementEvent OnUnknownElement;
    TScripterNotifyEvent OnRunningChanged;
    TScripterNotifyEvent OnDebugHook;
    TScripterNotifyEvent OnSingleDebugHook;
    TScripterNotifyEvent OnBreakpointStop;

    // Reports; they never return normally.
    [[noreturn]] void ReportCompileError(const QString& message, int row, int col, TsxScript* script);
    [[noreturn]] void ReportRuntimeError(const QString& message, TsxScript* script);
    void DoUnknownElement(TElementContext& context);

    // Hooks of units and machines.
    virtual void BeforeCompile(bool silent) {}
    virtual void BeforeLoadCode() {}
    virtual void SourceChanged(TsxScript* script) {}
    void DoBeforeExecute(TsxVirtualMachine& machine, const QString& label);
    void UpdateRunningState(TsxVirtualMachine& machine);
    void SetPaused(bool value);
    bool DoDebugHook();
    void DoSingleDebugHook();
    void DoBreakpointStop();

    // Form files of form units: a bare file name (no folders, no "..")
    // looked up in the project folder, then in the program's folder; ""
    // when it is not found or not a bare name.
    QString FindFormFile(const QString& fileName) const;
    QString ProjectFolder;

    // "Button1" and "OnClick" give "Button1Click".
    static QString BuildEventHandlerName(const TComponent* instance, const QString& propName);

    void Loaded() override;

protected:
    // For subclasses that decide the class of their units and options before
    // the first unit is made.
    TsxCustomScripter(TComponent* owner, const TScripterSetup& setup);
    // The class of the units the collection makes by itself; nullptr for
    // the plain unit.
    virtual TScriptFactory NewScriptClass() const { return FScriptClass; }
    virtual bool DoCompileErrorEvent(QString& message, int row, int col, TsxScript* script);

private:
    void Construct();
    // The machine that runs a routine name of the "[id]name" form, with the
    // name part; nullptr when the name does not address a live unit.
    TsxVirtualMachine* MachineForRoutine(const QString& label, QString& routine) const;

    TScriptFactory FScriptClass = nullptr;
    std::unique_ptr<TsxClasses> FClasses;
    std::unique_ptr<TsxObjects> FDefaultInstances;
    std::unique_ptr<TObject> FInternalInstance;
    std::vector<std::unique_ptr<TsxScript>> FScripts;
    TsxScript* FCurrentScript = nullptr;
    TsxVirtualMachines::TMachineFactory FMachineFactory = nullptr;
    bool FLastRunning = false;
};

// Called with every scripter after it was read from a component stream; set
// by nothing in the system.
using TScripterHook = void (*)(TsxCustomScripter* scripter);
extern TScripterHook OnScripterLoaded;
extern TScripterHook OnScripterCreated;

} // namespace kv
