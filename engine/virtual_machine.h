#pragma once
// The stack machine that runs the instruction list of one script unit.
//
// All values of a unit live on one fixed stack of 3000 slots: the unit's
// globals at the bottom, then one frame per active routine (arguments,
// locals, temporaries). A script routine call nests a run loop on the host's
// call stack; host routines read their arguments and return their result
// through the machine. Every push and reservation is checked against the
// stack size, so no script and no loaded code can write outside it.

#include "engine/instruction.h"
#include "engine/script_value.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/object.h"

#include <QString>
#include <memory>
#include <vector>

namespace kv {

class TsxScript;
class TsxCustomScripter;
class TsxClass;
class TsxVirtualMachine;
class TsxVirtualMachines;

using TMachineNotifyEvent = void (*)(void* data, TsxVirtualMachine& machine);
struct TMachineEvent {
    TMachineNotifyEvent Code = nullptr;
    void* Data = nullptr;
    bool Assigned() const { return Code != nullptr; }
    void operator()(TsxVirtualMachine& m) const {
        if (Code) Code(Data, m);
    }
};

class TsxVirtualMachine : public TObject {
    KV_OBJECT(TsxVirtualMachine, TObject)
public:
    static constexpr int kStackSize = 3000;
    static constexpr int kTempStackSize = 50;

    explicit TsxVirtualMachine(TsxVirtualMachines* collection = nullptr);
    ~TsxVirtualMachine() override;

    // User-interface operations; the form framework's machine implements them.
    virtual void DoShowMessage(const QString& text);
    virtual bool DoInputQuery(const QString& caption, const QString& prompt, QString& value);
    virtual void DoPausedWait();
    virtual void DoRunningChanged();
    virtual void SolveAbsoluteAddressing();

    // Execution.
    virtual TScriptValue Execute(const TScriptValue& input);
    virtual TScriptValue Execute();
    TScriptValue ExecuteSubroutine(const QString& label, const TScriptValue& input);
    TScriptValue ExecuteSubroutine(const QString& label);
    TScriptValue ExecuteSubroutine(const QString& label, const std::vector<TVarRec>& input);
    TSimplifiedCode* EntryPoint(const QString& label);
    void RunInitialization(bool fireBeforeExecute = false);
    void Clear();

    // State and control.
    void Halt();
    bool Halted() const { return FHalted; }
    bool Running() const { return FRunning; }
    void SetRunning(bool value);
    bool Paused() const { return FPaused; }
    void SetPaused(bool value);
    bool Initialized() const { return FInitialized; }
    bool CallExecHookEvent() const { return FCallExecHookEvent; }
    void SetCallExecHookEvent(bool value);
    void SetAutoPause(bool value, int currentLine, int maxLevel);
    void DoDebugHook();
    void DoSingleDebugHook();
    // Hands the message to the unit's run-time error report, which raises;
    // without unit or scripter nothing happens.
    void RuntimeError(const QString& message);
    QString CurrentMethodName() const;
    QString CurrentPropertyName() const;
    TsxClass* GetCurrentClass() const;
    TsxClass* CurrentClass() const { return GetCurrentClass(); }
    TObject* CurrentObject() const { return FCurrentObject; }
    // Late binding sets the object behind an interface value as the target.
    void SetCurrentObject(TObject* value) { FCurrentObject = value; }
    void SetCurrentClass(TsxClass* value) { FCurrentClass = value; }
    const TScriptValue& CurrentOleObject() const { return FCurrentOleObject; }
    void InProcessExecute(const QString& scriptText);

    TsxScript* Script() const { return FScript; }
    TsxCustomScripter* Scripter() const { return FScripter; }
    TSimplifiedCode* CurrentInstruction() const { return FCurrentInstruction; }
    TSimplifiedCode* PrepareInstruction() const { return FPrepareInstruction; }
    TSimplifiedCode* NextInstruction() const { return FNextInstruction; }
    void SetNextInstruction(TSimplifiedCode* code) { FNextInstruction = code; }
    TSimplifiedCode* StopInstruction() const { return FStopInstruction; }
    int DebugStackLevel() const { return FDebugStackLevel; }

    const QString& LastExceptionMessage() const { return FLastExceptionMessage; }
    int LastExceptionLine() const { return FLastExceptionLine; }
    int LastExceptionCol() const { return FLastExceptionCol; }
    int LastExceptionHelpContext() const { return FLastExceptionHelpContext; }
    const QString& LastExceptionClassName() const { return FLastExceptionClassName; }

    TMachineEvent OnExecHook, OnPauseChanged, OnRunningChanged;

    // The argument interface of host routines.
    int InputArgCount() const;
    TScriptValue GetInputArg(int index) const;
    TScriptValue GetInputArgAsVariant(int index) const { return GetInputArg(index); }
    const TScriptValue& InputArgRef(int index) const; // dereferenced, without a copy
    QString GetInputArgAsString(int index) const;
    QString GetInputArgAsWideString(int index) const;
    std::int32_t GetInputArgAsInteger(int index) const;
    std::int64_t GetInputArgAsInt64(int index) const;
    std::uint64_t GetInputArgAsUInt64(int index) const;
    bool GetInputArgAsBoolean(int index) const;
    double GetInputArgAsFloat(int index) const;
    double GetInputArgAsDateTime(int index) const;
    char16_t GetInputArgAsChar(int index) const;
    char16_t GetInputArgAsWideChar(int index) const;
    TObject* GetInputArgAsObject(int index, TClass expected = nullptr) const;
    // The host class of a class value argument.
    TClass GetInputArgAsClass(int index);
    int ArrayIndexCount() const;
    TScriptValue GetArrayIndex(int dim) const;
    std::int32_t GetArrayIndexAsInteger(int dim) const;
    QString GetArrayIndexAsString(int dim) const;
    void ReturnOutputArg(const TScriptValue& value);
    void ReturnOutputArgAsVariant(const TScriptValue& value) { ReturnOutputArg(value); }
    void SetInputArg(int index, const TScriptValue& value);
    void SetInputArgIfByRef(int index, const TScriptValue& value);

