#include "engine/virtual_machine.h"

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/machine_ops.h"
#include "engine/run_watch.h"
#include "engine/script_breakpoints.h"
#include "engine/script_dialogs.h"
#include "engine/script_watches.h"
#include "engine/scripter.h"
#include "platform/rtl/deferred_free.h"
#include "platform/rtl/names.h"
#include "platform/rtl/native_stack.h"

#include <new>

namespace kv {

namespace {

// Frames of all kinds that may be active at once; calls are bounded by
// kMaxCallDepth long before, protected blocks by the nesting in the code.
constexpr int kMaxFrames = 1 << 16;

// Stack a nested execution leaves free on its thread.
constexpr std::size_t kNativeStackReserve = 512 * 1024;
// Runs in progress on a thread, one inside another, over all machines.
constexpr int kMaxChainedRuns = 256;

// The exception object an exception pointer holds, when it is one of ours.
const Exception* ExceptionOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return &e;
    } catch (...) {
        return nullptr;
    }
}

const TSimplifiedCode* CanonicalOf(const TSimplifiedCode* code) {
    return code ? code->Canonical() : nullptr;
}
TSimplifiedCode* CanonicalOf(TSimplifiedCode* code) {
    return code ? code->Canonical() : nullptr;
}
bool SameRecord(const TSimplifiedCode* a, const TSimplifiedCode* b) {
    return CanonicalOf(a) == CanonicalOf(b);
}

} // namespace

// ---------------------------------------------------------------- construction

TsxVirtualMachine::TsxVirtualMachine(TsxVirtualMachines* collection) {
    if (collection) {
        FScript = collection->Owner();
        FScripter = collection->Scripter();
        FHost = collection->Host();
    }
    FFrames.resize(16);
    FBreakPoints = std::make_unique<TsxScriptBreakPoints>(this);
    FDebugWatches = std::make_unique<TsxDebugWatches>(this);
    // A new machine's slots are empty (Clear sets them to Null).
}

TsxVirtualMachine::~TsxVirtualMachine() = default;

void TsxVirtualMachine::Clear() {
    FBreakPoints->Clear();
    FRegs.DebugStackLevel = 0;
    FRunning = false;
    FMainBegin = nullptr;
    FInitialized = false;
    FInTryExcept = 0;
    for (auto& slot : FProcStack)
        if (!slot.IsNull()) slot.SetNull();
    FOpenArrayTemps.clear();
}

// ---------------------------------------------------------------- user interface

void TsxVirtualMachine::DoShowMessage(const QString& text) {
    if (TsxScriptDialogs* dialogs = ScriptDialogs()) dialogs->ShowMessage(text);
}
bool TsxVirtualMachine::DoInputQuery(const QString& caption, const QString& prompt, QString& value) {
    TsxScriptDialogs* dialogs = ScriptDialogs();
    return dialogs && dialogs->InputQuery(caption, prompt, value);
}
void TsxVirtualMachine::DoPausedWait() {
    // Without a user interface a pause cannot be waited for: end it.
    SetPaused(false);
}

void TsxVirtualMachine::DoRunningChanged() {
    OnRunningChanged(*this);
    if (FHost) FHost->RunningChanged(*this);
}

// ---------------------------------------------------------------- state and control

void TsxVirtualMachine::Halt() {
    FRegs.CurrentInstruction = nullptr;
    FRegs.NextInstruction = nullptr;
    FHalted = FRunning;
    SetPaused(false);
}

void TsxVirtualMachine::SetRunning(bool value) {
    if (value == FRunning) return;
    if (value) Execute(TScriptValue::Null());
    else Halt();
}

void TsxVirtualMachine::SetPaused(bool value) {
    if (value == FPaused) return;
    FPaused = value;
    UpdateStepFlag();
    if (FHost) FHost->PausedChanged(value);
    OnPauseChanged(*this);
}

void TsxVirtualMachine::SetPausedFlag(bool value) {
    FPaused = value;
    UpdateStepFlag();
}

void TsxVirtualMachine::SetCallExecHookEvent(bool value) {
    FCallExecHookEvent = value;
    UpdateStepFlag();
}

void TsxVirtualMachine::SetAutoPause(bool value, int currentLine, int maxLevel) {
    FAutoPause = value;
    FAutoPauseCurLine = currentLine;
    FMaxPauseStackLevel = maxLevel;
    UpdateStepFlag();
}

void TsxVirtualMachine::SetBreakpointsActive(bool value) {
    FBreakpointsActive = value;
    UpdateStepFlag();
}

void TsxVirtualMachine::SetUseExecutionForm(bool value) {
    FUseExecutionForm = value;
    UpdateStepFlag();
}

void TsxVirtualMachine::UpdateStepFlag() {
    FStepChecks = FAutoPause || FPaused || FCallExecHookEvent || FStepRecordLevel >= 0;
    UpdateRunForm();
    UpdateSlowPath();
}

void TsxVirtualMachine::UpdateRunForm() {
    // The execution form runs only while nothing watches single records.
    const TSimplifiedCode* first = FHost ? FHost->FirstInstruction() : nullptr;
    FWantDerived = FUseExecutionForm && !FStepChecks && !FBreakpointsActive && first && first->FTwin;
}

bool TsxVirtualMachine::DoDebugHook() {
    return FHost && FHost->DebugHook();
}

void TsxVirtualMachine::DoSingleDebugHook() {
    if (FHost) FHost->SingleDebugHook();
}

void TsxVirtualMachine::RuntimeError(const QString& message) {
    if (FHost) FHost->RuntimeError(message);
}

