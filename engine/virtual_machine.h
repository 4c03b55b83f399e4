#pragma once
// The stack machine that runs the instruction list of one script unit.
//
// All values of a unit live on one fixed stack of 3000 slots: the unit's
// globals at the bottom, then one frame per active routine (arguments,
// locals, temporaries). Routine calls and protected blocks are frames on
// the machine's own frame stack, run by one loop: a script call does not
// nest a C++ call. Host routines read their arguments and return their
// result through the machine; one that starts an execution on the machine
// nests a run of the loop. Every push and reservation is checked against
// the stack size, so no script and no loaded code can write outside it.
//
// The machine runs the unit's execution form (records fused and specialised
// when the unit was bound) and switches to the records as the compiler
// emitted them whenever a hook, a pause, stepping or breakpoints are on.

#include "engine/instruction.h"
#include "engine/machine_host.h"
#include "engine/script_value.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/object.h"

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class TComponent;
class TsxScript;
class TsxScriptBreakPoints;
class TsxDebugWatch;
class TsxDebugWatches;
class TsxScripterWatch;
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
    // Routine calls that may be active at once, nested executions included.
    // A routine that uses stack slots runs out of slots first.
    static constexpr int kMaxCallDepth = kStackSize;

    explicit TsxVirtualMachine(TsxVirtualMachines* collection = nullptr);
    ~TsxVirtualMachine() override;

    // User-interface operations; the form framework's machine implements them.
    virtual void DoShowMessage(const QString& text);
    virtual bool DoInputQuery(const QString& caption, const QString& prompt, QString& value);
    virtual void DoPausedWait();
    virtual void DoRunningChanged();
    // Binds the unit's records before a run (through the unit).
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
    // From the run watch's thread (run_watch.h): look up between two
    // records and ask the watcher whether to stop.
    void RequestLongRunCheck() {
        FLongRunAsked.store(true, std::memory_order_relaxed);
        FSlowPath.store(true, std::memory_order_relaxed);
    }
    bool Halted() const { return FHalted; }
    bool Running() const { return FRunning; }
    // An except block of the running code will catch what is raised now.
    bool InTryExcept() const { return FInTryExcept > 0; }
    bool CodeRunning() const override { return FRunning; }
    void SetRunning(bool value);
    bool Paused() const { return FPaused; }
    void SetPaused(bool value);
    // The flag alone, without telling anyone (the scripter's Paused writer
    // sets it on every unit's machine).
    void SetPausedFlag(bool value);
    bool Initialized() const { return FInitialized; }
    bool CallExecHookEvent() const { return FCallExecHookEvent; }
    void SetCallExecHookEvent(bool value);
    void SetAutoPause(bool value, int currentLine, int maxLevel);
    // Set by the debugger while breakpoints are placed in the unit's records.
    bool BreakpointsActive() const { return FBreakpointsActive; }
    void SetBreakpointsActive(bool value);
    // Whether runs use the unit's execution form when nothing needs the
    // emitted records (on by default; off runs the emitted records only).
    bool UseExecutionForm() const { return FUseExecutionForm; }
    void SetUseExecutionForm(bool value);
    // The scripter's OnDebugHook, reached through the machine; empty, and
    // not kept, when the machine has no scripter.
    std::function<void(TObject*)> OnDebugHook() const;
    void SetOnDebugHook(std::function<void(TObject*)> handler);
    // The scripter's OnDebugHook; false when it has none.
    bool DoDebugHook();
    void DoSingleDebugHook();
    // Hands the message to the unit's run-time error report, which raises;
    // without unit or scripter nothing happens.
    void RuntimeError(const QString& message);
    QString CurrentMethodName() const;
    QString CurrentPropertyName() const;
    TsxClass* GetCurrentClass() const;
    TsxClass* CurrentClass() const { return GetCurrentClass(); }
    TObject* CurrentObject() const { return FRegs.CurrentObject; }
    // Late binding sets the object behind an interface value as the target.
    void SetCurrentObject(TObject* value) { FRegs.CurrentObject = value; }
    void SetCurrentClass(TsxClass* value) { FRegs.CurrentClass = value; }
    const TScriptValue& CurrentOleObject() const { return FCurrentOleObject; }
    // Compiles the text as a temporary debug unit inside the routine that
    // runs and runs it there, on this machine's stack.
    void InProcessExecute(const QString& scriptText);
    // The two halves of every evaluation in the paused routine: compiling a
    // debug unit against the routine's symbols and frame, and running it on
    // this machine (a watch given takes the value of the unit's variable).
    void CompileDebugScript(TsxScript* debugScript);
    void EvaluateDebugScript(TsxScript* debugScript, TsxScripterWatch* scripterWatch,
                             TsxDebugWatch* debugWatch);
    TsxDebugWatches* DebugWatches() const { return FDebugWatches.get(); }
    // The run unit of a form instance of the class being called: a copy of
    // the form unit with the form as its default instance and "Self".
    TsxScript* CreateFormRunScript(TComponent* AForm);

    // ---- the debugger (on the records as the compiler emitted them)
    // The first record of the unit whose source row is `row` (1-based),
    // nullptr when none; rows are known once the positions are expanded.
    TSimplifiedCode* InstructionByLine(int row) const;
    // The row of the record to run next, -1 when there is none.
    int DebugExecutionLine() const;
    TsxScriptBreakPoints* BreakPoints() const { return FBreakPoints.get(); }
    // While paused: runs the next record and pauses again; a routine call
    // pauses inside the routine, after its entry.
    void DebugTraceInto();
    // While paused: runs the next record, a routine call to its end, and
    // pauses again.
    void DebugStepOver();
    // While paused: runs until the row changes, at any depth, not in the
    // routines called, or after the current routine returned.
    void DebugTraceIntoLine();
    void DebugStepOverLine();
    void DebugRunUntilReturn();
    // Runs (starting the unit when it is not running) until the record is
    // reached; a temporary breakpoint stops there and goes.
    void DebugRunToPoint(TSimplifiedCode* instruction);
    // The same to a row, through a line break of the unit: one set now
    // stays; one set once the unit is compiled goes when it stops the run.
    void DebugRunToLine(int line);
    // Removes the breakpoint on the record, or sets one: true when one was
    // removed.
    bool DebugToggleBreakPoint(TSimplifiedCode* instruction);
    // The same on the first record of a row; answers that record.
    TSimplifiedCode* DebugToggleBreakLine(int line);
    // A breakpoint stopped the machine (the scripter's OnBreakpointStop).
    void NotifyBreakpointStop();

    // The unit and scripter this machine belongs to, for host routines; the
    // machine itself reaches them through its host only.
    TsxScript* Script() const { return FScript; }
    TsxCustomScripter* Scripter() const { return FScripter; }
    TsxMachineHost* Host() const { return FHost; }
    // The record running, as the compiler emitted it.
    TSimplifiedCode* CurrentInstruction() const { return FRegs.CurrentInstruction; }
    TSimplifiedCode* PrepareInstruction() const { return FRegs.Routine.PrepareInstruction; }
    TSimplifiedCode* NextInstruction() const { return FRegs.NextInstruction; }
    void SetNextInstruction(TSimplifiedCode* code) { FRegs.NextInstruction = code; }
    TSimplifiedCode* StopInstruction() const { return FStopInstruction; }
    int DebugStackLevel() const { return FRegs.DebugStackLevel; }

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
    int StackTop() const { return FRegs.StackTop; }
    int InstructionCount() const;
    int StackBase() const { return FRegs.Routine.StackBase; }
    const TScriptValue& StackSlot(int index) const;
    TScriptValue& StackSlot(int index);
    int InitialStackTop() const { return FInitialStackTop; }
    // Options that the scripter mirrors here for the run loop.
    bool FastSolving() const { return FFastSolving; }
    void SetFastSolving(bool value) { FFastSolving = value; }

    // Errors of the stacks; also used by handlers.
    [[noreturn]] static void StackOverflow();
    // Raises "Stack overflow" when the host's stack has no room left for a run.
    static void CheckNativeStack();
    [[noreturn]] static void StackUnderflow();