    // Calls a host routine as a member call of a script would: with its
    // object or class, arguments and index values on this machine's stack.
    // A property write passes the new value as the one argument. Returns
    // what the routine put into the output slot (Empty when nothing).
    TScriptValue CallHostRoutine(const TMachineProc& routine, TObject* object, TsxClass* cls,
                                 const std::vector<TScriptValue>& args,
                                 const std::vector<TScriptValue>& indexes = {}, bool propertyWrite = false);

    // Stack access for the debugger, host routines and tests.
    int StackTop() const { return FStackTop; }
    int InstructionCount() const;
    int StackBase() const { return FStackBase; }
    const TScriptValue& StackSlot(int index) const;
    TScriptValue& StackSlot(int index);
    int InitialStackTop() const { return FInitialStackTop; }
    // Options that the scripter mirrors here for the run loop.
    bool FastSolving() const { return FFastSolving; }
    void SetFastSolving(bool value) { FFastSolving = value; }

    // Errors of the stacks; also used by handlers.
    [[noreturn]] static void StackOverflow();
    [[noreturn]] static void StackUnderflow();

private:
    friend struct TsxMachineOps;
    friend class TsxVirtualMachines;

    struct TFrame {
        int StackTop, StackBase, InputBase, OutputBase, InputOffset, OutputOffset;
        TSimplifiedCode* PrepareInstruction;
        int CurrentInputArgBase, CurrentArrayIndexBase, CurrentOutputArgIndex;
        TSimplifiedCode* NextInstruction;
    };

    int RunInstructions(int argCount);
    int RestoreFrame(const TFrame& frame);
    void RunOneStep(); // the per-instruction steps after the handler (pause, hooks)
    bool RecordRuntimeException(const Exception& error);
    void RecordLastError(const Exception& error);
    void ClearLastError();
    void CheckNotHalted() const;
    void UpdateStepFlag() { FStepChecks = FAutoPause || FPaused || FCallExecHookEvent; }
    TScriptValue RunFromEntry(const QString& label, const TScriptValue* args, int argCount);
    void PrepareExecution(const QString& label);
    QString StackContentText() const;

    // Checked slot access: index must lie inside the stack.
    TScriptValue& Slot(int index) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(kStackSize)) StackOverflow();
        return FProcStack[index];
    }
    TScriptValue& Push() {
        if (FStackTop >= kStackSize) StackOverflow();
        return FProcStack[FStackTop++];
    }

    TsxScript* FScript = nullptr;
    TsxCustomScripter* FScripter = nullptr;
    TObject* FCurrentObject = nullptr;
    TsxClass* FCurrentClass = nullptr;
    TScriptValue FCurrentOleObject;
    int FStackTop = 0;
    int FStackBase = 0;
    int FInputBase = 0;
    int FOutputBase = 0;
    int FInputOffset = 0;
    int FOutputOffset = 0;
    int FCurrentInputArgBase = 0;
    int FCurrentArrayIndexBase = 0;
    int FCurrentOutputArgIndex = 0;
    TSimplifiedCode* FNextInstruction = nullptr;
    TSimplifiedCode* FCurrentInstruction = nullptr;
    QString FLastExceptionMessage;
    int FLastExceptionLine = 0;
    int FLastExceptionCol = 0;
    int FLastExceptionHelpContext = 0;
    QString FLastExceptionClassName;
    TSimplifiedCode* FPrepareInstruction = nullptr;
    bool FHalted = false;
    bool FRunning = false;
    bool FPaused = false;
    bool FCallExecHookEvent = false;
    bool FStepChecks = false; // any of auto-pause, paused, exec hook
    TSimplifiedCode* FMainBegin = nullptr;
    int FInitialStackTop = 0;
    TSimplifiedCode* FStopInstruction = nullptr;
    bool FInitialized = false;
    int FInTryExcept = 0;
    bool FFastSolving = true;
    bool FAutoPause = false;
    int FAutoPauseCurLine = 0;
    int FTempStackTop = 0;
    int FDebugStackLevel = 0;
    int FMaxPauseStackLevel = 0;
    QString FTempCurrentPropertyName;
    // The record a host routine called from outside a script sees as its
    // current instruction (argument and index counts).
    TSimplifiedCode FHostCallRecord;
    // Temporaries of open-array executions: kept until the top-level run
    // ends, because references to them may have been stored.
    std::vector<std::shared_ptr<std::vector<TScriptValue>>> FOpenArrayTemps;

    TScriptValue FProcStack[kStackSize];
    TScriptValue FTempStack[kTempStackSize];
};

// The machines of a unit; item 0 is the unit's own machine.
class TsxVirtualMachines : public TObject {
    KV_OBJECT(TsxVirtualMachines, TObject)
public:
    using TMachineFactory = TsxVirtualMachine* (*)(TsxVirtualMachines* collection);

    explicit TsxVirtualMachines(TsxScript* owner = nullptr, TMachineFactory factory = nullptr);
    ~TsxVirtualMachines() override;

    TsxVirtualMachine* Add();
    TsxVirtualMachine* Items(int index) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    // Frees every machine but the first and clears the first.
    void ClearKeepFirst();
    TsxScript* Owner() const { return FOwner; }

private:
    TsxScript* FOwner;
    TMachineFactory FFactory;
    std::vector<std::unique_ptr<TsxVirtualMachine>> FItems;
};

} // namespace kv