QString TsxVirtualMachine::CurrentMethodName() const {
    const TSimplifiedCode* c = FRegs.CurrentInstruction;
    if (FRunning && c && (c->OpCode == inCallProc || c->OpCode == inCallClassProc) && c->vSmallInt == 1)
        return c->vString;
    return QString();
}

QString TsxVirtualMachine::CurrentPropertyName() const {
    if (!FTempCurrentPropertyName.isEmpty()) return FTempCurrentPropertyName;
    const TSimplifiedCode* c = FRegs.CurrentInstruction;
    if (FRunning && c && (c->OpCode == inCallProc || c->OpCode == inCallClassProc) && c->vSmallInt != 1)
        return c->vString;
    return QString();
}

TsxClass* TsxVirtualMachine::GetCurrentClass() const {
    if (FRegs.CurrentClass) return FRegs.CurrentClass;
    if (FRegs.CurrentObject && FHost) return FHost->ClassByName(FRegs.CurrentObject->ClassName());
    return nullptr;
}

void TsxVirtualMachine::CheckNotHalted() const {
    if (FHalted)
        RaiseScripterFatal(QStringLiteral("Script execution is being halted. A new execution can only start after "
                                          "the current execution finishes."));
}

// ---------------------------------------------------------------- stacks

// Every run, of this machine or of another one a host routine or a unit's
// creation started, goes on the host's stack: it needs room there for the
// host routines between it and the next one.
thread_local int TsxVirtualMachine::FWatchEvaluations = 0;

void TsxVirtualMachine::CheckNativeStack() {
    if (NativeStackLeft() < kNativeStackReserve) StackOverflow();
}

void TsxVirtualMachine::StackOverflow() { throw EsxRuntimeError(QStringLiteral("Stack overflow")); }
void TsxVirtualMachine::StackUnderflow() { throw EsxRuntimeError(QStringLiteral("Stack underflow")); }

const TScriptValue& TsxVirtualMachine::StackSlot(int index) const {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kStackSize)) StackOverflow();
    return FProcStack[index];
}

TScriptValue& TsxVirtualMachine::StackSlot(int index) { return Slot(index); }

int TsxVirtualMachine::InstructionCount() const {
    return FHost ? FHost->InstructionCount() : 0;
}

// ---------------------------------------------------------------- resolution

void TsxVirtualMachine::SolveAbsoluteAddressing() {
    if (FHost) FHost->BindCode(*this);
}

// ---------------------------------------------------------------- initialization

void TsxVirtualMachine::RunInitialization(bool fireBeforeExecute) {
    if (FInitialized || !FHost || !FHost->CodeCompiled() || FRegs.Routine.PrepareInstruction) return;
    if (fireBeforeExecute) FHost->BeforeExecute(*this, QString());
    CheckNotHalted();
    CheckNativeStack();
    FHost->PrepareCode(*this, false);
    FRegs.NextInstruction = nullptr;
    // The records before the first routine entry initialize the globals.
    TSimplifiedCode* first = FHost->FirstInstruction();
    FMainBegin = first;
    if (first && first->OpCode != inPrepare) {
        const bool savedDerived = FRegs.RunDerived;
        UpdateRunForm();
        FRegs.RunDerived = FWantDerived;
        PushFrame(TFrameKind::Initialization).EntryTop = FRegs.StackTop;
        try {
            Run(first);
        } catch (...) {
            FRegs.RunDerived = savedDerived;
            UpdateSlowPath();
            throw;
        }
        FRegs.RunDerived = savedDerived;
        UpdateSlowPath();
    }
    FRegs.CurrentInstruction = FMainBegin;
    FInitialStackTop = FRegs.StackTop;
    FInitialized = true;
}

TSimplifiedCode* TsxVirtualMachine::EntryPoint(const QString& label) {
    if (FHost)
        for (TSimplifiedCode* c = FHost->FirstInstruction(); c; c = c->Next)
            if (c->OpCode == inPrepare && SameName(c->vString, label)) return c;
    RuntimeError(QStringLiteral("Subroutine '%1' does not exist in script").arg(label));
    return nullptr;
}

// ---------------------------------------------------------------- execution

TScriptValue TsxVirtualMachine::Execute(const TScriptValue& input) { return ExecuteSubroutine(QString(), input); }

TScriptValue TsxVirtualMachine::Execute() { return Execute(TScriptValue::Null()); }

TScriptValue TsxVirtualMachine::ExecuteSubroutine(const QString& label) {
    return ExecuteSubroutine(label, TScriptValue::Null());
}

void TsxVirtualMachine::PrepareExecution(const QString& label) {
    if (FHost) FHost->BeforeExecute(*this, label);
    CheckNotHalted();
    if (!FHost) return;
    FHost->PrepareCode(*this, true);
    if (!label.isEmpty() && !FHost->HasRoutine(label))
        RuntimeError(QStringLiteral("Subroutine '%1' does not exist in script").arg(label));
}

TScriptValue TsxVirtualMachine::ExecuteSubroutine(const QString& label, const TScriptValue& input) {
    PrepareExecution(label);
    // The arguments: none for Null, the elements of an array from index 0,
    // or the value itself.
    std::vector<TScriptValue> args;
    const TScriptValue& in = input.Deref();
    if (in.IsArray()) {
        const int high = in.ArrayHighBound(1);
        for (int i = 0; i <= high; ++i) args.push_back(in.ArrayGet(i));
    } else if (!in.IsNull()) {
        args.push_back(input);
    }
    return RunFromEntry(label, args.data(), static_cast<int>(args.size()));
}

