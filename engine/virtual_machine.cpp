#include "platform/rtl/names.h"
#include "engine/virtual_machine.h"

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/machine_ops.h"
#include "engine/script.h"
#include "engine/script_dialogs.h"
#include "engine/scripter.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/numbers.h"

namespace kv {

// ---------------------------------------------------------------- construction

TsxVirtualMachine::TsxVirtualMachine(TsxVirtualMachines* collection) {
    if (collection) {
        FScript = collection->Owner();
        FScripter = FScript ? FScript->Scripter() : nullptr;
    }
    // A new machine's slots are empty (Clear sets them to Null).
}

TsxVirtualMachine::~TsxVirtualMachine() = default;

void TsxVirtualMachine::Clear() {
    FDebugStackLevel = 0;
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
    if (FScripter && !(FScript && FScript->IsDebugScript())) FScripter->UpdateRunningState(*this);
}

// ---------------------------------------------------------------- state and control

void TsxVirtualMachine::Halt() {
    FCurrentInstruction = nullptr;
    FNextInstruction = nullptr;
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
    if (FScripter) FScripter->SetPaused(value);
    OnPauseChanged(*this);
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

void TsxVirtualMachine::DoDebugHook() {
    if (FScripter) FScripter->DoDebugHook();
}

void TsxVirtualMachine::DoSingleDebugHook() {
    if (FScripter) FScripter->DoSingleDebugHook();
}

void TsxVirtualMachine::RuntimeError(const QString& message) {
    if (FScript && FScripter) FScript->RuntimeError(message);
}

QString TsxVirtualMachine::CurrentMethodName() const {
    const TSimplifiedCode* c = FCurrentInstruction;
    if (FRunning && c && (c->OpCode == inCallProc || c->OpCode == inCallClassProc) && c->vSmallInt == 1)
        return c->vString;
    return QString();
}

QString TsxVirtualMachine::CurrentPropertyName() const {
    if (!FTempCurrentPropertyName.isEmpty()) return FTempCurrentPropertyName;
    const TSimplifiedCode* c = FCurrentInstruction;
    if (FRunning && c && (c->OpCode == inCallProc || c->OpCode == inCallClassProc) && c->vSmallInt != 1)
        return c->vString;
    return QString();
}

TsxClass* TsxVirtualMachine::GetCurrentClass() const {
    if (FCurrentClass) return FCurrentClass;
    if (FCurrentObject && FScript) return FScript->FindScripterClass(FCurrentObject->ClassName());
    return nullptr;
}

void TsxVirtualMachine::CheckNotHalted() const {
    if (FHalted)
        RaiseScripterFatal(QStringLiteral("Script execution is being halted. A new execution can only start after "
                                          "the current execution finishes."));
}

// ---------------------------------------------------------------- stacks

void TsxVirtualMachine::StackOverflow() { throw EsxRuntimeError(QStringLiteral("Stack overflow")); }
void TsxVirtualMachine::StackUnderflow() { throw EsxRuntimeError(QStringLiteral("Stack underflow")); }

const TScriptValue& TsxVirtualMachine::StackSlot(int index) const {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kStackSize)) StackOverflow();
    return FProcStack[index];
}

TScriptValue& TsxVirtualMachine::StackSlot(int index) { return Slot(index); }

int TsxVirtualMachine::InstructionCount() const { return FScript ? FScript->InstructionCount() : 0; }

// ---------------------------------------------------------------- resolution