private:
    friend struct TsxMachineOps;
    friend class TsxVirtualMachines;

    // The registers of the running routine's frame: a call keeps the
    // caller's in its frame and the return puts them back as one value.
    struct TRoutineRegisters {
        int StackBase = 0; // the frame base
        int InputBase = 0;
        int InputOffset = 0;
        // The first slot above the routine's locals, kept with the frame
        // base and the entry (the fused records test it per record).
        int LocalFloor = 0;
        TSimplifiedCode* PrepareInstruction = nullptr; // the routine's entry
    };
    // A routine call or a protected block on the frame stack. An entry
    // frame starts each run of the loop (a top-level or nested execution,
    // the unit's initialization); a run ends when its entry frame is left.
    // Entry and call frames need no look at each record; the others do.
    enum class TFrameKind : std::uint8_t { Entry, Call, Initialization, Finally, Except };
    enum class TBlockPhase : std::uint8_t {
        Protected,         // the protected part runs
        Handler,           // the finally or except block runs
        HandlerAfterError, // the finally block runs for an error that goes on afterwards
    };
    struct TFrame {
        TFrameKind Kind;
        TBlockPhase Phase;
        // A call whose result the return pushes (the call and the push of
        // its output were fused); Result is the push record itself.
        bool PushResult;
        // Entry and call frames: the top when the routine was entered (its
        // frame base); calls also what the caller gets back on return.
        int EntryTop;
        int ArgCount, OutputBase;
        TRoutineRegisters Caller; // calls: the caller's, put back on return
        TSimplifiedCode* ReturnTo;
        TSimplifiedCode* Result;
        // Protected blocks: the index range [First, Limit) that runs, the
        // top to reset to on an error, the handler and the block's end; the
        // record control left the protected part for, or the failing record
        // and the error that go on after the finally block.
        int First, Limit, SavedTop;
        TSimplifiedCode* Handler;
        TSimplifiedCode* End;
        TSimplifiedCode* Left;
        std::exception_ptr Pending;
    };

    // The run loop: runs from `start` until the entry frame on top of the
    // frame stack is left; answers the number of values left above the
    // entry top. Errors that leave the run propagate.
    int Run(TSimplifiedCode* start);
    // After a record: the steps of hooks and pauses, the ends of protected
    // blocks, routine returns; answers the record to run next, nullptr when
    // the run's entry frame was left.
    TSimplifiedCode* Resume(TSimplifiedCode* ran, TSimplifiedCode* next);
    // An error raised at a record: unwinds frame by frame to a handler
    // (answering where the run goes on) or out of the run (raising).
    TSimplifiedCode* Unwind(std::exception_ptr error, TSimplifiedCode* at);
    // The frame-stack part of Resume: `next` against the frame on top.
    TSimplifiedCode* Continue(TSimplifiedCode* next);
    TSimplifiedCode* EndBlock(TSimplifiedCode* next);
    TSimplifiedCode* ReturnFromCall();
    // The error that goes on when an error leaves a routine: the unit's
    // report of it, or the error itself inside a try-except and when it was
    // reported already; nullptr when the report did not raise.
    std::exception_ptr ErrorLeavingRoutine(std::exception_ptr error, const TSimplifiedCode* at);
    // Puts back the caller's registers of a call frame or an entry frame's top.
    void LeaveRoutineFrame(const TFrame& frame);
    TFrame& PushFrame(TFrameKind kind);
    void PopFrame();
    TFrame& TopFrame() { return FFrames.data()[FRegs.FrameCount - 1]; }
    void GrowFrames();
    // The handlers of calls and protected blocks: push their frame and
    // answer the record to run next.
    TSimplifiedCode* EnterCall(TSimplifiedCode& call) { return EnterCall(call, call.Next, nullptr); }
    // A call whose return pushes its first result and goes on at returnTo;
    // result is the record that would push it.
    TSimplifiedCode* EnterCall(TSimplifiedCode& call, TSimplifiedCode* returnTo, TSimplifiedCode* result);
    TSimplifiedCode* EnterBlock(TSimplifiedCode& tryRecord, TFrameKind kind);
    int IndexOrEnd(const TSimplifiedCode* code) const { return code ? code->FIndex : InstructionCount(); }
    void RunOneStep(); // the per-instruction steps of hooks and pauses
    // Pauses after whole records at a call depth up to `level` (stepping).
    void StepRecords(int level);
    // The record in the form the machine runs now.
    TSimplifiedCode* InRunForm(TSimplifiedCode* code) const {
        if (code && code->FDerived != FRegs.RunDerived && code->FTwin) return code->FTwin;
        return code;
    }
    void UpdateRunForm();
    void UpdateSlowPath() {
        FBaseSlow = FStepChecks || FRegs.RunDerived != FWantDerived;
        FSlowPath.store(FBaseSlow || (FRegs.FrameCount > 0 && TopFrame().Kind > TFrameKind::Call),
                        std::memory_order_relaxed);
    }
    void RecordLastError(const Exception& error);
    void ClearLastError();
    void CheckNotHalted() const;
    void UpdateStepFlag();
    // The watcher asked: true when the run is to stop (every unit halted).
    bool AskToStopLongRun();
    TScriptValue RunFromEntry(const QString& label, const TScriptValue* args, int argCount);
    void PrepareExecution(const QString& label);
    QString StackContentText() const;
    QString StackSlotText(const TScriptValue& value) const;

    // Checked slot access: index must lie inside the stack.
    TScriptValue& Slot(int index) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(kStackSize)) StackOverflow();
        return FProcStack[index];
    }
    TScriptValue& Push() {
        if (FRegs.StackTop >= kStackSize) StackOverflow();
        return FProcStack[FRegs.StackTop++];
    }

    // The machine's registers: the stack and the running routine's frame,
    // the slots of the host call under way, the frame stack's depth, the
    // records around the running one and the object and class the next
    // host call addresses. A nested run and an evaluation in a paused
    // routine save them as one value and put them back as one.
    struct TRegisters {
        int StackTop = 0;
        TRoutineRegisters Routine;
        int OutputBase = 0;
        // Output slots from here on were not pushed by the routine that
        // returned last, nor written by the host routine called last: they
        // read as Null, not as what an earlier push left.
        int OutputLimit = kStackSize;
        int OutputOffset = 0;
        int CurrentInputArgBase = 0;
        int CurrentArrayIndexBase = 0;
        int CurrentOutputArgIndex = 0;
        int FrameCount = 0;
        int DebugStackLevel = 0; // the call and entry frames among them
        // Written by the run loop only where hooks, host routines and error
        // reports read them; the loop keeps the running record in a local.
        TSimplifiedCode* NextInstruction = nullptr;
        TSimplifiedCode* CurrentInstruction = nullptr;
        TObject* CurrentObject = nullptr;
        TsxClass* CurrentClass = nullptr;
        bool RunDerived = false; // records run in the execution form
    };

    TsxMachineHost* FHost = nullptr;
    TsxScript* FScript = nullptr;
    TsxCustomScripter* FScripter = nullptr;
    TScriptValue FCurrentOleObject;
    TRegisters FRegs;
    // After the frame base or the running routine's entry changed.
    void UpdateLocalFloor() {
        TRoutineRegisters& r = FRegs.Routine;
        r.LocalFloor = r.PrepareInstruction ? r.StackBase + r.PrepareInstruction->LocalCount() : 0;
    }
    QString FLastExceptionMessage;
    int FLastExceptionLine = 0;
    int FLastExceptionCol = 0;
    int FLastExceptionHelpContext = 0;
    QString FLastExceptionClassName;
    bool FHalted = false;
    bool FRunning = false;
    bool FPaused = false;
    // Evaluations of watch texts under way on this thread, on any machine:
    // while one runs no breakpoint stops a run.
    static thread_local int FWatchEvaluations;
    bool FCallExecHookEvent = false;
    bool FStepChecks = false; // any of auto-pause, paused, exec hook
    bool FBreakpointsActive = false;
    bool FUseExecutionForm = true;
    // The form records should run in (FRegs.RunDerived is the one they run
    // in now), and whether the loop has to look after a record (steps, a
    // protected block on top, a change of form).
    bool FWantDerived = false;
    // Atomic (relaxed: plain loads and stores) because the run watch's
    // thread sets it, with FLongRunAsked, to bring the loop to a look-up.
    std::atomic<bool> FSlowPath{false};
    bool FBaseSlow = false; // the slow path whatever the frame on top
    std::atomic<bool> FLongRunAsked{false};
    // The watcher stopped the run: it ends with a run-time error.
    bool FLongRunStopped = false;
    TSimplifiedCode* FMainBegin = nullptr;
    int FInitialStackTop = 0;
    TSimplifiedCode* FStopInstruction = nullptr;
    bool FInitialized = false;
    int FInTryExcept = 0;
    bool FFastSolving = true;
    bool FAutoPause = false;
    // Stepping by records: pause once a record has run at this depth or
    // above (-1: not stepping).
    int FStepRecordLevel = -1;
    std::unique_ptr<TsxScriptBreakPoints> FBreakPoints;
    std::unique_ptr<TsxDebugWatches> FDebugWatches;
    int FAutoPauseCurLine = 0;
    int FTempStackTop = 0;
    int FMaxPauseStackLevel = 0;
    QString FTempCurrentPropertyName;
    // The record a host routine called from outside a script sees as its
    // current instruction (argument and index counts).
    TSimplifiedCode FHostCallRecord;
    // Temporaries of open-array executions: kept until the top-level run
    // ends, because references to them may have been stored.
    std::vector<std::shared_ptr<std::vector<TScriptValue>>> FOpenArrayTemps;
    std::vector<TFrame> FFrames;
    int FRunCount = 0;                     // what the last run left above its entry top
    TSimplifiedCode* FRethrowAt = nullptr; // the failing record of an error raised again

    TScriptValue FProcStack[kStackSize];
    TScriptValue FTempStack[kTempStackSize];
};

// The machines of a unit; item 0 is the unit's own machine.
class TsxVirtualMachines : public TObject {
    KV_OBJECT(TsxVirtualMachines, TObject)
public:
    using TMachineFactory = TsxVirtualMachine* (*)(TsxVirtualMachines* collection);

    // The unit's machines reach the unit and its scripter through the host.
    explicit TsxVirtualMachines(TsxScript* owner = nullptr, TMachineFactory factory = nullptr,
                                TsxMachineHost* host = nullptr, TsxCustomScripter* scripter = nullptr);
    ~TsxVirtualMachines() override;

    TsxVirtualMachine* Add();
    TsxVirtualMachine* Items(int index) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    // Frees every machine but the first and clears the first.
    void ClearKeepFirst();
    TsxScript* Owner() const { return FOwner; }
    TsxMachineHost* Host() const { return FHost; }
    TsxCustomScripter* Scripter() const { return FScripter; }

private:
    TsxScript* FOwner;
    TsxMachineHost* FHost;
    TsxCustomScripter* FScripter;
    TMachineFactory FFactory;
    std::vector<std::unique_ptr<TsxVirtualMachine>> FItems;
};

} // namespace kv