TScriptValue TsxVirtualMachine::ExecuteSubroutine(const QString& label, const std::vector<TVarRec>& input) {
    PrepareExecution(label);
    // Arguments the routine takes by reference get a reference to a
    // temporary copy, which flows back to variant elements afterwards.
    auto temps = std::make_shared<std::vector<TScriptValue>>();
    temps->reserve(input.size());
    for (const TVarRec& rec : input) temps->push_back(VarRecToScriptValue(rec));
    std::vector<TScriptValue> args;
    args.reserve(temps->size());
    for (std::size_t i = 0; i < temps->size(); ++i) {
        if (!label.isEmpty() && FHost && FHost->IsByRefArgument(label, static_cast<int>(i)))
            args.push_back(ScriptValueReference(&(*temps)[i]));
        else
            args.push_back((*temps)[i]);
    }
    // Kept alive until the top-level execution ends: references to the
    // temporaries may have been stored by the script.
    FOpenArrayTemps.push_back(temps);
    // A unit without code or without a main block returns Null before the
    // execution starts.
    if (!FHost || FHost->InstructionCount() == 0 || (label.isEmpty() && FInitialized && !FMainBegin))
        return TScriptValue::Null();
    TScriptValue result = RunFromEntry(label, args.data(), static_cast<int>(args.size()));
    for (std::size_t i = 0; i < input.size(); ++i)
        if (input[i].VType == vtVariant && input[i].VVariant) *input[i].VVariant = (*temps)[i];
    return result;
}