void TsxVirtualMachine::SolveAbsoluteAddressing() {
    if (!FScript) return;
    if (FScript->SolvedAddressing()) return;
    if (!FScript->Compiled()) FScript->Compile();
    const int count = FScript->InstructionCount();
    for (int i = 0; i < count; ++i) {
        TSimplifiedCode& c = *FScript->InstructionAt(i);
        c.Compute = TsxMachineOps::Handler(c.OpCode);
        c.FIndex = i;
        c.vPointer = nullptr;
        switch (c.OpCode) {
        case inJumpIfFalse:
        case inJumpIfTrue:
        case inJump:
        case inVarTest:
        case inVarTestInteger:
        case inVarTestDouble:
        case inVarTestString:
        case inVarTestVar:
        case inCall:
        case inTestIfFalse:
        case inTestIfTrue:
            c.vPointer = FScript->InstructionAt(c.vInteger);
            if (c.OpCode == inVarTestString) c.FPackedText = c.PackedText();
            break;
        case inTryFinally:
        case inTryExcept:
            c.vPointer = FScript->InstructionAt(c.vInteger);
            c.vPointer2 = FScript->InstructionAt(c.vInteger2);
            break;
        case inStoreVarString:
        case inStoreVarRefString: c.FPackedText = c.PackedText(); break;
        case inPushClass:
        case inCastClass:
        case inCallProc:
        case inCallClassProc: TsxMachineOps::ResolveHostInstruction(*this, c); break;
        default: break;
        }
    }
    FScript->SetSolvedAddressing(true);
    FFastSolving = true;
}

// ---------------------------------------------------------------- initialization

void TsxVirtualMachine::RunInitialization(bool fireBeforeExecute) {
    if (FInitialized || !FScript || !FScript->Compiled() || FPrepareInstruction) return;
    if (fireBeforeExecute && FScripter) FScripter->DoBeforeExecute(*this, QString());
    CheckNotHalted();
    if (!FScript->SolvedAddressing()) SolveAbsoluteAddressing();
    FScript->ExpandDebugInfo(false);
    FNextInstruction = nullptr;
    FCurrentInstruction = FScript->FirstInstruction();
    while (FCurrentInstruction && FCurrentInstruction->OpCode != inPrepare) {
        FNextInstruction = FCurrentInstruction->Next;
        FCurrentInstruction->Compute(*this, *FCurrentInstruction);
        FCurrentInstruction = FNextInstruction;
    }
    FMainBegin = FCurrentInstruction;
    FInitialStackTop = FStackTop;
    FInitialized = true;
}

TSimplifiedCode* TsxVirtualMachine::EntryPoint(const QString& label) {
    if (FScript)
        for (TSimplifiedCode* c = FScript->FirstInstruction(); c; c = c->Next)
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
    if (FScripter) FScripter->DoBeforeExecute(*this, label);
    CheckNotHalted();
    if (!FScript) return;
    if (!FScript->Compiled()) FScript->Compile();
    if (!FScript->SolvedAddressing()) SolveAbsoluteAddressing();
    FScript->ExpandDebugInfo(true);
    if (!label.isEmpty() && !FScript->ScriptInfo()->RoutineByName(label))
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
    const TsxRoutineInfo* routine = label.isEmpty() || !FScript ? nullptr : FScript->ScriptInfo()->RoutineByName(label);
    std::vector<TScriptValue> args;
    args.reserve(temps->size());
    for (std::size_t i = 0; i < temps->size(); ++i) {
        if (routine && routine->IsByRefArg(static_cast<int>(i))) args.push_back(ScriptValueReference(&(*temps)[i]));
        else args.push_back((*temps)[i]);
    }
    // Kept alive until the top-level execution ends: references to the
    // temporaries may have been stored by the script.
    FOpenArrayTemps.push_back(temps);
    // A unit without code or without a main block returns Null before the
    // execution starts.
    if (!FScript || FScript->InstructionCount() == 0 || (label.isEmpty() && FInitialized && !FMainBegin))
        return TScriptValue::Null();
    TScriptValue result = RunFromEntry(label, args.data(), static_cast<int>(args.size()));
    for (std::size_t i = 0; i < input.size(); ++i)
        if (input[i].VType == vtVariant && input[i].VVariant) *input[i].VVariant = (*temps)[i];
    return result;
}

TScriptValue TsxVirtualMachine::RunFromEntry(const QString& label, const TScriptValue* args, int argCount) {
    // Step 3: the execution starts.
    ClearLastError();
    TSimplifiedCode* savedNext = FNextInstruction;
    TSimplifiedCode* savedCurrent = FCurrentInstruction;
    const bool scripterWasRunning = FScripter && FScripter->Running();
    const bool nested = FPrepareInstruction != nullptr;
    TsxScript* savedCurrentScript = FScripter ? FScripter->CurrentScript() : nullptr;
    const bool wasRunning = FRunning;
    FRunning = true;
    if (FScripter) FScripter->SetCurrentScript(FScript);
    int savedTop = FStackTop;

    auto finish = [&]() {
        if (nested) {
            FNextInstruction = savedNext;
            FCurrentInstruction = savedCurrent;
            FStackTop = savedTop;
        } else {
            FNextInstruction = nullptr;
            if (FScripter == nullptr || !FScripter->PreventStackInitialization) {
                const int globals = FScript ? FScript->ScriptInfo()->Globals().Count() : 0;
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
        if (!scripterWasRunning) SetPaused(false);
        if (FScripter) FScripter->SetCurrentScript(savedCurrentScript);
    };

    TScriptValue result = TScriptValue::Null();
    try {
        // Step 4: where the run's stack starts.
        if (nested) {
            FStackTop = FOutputBase;
        } else {
            DoRunningChanged();
            if (!FScripter || !FScripter->PreventStackInitialization) {
                const int globals = FScript ? FScript->ScriptInfo()->Globals().Count() : 0;
                for (int i = std::max(globals, 0); i < kStackSize; ++i)
                    if (!FProcStack[i].IsNull()) FProcStack[i].SetNull();
            }
            if (FInitialized) {
                FStackTop = FInitialStackTop;
            } else {
                FStackTop = 0;
                RunInitialization(false);
            }
        }
        // Step 5 and 6: the entry.
        FCurrentInstruction = label.isEmpty() ? FMainBegin : EntryPoint(label);
        if (FCurrentInstruction && InstructionCount() > 0) {
            TSimplifiedCode* entry = FCurrentInstruction;
            if (entry->OpCode != inPrepare) {
                RuntimeError(QStringLiteral("Invalid subroutine call. Entry point should be a \"Prepare\" instruction"));
                throw EAbort();
            }
            // Step 8: arguments, run, results.
            const int base = FStackTop;
            if (base + argCount > kStackSize) StackOverflow();
            for (int i = 0; i < argCount; ++i) FProcStack[base + i] = args[i];
            FStackTop = base + argCount;
            const int m = entry->vInteger;
            const int n = RunInstructions(argCount) - m;
            // The run loop restored the top to just above the arguments.
            const int first = FStackTop + m;
            if (n == 1) {
                result = StackSlot(first);
            } else if (n > 1) {
                std::vector<TScriptValue> values;
                values.reserve(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i) values.push_back(StackSlot(first + i).Deref());
                result = TScriptValue::ArrayOf(values);
            }
            FStackTop -= argCount;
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

// ---------------------------------------------------------------- run loop

int TsxVirtualMachine::RestoreFrame(const TFrame& f) {
    if (!FHalted) FNextInstruction = f.NextInstruction;
    const int result = FStackTop - f.StackTop;
    --FDebugStackLevel;
    FStackTop = f.StackTop;
    FStackBase = f.StackBase;
    FInputBase = f.InputBase;
    FOutputBase = f.OutputBase;
    FInputOffset = f.InputOffset;
    FOutputOffset = f.OutputOffset;
    FPrepareInstruction = f.PrepareInstruction;
    FCurrentInputArgBase = f.CurrentInputArgBase;
    FCurrentArrayIndexBase = f.CurrentArrayIndexBase;
    FCurrentOutputArgIndex = f.CurrentOutputArgIndex;
    return result;
}

void TsxVirtualMachine::RunOneStep() {
    if (FAutoPause) {
        const int nextRow = FNextInstruction ? DebugPositionRow(FNextInstruction->vDebugInfo) : -1;
        if (nextRow != FAutoPauseCurLine && FMaxPauseStackLevel >= FDebugStackLevel) {
            FPaused = true;
            FAutoPause = false;
            UpdateStepFlag();
        }
    }
    if (FPaused) DoPausedWait();
    if (FCallExecHookEvent) OnExecHook(*this);
}

int TsxVirtualMachine::RunInstructions(int argCount) {
    const TFrame saved{FStackTop,           FStackBase,           FInputBase,
                       FOutputBase,         FInputOffset,         FOutputOffset,
                       FPrepareInstruction, FCurrentInputArgBase, FCurrentArrayIndexBase,
                       FCurrentOutputArgIndex, FNextInstruction};
    FInputBase = FStackTop - argCount;
    FInputOffset = 0;
    ++FDebugStackLevel;
    FStackBase = FStackTop;
    try {
        while (TSimplifiedCode* c = FCurrentInstruction) {
            FNextInstruction = c->Next;
            c->Compute(*this, *c);
            if (FStepChecks) RunOneStep();
            FCurrentInstruction = FNextInstruction;
        }
    } catch (const Exception& error) {
        const int result = RestoreFrame(saved);
        if (!RecordRuntimeException(error)) throw;
        return result;
    } catch (const std::bad_alloc&) {
        const int result = RestoreFrame(saved);
        const EOutOfMemory error;
        if (!RecordRuntimeException(error)) throw error;
        return result;
    } catch (...) {
        RestoreFrame(saved);
        throw;
    }
    return RestoreFrame(saved);
}

// ---------------------------------------------------------------- errors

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
    if (FCurrentInstruction && FLastExceptionLine == 0 && FLastExceptionCol == 0 && FScript)
        FScript->InstructionPosition(FCurrentInstruction, FLastExceptionLine, FLastExceptionCol);
}

QString TsxVirtualMachine::StackContentText() const {
    // Texts are listed by kind and length only: a failing call may have had
    // a password or a token among its arguments.
    QStringList parts;
    const int t = FStackTop;
    for (int i = t - 1; i >= std::max(0, t - 4); --i) {
        const TScriptValue& v = FProcStack[i].Deref();
        if (v.IsStringKind())
            parts << QStringLiteral("%1:<%2 chars>")
                         .arg(v.VType() == varString ? QStringLiteral("String")
                              : v.VType() == varOleStr ? QStringLiteral("OleStr")
                                                       : QStringLiteral("UnicodeString"))
                         .arg(v.AsString().size());
        else
            parts << ScriptValueDescription(v);
    }
    QString text = parts.join(u',');
    if (t > 4) text += QStringLiteral("...");
    return text;
}

bool TsxVirtualMachine::RecordRuntimeException(const Exception& error) {
    if (FInTryExcept > 0) return false;
    RecordLastError(error);
    if (error.InheritsFrom(EsxScripterRuntime::StaticClass()) || error.InheritsFrom(EAbort::StaticClass()))
        return false;
    const TSimplifiedCode* c = FCurrentInstruction;
    if (c) {
        auto hex = [](std::int32_t v) { return QString::number(static_cast<std::uint32_t>(v), 16).toUpper(); };
        QString text = QStringLiteral("%1 when evaluating instruction %2 ($%3,$%4,$%5,$%6,'%7').\r\nStack content is: [%8]")
                           .arg(error.Message(), InstructionName(c->OpCode), hex(c->vInteger), hex(c->vByte),
                                hex(c->vInteger2), hex(c->vInteger3), c->vString, StackContentText());
        if (FScript) text += FScript->SourcePositionText(c);
        RuntimeError(text);
    } else {
        RuntimeError(QStringLiteral("Undefined instruction"));
    }
    return true;
}

// ---------------------------------------------------------------- argument interface

int TsxVirtualMachine::InputArgCount() const { return FCurrentInstruction ? FCurrentInstruction->vByte : 0; }

const TScriptValue& TsxVirtualMachine::InputArgRef(int index) const {
    const int count = InputArgCount();
    // A property write has one argument (the value) although vByte is 255.
    const int limit = count == 255 ? 1 : count;
    if (index < 0 || index >= limit)
        throw EsxRuntimeError(QStringLiteral("Argument index %1 out of range (%2 arguments)").arg(index).arg(limit));
    return StackSlot(FCurrentInputArgBase + index).Deref();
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

int TsxVirtualMachine::ArrayIndexCount() const { return FCurrentInstruction ? FCurrentInstruction->vInteger1 : 0; }

TScriptValue TsxVirtualMachine::GetArrayIndex(int dim) const {
    if (dim < 0 || dim >= ArrayIndexCount())
        throw EsxRuntimeError(QStringLiteral("Index number %1 out of range (%2 indexes)").arg(dim).arg(ArrayIndexCount()));
    return StackSlot(FCurrentArrayIndexBase + dim).Deref();
}

std::int32_t TsxVirtualMachine::GetArrayIndexAsInteger(int dim) const { return GetArrayIndex(dim).AsInteger(); }
QString TsxVirtualMachine::GetArrayIndexAsString(int dim) const { return ScriptValueToString(GetArrayIndex(dim)); }

void TsxVirtualMachine::ReturnOutputArg(const TScriptValue& value) { Slot(FOutputBase) = value; }

void TsxVirtualMachine::SetInputArg(int index, const TScriptValue& value) {
    const int count = InputArgCount();
    const int limit = count == 255 ? 1 : count;
    if (index < 0 || index >= limit)
        throw EsxRuntimeError(QStringLiteral("Argument index %1 out of range (%2 arguments)").arg(index).arg(limit));
    TScriptValue& arg = Slot(FCurrentInputArgBase + index);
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
    TScriptValue& arg = Slot(FCurrentInputArgBase + index);
    if (arg.IsRef()) arg.Deref() = value.Deref();
}

TScriptValue TsxVirtualMachine::CallHostRoutine(const TMachineProc& routine, TObject* object, TsxClass* cls,
                                               const std::vector<TScriptValue>& args,
                                               const std::vector<TScriptValue>& indexes, bool propertyWrite) {
    if (!routine.Assigned()) throw EsxRuntimeError(QStringLiteral("Host routine is not defined"));
    const int argc = static_cast<int>(args.size());
    const int k = static_cast<int>(indexes.size());
    if (argc > 254 || k > 255) throw EsxRuntimeError(QStringLiteral("Too many arguments for a host routine"));
    const int base = FStackTop;
    if (base + argc + k + 1 > kStackSize) StackOverflow();
    // Everything a host call changes, restored afterwards.
    const int savedOutput = FOutputBase, savedInput = FCurrentInputArgBase, savedIndex = FCurrentArrayIndexBase;
    TSimplifiedCode* savedCurrent = FCurrentInstruction;
    TObject* savedObject = FCurrentObject;
    TsxClass* savedClass = FCurrentClass;
    const bool savedRunning = FRunning;
    for (int i = 0; i < argc; ++i) FProcStack[base + i] = args[static_cast<std::size_t>(i)];
    for (int i = 0; i < k; ++i) FProcStack[base + argc + i] = indexes[static_cast<std::size_t>(i)];
    FCurrentInputArgBase = base;
    FCurrentArrayIndexBase = base + argc;
    FOutputBase = base + argc + k;
    FProcStack[FOutputBase].Clear();
    FHostCallRecord.OpCode = inCallProc;
    FHostCallRecord.vByte = static_cast<std::uint8_t>(propertyWrite ? 255 : argc);
    FHostCallRecord.vInteger1 = k;
    FCurrentInstruction = &FHostCallRecord;
    FCurrentObject = object;
    FCurrentClass = cls;
    FStackTop = FOutputBase + 1;
    auto restore = [&]() {
        FStackTop = base;
        FOutputBase = savedOutput;
        FCurrentInputArgBase = savedInput;
        FCurrentArrayIndexBase = savedIndex;
        FCurrentInstruction = savedCurrent;
        FCurrentObject = savedObject;
        FCurrentClass = savedClass;
        FRunning = savedRunning;
    };
    TScriptValue result;
    try {
        routine(*this);
        result = FProcStack[FOutputBase].Deref();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

// ---------------------------------------------------------------- machines

TsxVirtualMachines::TsxVirtualMachines(TsxScript* owner, TMachineFactory factory) : FOwner(owner), FFactory(factory) {}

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