TScriptValue TsxVirtualMachine::RunFromEntry(const QString& label, const TScriptValue* args, int argCount) {
    CheckNativeStack();
    // Runs started inside runs (host routines, events, objects of class
    // units made by their own main blocks) are counted on the thread, over
    // all machines.
    static thread_local int tChainedRuns = 0;
    if (tChainedRuns >= kMaxChainedRuns) StackOverflow();
    struct TChainedRun {
        TChainedRun() { ++tChainedRuns; }
        ~TChainedRun() { --tChainedRuns; }
    } const chained;
    // The execution starts.
    ClearLastError();
    // What the run changes and a nested run puts back when it ends.
    const TRegisters saved = FRegs;
    const bool nested = FRegs.Routine.PrepareInstruction != nullptr;
    const TsxMachineHost::TRunContext context = FHost ? FHost->EnterRun() : TsxMachineHost::TRunContext{};
    const bool wasRunning = FRunning;
    FRunning = true;

    auto finish = [&]() {
        const TRegisters ran = FRegs;
        FRegs = saved;
        if (!nested) {
            FRegs.OutputLimit = kStackSize;
            // A top-level run leaves the stack and the last record as it
            // ended, and nothing to run next.
            FRegs.StackTop = ran.StackTop;
            FRegs.CurrentInstruction = ran.CurrentInstruction;
            FRegs.NextInstruction = nullptr;
            if (!FHost || !FHost->PreventStackInitialization()) {
                const int globals = FHost ? FHost->GlobalCount() : 0;
                for (int i = kStackSize - 1; i >= globals && i >= 0; --i)
                    if (!FProcStack[i].IsEmpty()) FProcStack[i].Clear();
            }
            FCurrentOleObject.Clear();
            FRunning = wasRunning && nested;
            // However the top-level execution ended, a halt it saw is over.
            FHalted = false;
            FOpenArrayTemps.clear();
            DoRunningChanged();
        }
        UpdateSlowPath();
        if (!context.ScripterWasRunning) SetPaused(false);
        if (FHost) FHost->LeaveRun(context);
        // Objects freed while this run stood on them go once it is over.
        FreeDeferredObjectsLater();
    };

    TScriptValue result = TScriptValue::Null();
    try {
        // Where the run's stack starts.
        if (nested) {
            FRegs.StackTop = FRegs.OutputBase;
        } else {
            DoRunningChanged();
            if (!FHost || !FHost->PreventStackInitialization()) {
                const int globals = FHost ? FHost->GlobalCount() : 0;
                for (int i = std::max(globals, 0); i < kStackSize; ++i)
                    if (!FProcStack[i].IsNull()) FProcStack[i].SetNull();
            }
            if (FInitialized) {
                FRegs.StackTop = FInitialStackTop;
            } else {
                FRegs.StackTop = 0;
                RunInitialization(false);
            }
        }
        // The entry.
        TSimplifiedCode* entry = label.isEmpty() ? FMainBegin : EntryPoint(label);
        FRegs.CurrentInstruction = entry;
        if (entry && InstructionCount() > 0) {
            if (entry->OpCode != inPrepare) {
                RuntimeError(QStringLiteral("Invalid subroutine call. Entry point should be a \"Prepare\" instruction"));
                throw EAbort();
            }
            // Arguments, run, results.
            const int base = FRegs.StackTop;
            if (base + argCount > kStackSize) StackOverflow();
            if (FRegs.DebugStackLevel >= kMaxCallDepth) StackOverflow();
            for (int i = 0; i < argCount; ++i) FProcStack[base + i] = args[i];
            FRegs.StackTop = base + argCount;
            const int m = entry->LocalCount();
            const int top = FRegs.StackTop;
            PushFrame(TFrameKind::Entry).EntryTop = top;
            FRegs.Routine.InputBase = top - argCount;
            FRegs.Routine.InputOffset = 0;
            FRegs.Routine.StackBase = top;
            UpdateLocalFloor();
            UpdateRunForm();
            FRegs.RunDerived = FWantDerived;
            int n = 0;
            {
                const detail::TRunWatchScope watched(*this);
                n = Run(entry) - m;
            }
            if (FLongRunStopped) {
                // Raised here, where the run began: no handler of the
                // script it stopped can catch it.
                FLongRunStopped = false;
                RuntimeError(QString::fromLatin1(kLongRunStoppedMessage));
                throw EsxRuntimeError(QString::fromLatin1(kLongRunStoppedMessage));
            }
            // The run ends with the top just above the arguments.
            FRegs.StackTop = top;
            const int first = FRegs.StackTop + m;
            if (n == 1) {
                result = StackSlot(first);
            } else if (n > 1) {
                std::vector<TScriptValue> values;
                values.reserve(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i) values.push_back(StackSlot(first + i).Deref());
                result = TScriptValue::ArrayOf(values);
            }
            FRegs.StackTop -= argCount;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // A reference must not leave the machine: its target is a stack slot.
    if (result.IsRef()) return result.Deref();
    return result;
}

// ---------------------------------------------------------------- frames

void TsxVirtualMachine::GrowFrames() {
    if (FRegs.FrameCount >= kMaxFrames) StackOverflow();
    FFrames.resize(FFrames.size() * 2);
}

TsxVirtualMachine::TFrame& TsxVirtualMachine::PushFrame(TFrameKind kind) {
    if (FRegs.FrameCount == static_cast<int>(FFrames.size())) GrowFrames();
    TFrame& f = FFrames.data()[FRegs.FrameCount++];
    f.Kind = kind;
    f.Phase = TBlockPhase::Protected;
    if (kind <= TFrameKind::Call) ++FRegs.DebugStackLevel;
    UpdateSlowPath();
    return f;
}

void TsxVirtualMachine::PopFrame() {
    TFrame& f = FFrames.data()[--FRegs.FrameCount];
    if (f.Kind <= TFrameKind::Call) --FRegs.DebugStackLevel;
    if (f.Pending) f.Pending = nullptr;
    UpdateSlowPath();
}

TSimplifiedCode* TsxVirtualMachine::EnterCall(TSimplifiedCode& call, TSimplifiedCode* returnTo,
                                              TSimplifiedCode* result) {
    TSimplifiedCode* target = call.Target();
    if (!target || target->OpCode != inPrepare)
        throw EsxRuntimeError(
            QStringLiteral("Invalid subroutine call. Entry point should be a \"Prepare\" instruction"));
    const int argc = call.ArgCount();
    if (argc > FRegs.StackTop) StackUnderflow();
    if (FRegs.DebugStackLevel >= kMaxCallDepth) StackOverflow();
    if (FRegs.FrameCount == static_cast<int>(FFrames.size())) GrowFrames();
    TFrame& f = FFrames.data()[FRegs.FrameCount++];
    f.Kind = TFrameKind::Call;
    ++FRegs.DebugStackLevel;
    FSlowPath.store(FBaseSlow, std::memory_order_relaxed);
    f.PushResult = result != nullptr;
    f.Result = result;
    f.ReturnTo = returnTo;
    f.EntryTop = FRegs.StackTop;
    f.ArgCount = argc;
    f.Caller = FRegs.Routine;
    // The callee's frame starts at the top, above its arguments; its
    // results lie above its locals.
    FRegs.OutputBase = f.OutputBase = FRegs.StackTop + target->LocalCount();
    FRegs.OutputLimit = FRegs.OutputBase;
    FRegs.Routine.InputBase = FRegs.StackTop - argc;
    FRegs.Routine.InputOffset = 0;
    FRegs.Routine.StackBase = FRegs.StackTop;
    UpdateLocalFloor();
    return target;
}

void TsxVirtualMachine::LeaveRoutineFrame(const TFrame& f) {
    FRegs.StackTop = f.EntryTop;
    if (f.Kind != TFrameKind::Call) return;
    FRegs.Routine = f.Caller;
    FRegs.OutputBase = f.OutputBase;
    FRegs.OutputLimit = kStackSize;
}

inline TSimplifiedCode* TsxVirtualMachine::ReturnFromCall() {
    const TFrame& f = TopFrame();
    TSimplifiedCode* to = f.ReturnTo;
    const int calleeTop = FRegs.StackTop;
    FRegs.StackTop = f.EntryTop - f.ArgCount;
    // The arguments and locals go; the results above them stay for the
    // caller's output reads.
    for (int i = FRegs.StackTop; i < f.OutputBase; ++i)
        if (FProcStack[i].OwnsData()) FProcStack[i].Clear();
    FRegs.Routine = f.Caller;
    FRegs.OutputBase = f.OutputBase;
    FRegs.OutputLimit = std::max(calleeTop, f.OutputBase);
    if (f.PushResult) {
        // The push of the result, unless hooks now watch every record, the
        // stack is full or the result is a reference: then the push record
        // runs itself.
        if (FBaseSlow || FRegs.StackTop >= kStackSize || f.OutputBase >= kStackSize ||
            FProcStack[f.OutputBase].IsRef()) {
            to = f.Result;
        } else {
            if (f.OutputBase < FRegs.OutputLimit)
                FProcStack[FRegs.StackTop] = FProcStack[f.OutputBase];
            else
                FProcStack[FRegs.StackTop].SetNull();
            ++FRegs.StackTop;
        }
    }
    --FRegs.FrameCount;
    --FRegs.DebugStackLevel;
    FSlowPath.store(FBaseSlow || TopFrame().Kind > TFrameKind::Call, std::memory_order_relaxed);
    // A halt ends the callers too, running their finally blocks.
    return FHalted ? nullptr : to;
}

TSimplifiedCode* TsxVirtualMachine::EnterBlock(TSimplifiedCode& tryRecord, TFrameKind kind) {
    TSimplifiedCode* handler = tryRecord.HandlerStart();
    TSimplifiedCode* end = tryRecord.BlockEnd();
    const int top = FRegs.StackTop;
    if (kind == TFrameKind::Except) ++FInTryExcept;
    TFrame& f = PushFrame(kind);
    f.First = tryRecord.FIndex + 1;
    f.Limit = IndexOrEnd(handler);
    f.SavedTop = top;
    f.Handler = handler;
    f.End = end;
    f.Left = nullptr;
    FStopInstruction = CanonicalOf(handler);
    return tryRecord.Next;
}

// ---------------------------------------------------------------- run loop

int TsxVirtualMachine::Run(TSimplifiedCode* start) {
    const int entry = FRegs.FrameCount;
    TSimplifiedCode* c = InRunForm(start);
    UpdateSlowPath();
    std::exception_ptr error;
    for (;;) {
        try {
            if (error) {
                // Unwinding runs outside the handler: a finally block it
                // ends raises the error again, from its failing record.
                TSimplifiedCode* at = FRethrowAt ? FRethrowAt : c;
                FRethrowAt = nullptr;
                const std::exception_ptr raised = std::move(error);
                error = nullptr;
                c = Unwind(raised, at);
                if (!c) return FRunCount;
            }
            for (;;) {
                TSimplifiedCode* next = c->Compute(*this, *c);
                if (FSlowPath.load(std::memory_order_relaxed) || next == nullptr) [[unlikely]] {
                    if (!FSlowPath.load(std::memory_order_relaxed) && TopFrame().Kind == TFrameKind::Call) {
                        // A routine returns.
                        next = ReturnFromCall();
                        if (FSlowPath.load(std::memory_order_relaxed) || !next) next = Continue(next);
                    } else {
                        next = Resume(c, next);
                    }
                    if (!next) return FRunCount;
                }
                c = next;
            }
        } catch (...) {
            // An error that already left this run's entry frame goes on to
            // whoever started the run.
            if (FRegs.FrameCount < entry) throw;
            error = std::current_exception();
            try {
                throw;
            } catch (const std::bad_alloc&) {
                error = std::make_exception_ptr(EOutOfMemory());
            } catch (...) {
            }
        }
    }
}

bool TsxVirtualMachine::AskToStopLongRun() {
    FLongRunAsked.store(false, std::memory_order_relaxed);
    UpdateSlowPath();
    TsxRunWatcher* watcher = RunWatcher();
    const bool stop = watcher && watcher->StopLongRun(*this);
    // A new budget from now; a request that came while the watcher asked
    // is the same question.
    detail::RestartRunWatchOf(*this);
    FLongRunAsked.store(false, std::memory_order_relaxed);
    UpdateSlowPath();
    if (!stop) return false;
    // Every unit of the scripter, and this machine when it is a form's or
    // an object's own copy of a unit.
    if (FScripter) FScripter->Halt();
    Halt();
    FLongRunStopped = true;
    return true;
}

TSimplifiedCode* TsxVirtualMachine::Resume(TSimplifiedCode* ran, TSimplifiedCode* next) {
    // The halt ends the callers too, as a halt from a hook does.
    if (FLongRunAsked.load(std::memory_order_relaxed) && AskToStopLongRun()) [[unlikely]]
        return Continue(nullptr);
    if (FStepChecks) {
        // Hooks, pauses and the debugger see the records as the compiler
        // emitted them; a hook may halt or move the next record.
        FRegs.CurrentInstruction = ran->Canonical();
        if (!next && TopFrame().Kind == TFrameKind::Call) {
            // A routine returns: the steps see the record it returns to,
            // at the caller's depth, as after any record of the caller.
            next = Continue(next);
            if (!next) return nullptr;
        }
        FRegs.NextInstruction = CanonicalOf(next);
        RunOneStep();
        next = FRegs.NextInstruction;
    }
    return Continue(next);
}

TSimplifiedCode* TsxVirtualMachine::Continue(TSimplifiedCode* next) {
    for (bool checked = false; !checked;) {
        const TFrame& f = TopFrame();
        switch (f.Kind) {
        case TFrameKind::Entry:
            if (next) {
                checked = true;
                break;
            }
            FRunCount = FRegs.StackTop - f.EntryTop;
            PopFrame();
            return nullptr;
        case TFrameKind::Call:
            if (next)
                checked = true;
            else
                next = ReturnFromCall();
            break;
        case TFrameKind::Initialization:
            // The initialization ends at the first routine entry it reaches.
            if (next && next->OpCode != inPrepare) {
                checked = true;
                break;
            }
            FMainBegin = CanonicalOf(next);
            FRunCount = 0;
            PopFrame();
            return nullptr;
        case TFrameKind::Finally:
        case TFrameKind::Except:
            if (next && next->FIndex >= f.First && next->FIndex < f.Limit)
                checked = true;
            else
                next = EndBlock(next);
            break;
        }
    }
    FRegs.RunDerived = FWantDerived;
    next = InRunForm(next);
    UpdateSlowPath();
    return next;
}

TSimplifiedCode* TsxVirtualMachine::EndBlock(TSimplifiedCode* next) {
    TFrame& f = TopFrame();
    if (f.Kind == TFrameKind::Finally) {
        switch (f.Phase) {
        case TBlockPhase::Protected:
            // The protected part is left: the finally block runs, then
            // control goes where it was going.
            ClearLastError();
            f.Left = next;
            f.Phase = TBlockPhase::Handler;
            f.First = IndexOrEnd(f.Handler);
            f.Limit = IndexOrEnd(f.End);
            FStopInstruction = CanonicalOf(f.End);
            return f.Handler;
        case TBlockPhase::Handler: {
            TSimplifiedCode* left = f.Left;
            TSimplifiedCode* handler = f.Handler;
            TSimplifiedCode* end = f.End;
            PopFrame();
            FStopInstruction = nullptr;
            // An exit or a halt ends the routine; a jump out of the finally
            // block goes where it jumps.
            if (!left || !next) return nullptr;
            if (!SameRecord(next, end)) return next;
            return SameRecord(left, handler) ? end : left;
        }
        case TBlockPhase::HandlerAfterError: {
            // The error goes on from the record that raised it.
            const std::exception_ptr error = f.Pending;
            FRethrowAt = f.Left;
            PopFrame();
            FStopInstruction = nullptr;
            std::rethrow_exception(error);
        }
        }
    }
    FStopInstruction = nullptr;
    if (f.Phase == TBlockPhase::Protected) {
        // The protected part of a try-except is left without an error.
        --FInTryExcept;
        TSimplifiedCode* handler = f.Handler;
        TSimplifiedCode* end = f.End;
        PopFrame();
        if (!next) return nullptr;
        return SameRecord(next, handler) ? end : next;
    }
    // The except block ended.
    PopFrame();
    return next;
}

// ---------------------------------------------------------------- errors

TSimplifiedCode* TsxVirtualMachine::Unwind(std::exception_ptr error, TSimplifiedCode* at) {
    at = CanonicalOf(at);
    const Exception* e = ExceptionOf(error);
    for (;;) {
        FRegs.CurrentInstruction = at;
        TFrame& f = TopFrame();
        if (!e) {
            // Not an error of the platform: no handler runs, the run is left.
            if (f.Kind == TFrameKind::Except && f.Phase == TBlockPhase::Protected) --FInTryExcept;
            const bool entry = f.Kind == TFrameKind::Entry || f.Kind == TFrameKind::Initialization;
            if (f.Kind <= TFrameKind::Initialization) LeaveRoutineFrame(f);
            PopFrame();
            if (entry) std::rethrow_exception(error);
            continue;
        }
        switch (f.Kind) {
        case TFrameKind::Finally:
        case TFrameKind::Except:
            if (f.Phase != TBlockPhase::Protected) {
                // An error inside the handler block leaves the block.
                PopFrame();
                FStopInstruction = nullptr;
                continue;
            }
            // An error in the protected part: the handler block runs with
            // the stack as it was when the block was entered.
            if (f.Kind == TFrameKind::Except) --FInTryExcept;
            RecordLastError(*e);
            FRegs.StackTop = f.SavedTop;
            f.Phase = f.Kind == TFrameKind::Except ? TBlockPhase::Handler : TBlockPhase::HandlerAfterError;
            if (f.Kind == TFrameKind::Finally) {
                f.Pending = error;
                f.Left = at;
            }
            f.First = IndexOrEnd(f.Handler);
            f.Limit = IndexOrEnd(f.End);
            FStopInstruction = CanonicalOf(f.End);
            return Continue(f.Handler);
        case TFrameKind::Call: {
            // The error leaves the routine: its caller's registers come back
            // before the report, which lists the stack above the caller's.
            TSimplifiedCode* to = f.PushResult ? f.Result : f.ReturnTo;
            const int argc = f.ArgCount;
            LeaveRoutineFrame(f);
            PopFrame();
            const std::exception_ptr goesOn = ErrorLeavingRoutine(error, at);
            if (!goesOn) {
                // Nobody to report to: the call ends as if it returned.
                FRegs.StackTop -= argc;
                return Continue(FHalted ? nullptr : to);
            }
            error = goesOn;
            e = ExceptionOf(error);
            continue;
        }
        case TFrameKind::Entry:
        case TFrameKind::Initialization: {
            const bool initialization = f.Kind == TFrameKind::Initialization;
            LeaveRoutineFrame(f);
            PopFrame();
            // Errors of the globals' initialization are reported at their
            // record like any other; one that the host silences still ends
            // the run, which must not go on with globals half made.
            const std::exception_ptr goesOn = ErrorLeavingRoutine(error, at);
            if (!goesOn) {
                FRunCount = 0;
                if (initialization) throw EAbort();
                return nullptr;
            }
            std::rethrow_exception(goesOn);
        }
        }
    }
}

void TsxVirtualMachine::RunOneStep() {
    // A routine's entry runs with the call that reached it: no step stops
    // before it.
    const bool entry = FRegs.NextInstruction && FRegs.NextInstruction->OpCode == inPrepare;
    if (FStepRecordLevel >= 0 && FRegs.DebugStackLevel <= FStepRecordLevel && !entry) {
        FStepRecordLevel = -1;
        FPaused = true;
        UpdateStepFlag();
    }
    if (FAutoPause && !entry) {
        const int nextRow = FRegs.NextInstruction ? DebugPositionRow(FRegs.NextInstruction->vDebugInfo) : -1;
        if (nextRow != FAutoPauseCurLine && FMaxPauseStackLevel >= FRegs.DebugStackLevel) {
            FPaused = true;
            FAutoPause = false;
            UpdateStepFlag();
        }
    }
    if (FPaused) DoPausedWait();
    if (FCallExecHookEvent) OnExecHook(*this);
}

void TsxVirtualMachine::ClearLastError() {
    FLastExceptionMessage.clear();
    FLastExceptionHelpContext = 0;
    FLastExceptionClassName.clear();
    FLastExceptionLine = 0;
    FLastExceptionCol = 0;
}

void TsxVirtualMachine::RecordLastError(const Exception& error) {
    FLastExceptionMessage = error.Message();
    FLastExceptionHelpContext = error.HelpContext();
    FLastExceptionClassName = error.ClassName();
    if (FRegs.CurrentInstruction && FLastExceptionLine == 0 && FLastExceptionCol == 0 && FHost)
        FHost->InstructionPosition(FRegs.CurrentInstruction, FLastExceptionLine, FLastExceptionCol);
}

QString TsxVirtualMachine::StackSlotText(const TScriptValue& v) const {
    // Texts are listed by kind and length only: a failing call may have had
    // a password or a token among its arguments.
    if (v.IsStringKind())
        return QStringLiteral("%1:<%2 chars>")
            .arg(v.VType() == varString   ? QStringLiteral("String")
                 : v.VType() == varOleStr ? QStringLiteral("OleStr")
                                          : QStringLiteral("UnicodeString"))
            .arg(v.AsString().size());
    // Objects and class values travel as addresses, which a report that
    // reaches the console and the log must not show: they are named instead.
    if (v.VType() == varInt64 && v.RawInt64() != 0) {
        if (const TObject* object = LiveObject(v.RawInt64())) return QStringLiteral("Object:") + object->ClassName();
        try {
            if (const TsxClass* cls = TsxMachineOps::ClassOfValue(*this, v)) return QStringLiteral("Class:") + cls->Name();
        } catch (const EsxRuntimeError&) {
            // A plain number.
        }
    }
    return ScriptValueDescription(v);
}

QString TsxVirtualMachine::StackContentText() const {
    QStringList parts;
    const int t = FRegs.StackTop;
    for (int i = t - 1; i >= std::max(0, t - 4); --i) parts << StackSlotText(FProcStack[i].Deref());
    QString text = parts.join(u',');
    if (t > 4) text += QStringLiteral("...");
    return text;
}

std::exception_ptr TsxVirtualMachine::ErrorLeavingRoutine(std::exception_ptr error,
                                                          const TSimplifiedCode* at) {
    const Exception* e = ExceptionOf(error);
    if (!e || FInTryExcept > 0) return error;
    FRegs.CurrentInstruction = const_cast<TSimplifiedCode*>(at);
    RecordLastError(*e);
    if (e->InheritsFrom(EsxScripterRuntime::StaticClass()) || e->InheritsFrom(EAbort::StaticClass()))
        return error;
    try {
        if (at) {
            // Only the operand fields the opcode has: the others may share
            // their storage with bound routines and objects.
            const int fields = InstructionReportFields(at->OpCode);
            auto hex = [fields](int field, std::int32_t v) {
                return QString::number(fields & field ? static_cast<std::uint32_t>(v) : 0u, 16).toUpper();
            };
            QString text =
                QStringLiteral(
                    "%1 when evaluating instruction %2 ($%3,$%4,$%5,$%6,'%7').\r\nStack content is: [%8]")
                    .arg(e->Message(), InstructionName(at->OpCode), hex(rfInteger, at->vInteger),
                         hex(rfByte, at->vByte), hex(rfInteger2, at->vInteger2),
                         hex(rfInteger3, at->vInteger3), fields & rfString ? at->vString : QString(),
                         StackContentText());
            if (FHost) text += FHost->SourcePositionText(at);
            RuntimeError(text);
        } else {
            RuntimeError(QStringLiteral("Undefined instruction"));
        }
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// ---------------------------------------------------------------- argument interface

int TsxVirtualMachine::InputArgCount() const { return FRegs.CurrentInstruction ? FRegs.CurrentInstruction->vByte : 0; }

const TScriptValue& TsxVirtualMachine::InputArgRef(int index) const {
    const int count = InputArgCount();
    // A property write has one argument (the value) although vByte is 255.
    const int limit = count == 255 ? 1 : count;
    if (index < 0 || index >= limit)
        throw EsxRuntimeError(QStringLiteral("Argument index %1 out of range (%2 arguments)").arg(index).arg(limit));
    return StackSlot(FRegs.CurrentInputArgBase + index).Deref();
}

TScriptValue TsxVirtualMachine::GetInputArg(int index) const { return InputArgRef(index); }
QString TsxVirtualMachine::GetInputArgAsString(int index) const { return ScriptValueToString(InputArgRef(index)); }
QString TsxVirtualMachine::GetInputArgAsWideString(int index) const { return InputArgRef(index).AsString(); }
std::int32_t TsxVirtualMachine::GetInputArgAsInteger(int index) const { return ScriptValueToInteger(InputArgRef(index)); }
std::int64_t TsxVirtualMachine::GetInputArgAsInt64(int index) const { return ScriptValueToInt64(InputArgRef(index)); }
std::uint64_t TsxVirtualMachine::GetInputArgAsUInt64(int index) const {
    return ScriptValueToUInt64(InputArgRef(index));
}
bool TsxVirtualMachine::GetInputArgAsBoolean(int index) const { return ScriptValueToInteger(InputArgRef(index)) != 0; }
double TsxVirtualMachine::GetInputArgAsFloat(int index) const { return ScriptValueToFloat(InputArgRef(index)); }
double TsxVirtualMachine::GetInputArgAsDateTime(int index) const { return InputArgRef(index).AsDateTime(); }
char16_t TsxVirtualMachine::GetInputArgAsChar(int index) const { return ScriptValueToChar(InputArgRef(index)); }
char16_t TsxVirtualMachine::GetInputArgAsWideChar(int index) const {
    return ScriptValueToWideChar(InputArgRef(index));
}
TObject* TsxVirtualMachine::GetInputArgAsObject(int index, TClass expected) const {
    return ScriptValueToObject(InputArgRef(index), expected);
}

TClass TsxVirtualMachine::GetInputArgAsClass(int index) {
    TsxClass* cls = TsxMachineOps::ClassOfValue(*this, InputArgRef(index));
    return cls ? cls->ClassRef() : nullptr;
}

int TsxVirtualMachine::ArrayIndexCount() const { return FRegs.CurrentInstruction ? FRegs.CurrentInstruction->vInteger1 : 0; }

TScriptValue TsxVirtualMachine::GetArrayIndex(int dim) const {
    if (dim < 0 || dim >= ArrayIndexCount())
        throw EsxRuntimeError(QStringLiteral("Index number %1 out of range (%2 indexes)").arg(dim).arg(ArrayIndexCount()));
    return StackSlot(FRegs.CurrentArrayIndexBase + dim).Deref();
}

std::int32_t TsxVirtualMachine::GetArrayIndexAsInteger(int dim) const { return GetArrayIndex(dim).AsInteger(); }
QString TsxVirtualMachine::GetArrayIndexAsString(int dim) const { return ScriptValueToString(GetArrayIndex(dim)); }

void TsxVirtualMachine::ReturnOutputArg(const TScriptValue& value) {
    Slot(FRegs.OutputBase) = value;
    FRegs.OutputLimit = FRegs.OutputBase + 1;
}

void TsxVirtualMachine::SetInputArg(int index, const TScriptValue& value) {
    const int count = InputArgCount();
    const int limit = count == 255 ? 1 : count;
    if (index < 0 || index >= limit)
        throw EsxRuntimeError(QStringLiteral("Argument index %1 out of range (%2 arguments)").arg(index).arg(limit));
    TScriptValue& arg = Slot(FRegs.CurrentInputArgBase + index);
    if (!arg.IsRef()) {
        RuntimeError(QStringLiteral("Method expects argument %1 as variable reference").arg(index));
        return;
    }
    arg.Deref() = value.Deref();
}

void TsxVirtualMachine::SetInputArgIfByRef(int index, const TScriptValue& value) {
    const int count = InputArgCount();
    const int limit = count == 255 ? 1 : count;
    if (index < 0 || index >= limit) return;
    TScriptValue& arg = Slot(FRegs.CurrentInputArgBase + index);
    if (arg.IsRef()) arg.Deref() = value.Deref();
}

TScriptValue TsxVirtualMachine::CallHostRoutine(const TMachineProc& routine, TObject* object, TsxClass* cls,
                                               const std::vector<TScriptValue>& args,
                                               const std::vector<TScriptValue>& indexes, bool propertyWrite) {
    if (!routine.Assigned()) throw EsxRuntimeError(QStringLiteral("Host routine is not defined"));
    const int argc = static_cast<int>(args.size());
    const int k = static_cast<int>(indexes.size());
    if (argc > 254 || k > 255) throw EsxRuntimeError(QStringLiteral("Too many arguments for a host routine"));
    const int base = FRegs.StackTop;
    if (base + argc + k + 1 > kStackSize) StackOverflow();
    // Everything a host call changes, restored afterwards.
    const int savedOutput = FRegs.OutputBase, savedLimit = FRegs.OutputLimit,
              savedInput = FRegs.CurrentInputArgBase, savedIndex = FRegs.CurrentArrayIndexBase;
    TSimplifiedCode* savedCurrent = FRegs.CurrentInstruction;
    TObject* savedObject = FRegs.CurrentObject;
    TsxClass* savedClass = FRegs.CurrentClass;
    const bool savedRunning = FRunning;
    for (int i = 0; i < argc; ++i) FProcStack[base + i] = args[static_cast<std::size_t>(i)];
    for (int i = 0; i < k; ++i) FProcStack[base + argc + i] = indexes[static_cast<std::size_t>(i)];
    FRegs.CurrentInputArgBase = base;
    FRegs.CurrentArrayIndexBase = base + argc;
    FRegs.OutputBase = base + argc + k;
    FProcStack[FRegs.OutputBase].Clear();
    FHostCallRecord.OpCode = inCallProc;
    FHostCallRecord.vByte = static_cast<std::uint8_t>(propertyWrite ? 255 : argc);
    FHostCallRecord.vInteger1 = k;
    FRegs.CurrentInstruction = &FHostCallRecord;
    FRegs.CurrentObject = object;
    FRegs.CurrentClass = cls;
    FRegs.StackTop = FRegs.OutputBase + 1;
    auto restore = [&]() {
        FRegs.StackTop = base;
        FRegs.OutputBase = savedOutput;
        FRegs.OutputLimit = savedLimit;
        FRegs.CurrentInputArgBase = savedInput;
        FRegs.CurrentArrayIndexBase = savedIndex;
        FRegs.CurrentInstruction = savedCurrent;
        FRegs.CurrentObject = savedObject;
        FRegs.CurrentClass = savedClass;
        FRunning = savedRunning;
    };
    TScriptValue result;
    try {
        routine(*this);
        result = FProcStack[FRegs.OutputBase].Deref();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

// ---------------------------------------------------------------- machines

TsxVirtualMachines::TsxVirtualMachines(TsxScript* owner, TMachineFactory factory, TsxMachineHost* host,
                                       TsxCustomScripter* scripter)
    : FOwner(owner), FHost(host), FScripter(scripter), FFactory(factory) {}

TsxVirtualMachines::~TsxVirtualMachines() = default;

TsxVirtualMachine* TsxVirtualMachines::Add() {
    TsxVirtualMachine* m = FFactory ? FFactory(this) : new TsxVirtualMachine(this);
    m->Clear();
    FItems.emplace_back(m);
    return m;
}

TsxVirtualMachine* TsxVirtualMachines::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[static_cast<std::size_t>(index)].get();
}

void TsxVirtualMachines::ClearKeepFirst() {
    while (FItems.size() > 1) FItems.pop_back();
    if (!FItems.empty()) FItems.front()->Clear();
}

} // namespace kv
