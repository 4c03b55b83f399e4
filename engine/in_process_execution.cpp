// Evaluation inside the routine a machine runs: the watches of the
// debugger and the script's Interpret. A debug unit is compiled with the
// running unit's routines, globals and default instances, its main part
// becoming the running routine's body; it then runs on the same machine,
// in the running routine's frame, and everything it changed of the
// machine's state is put back.

#include "engine/engine_errors.h"
#include "engine/run_watch.h"
#include "engine/script.h"
#include "engine/script_watches.h"
#include "engine/scripter.h"
#include "engine/virtual_machine.h"

#include <unordered_map>

namespace kv {

void TsxScript::TakeSymbolsOf(const TsxScript& original) {
    // Compiled again, a debug unit starts over from the original's tables.
    FScriptInfo->Clear();
    const TsxScriptInfo* from = original.ScriptInfo();
    for (int i = 0; i < from->Routines().Count(); ++i)
        FScriptInfo->Routines().Add()->Assign(*from->Routines().Items(i));
    FScriptInfo->Globals().AssignFrom(from->Globals());
}

std::unique_ptr<TsxObjects> TsxScript::BorrowDefInstancesOf(const TsxScript& original) {
    if (!FDefInstances || !original.FDefInstances || original.FDefInstances->Count() == 0)
        throw EAssertionFailed(QStringLiteral("CompileDebugScript error: FDefInstances.Count must be > 0"));
    std::unique_ptr<TsxObjects> own = std::move(FDefInstances);
    FDefInstances = std::make_unique<TsxObjects>(own->Classes());
    for (TsxObject* o : *original.FDefInstances)
        FDefInstances->Add(o->Instance(), o->Name(), o->sxClass() ? o->sxClass()->Name() : QString());
    // The original's internal instance, first, stands for this unit's.
    FIntInstance = FDefInstances->Items(0);
    return own;
}

void TsxScript::RestoreDefInstances(std::unique_ptr<TsxObjects> own) {
    // Borrowing checked that the unit had its own.
    FDefInstances = std::move(own);
    FIntInstance = FDefInstances->Items(0);
}

void TsxVirtualMachine::CompileDebugScript(TsxScript* debug) {
    if (!debug) RaiseInternalError(QStringLiteral("Debugger script not compiled"));
    // A watch refreshed while its own text runs (a host routine it called
    // let the host in) must not take the records from under the run.
    if (debug->InUse()) RaiseScripterFatal(QStringLiteral("Cannot compile script while script is running."));
    // Only inside a running routine is there a frame to compile against.
    if (!FRegs.Routine.PrepareInstruction || !FScript) throw EAbort();
    debug->TakeSymbolsOf(*FScript);
    struct TOwnInstances {
        TsxScript* Unit;
        std::unique_ptr<TsxObjects> Own;
        ~TOwnInstances() { Unit->RestoreDefInstances(std::move(Own)); }
    } own{debug, debug->BorrowDefInstancesOf(*FScript)};

    const QString routineName = FRegs.Routine.PrepareInstruction->vString;
    TsxRoutineInfo* main = debug->ScriptInfo()->RoutineByName(routineName);
    if (!main)
        RaiseInternalError(QStringLiteral("Subroutine '%1' does not exist in script").arg(routineName));
    // Calls of the running routine from the text go to the routine itself,
    // not to the text that becomes its body.
    TSimplifiedCode* const runningEntry = main->DeclarationInstruction;
    debug->SetDebugScriptMainRoutine(main);
    // The routine's temporaries (the arguments of this call among them)
    // lie above its variables: the text's own variables come after them.
    const int declared = FRegs.Routine.PrepareInstruction->vInteger;
    const int temporaries = FRegs.StackTop - (FRegs.Routine.StackBase + declared);
    for (int i = 1; i <= temporaries; ++i)
        main->DeclareVariable(QStringLiteral("#stack%1").arg(i), -1, -1, moNone);
    debug->Compile();
    // A unit without a language compiles no main part: nothing to run.
    TSimplifiedCode* prepare = main->DeclarationInstruction;
    if (prepare == runningEntry || !prepare) {
        debug->SetDebugScriptMainRoutine(nullptr);
        return;
    }
    prepare->vInteger -= declared;
    debug->VirtualMachine()->SolveAbsoluteAddressing();
    debug->ExpandDebugInfo(false);
    // Calls of routines of the running unit reach that unit's records.
    std::unordered_map<QString, TSimplifiedCode*> entries;
    for (int i = 0; i < FScript->ScriptInfo()->Routines().Count(); ++i) {
        const TsxRoutineInfo* r = FScript->ScriptInfo()->Routines().Items(i);
        if (r->DeclarationInstruction) entries.emplace(r->Name.toUpper(), r->DeclarationInstruction);
    }
    for (TSimplifiedCode* c = debug->FirstInstruction(); c; c = c->Next) {
        if (c->OpCode != inCall) continue;
        const TsxRoutineInfo* callee = debug->ScriptInfo()->RoutineByName(c->vString);
        if (callee == main)
            c->vPointer = runningEntry;
        else if (auto it = entries.find(c->vString.toUpper());
                 it != entries.end() && callee && callee->DeclarationInstruction == it->second)
            c->vPointer = it->second;
    }
}

void TsxVirtualMachine::EvaluateDebugScript(TsxScript* debug, TsxScripterWatch* scripterWatch,
                                            TsxDebugWatch* debugWatch) {
    if (!debug || !debug->FirstInstruction())
        RaiseInternalError(QStringLiteral("Debugger script not compiled"));
    TsxRoutineInfo* main = debug->DebugScriptMainRoutine();

    // Everything the text's records change, put back on every way out.
    struct TSaved {
        TsxVirtualMachine& M;
        TRegisters Registers;
        bool Paused, CallExecHook, AutoPause, WantDerived;
        int StepRecordLevel;
        TScriptValue Output;
        TsxScript* Debug;
        ~TSaved() {
            Debug->LeaveEvaluation();
            --TsxVirtualMachine::FWatchEvaluations;
            M.FRegs = Registers;
            M.FPaused = Paused;
            M.FCallExecHookEvent = CallExecHook;
            M.FAutoPause = AutoPause;
            M.FStepRecordLevel = StepRecordLevel;
            M.UpdateStepFlag();
            M.FWantDerived = WantDerived;
            M.UpdateSlowPath();
            M.FRegs.OutputLimit = TsxVirtualMachine::kStackSize;
            M.FProcStack[Registers.OutputBase] = Output;
        }
    } saved{*this,      FRegs,        FPaused,          FCallExecHookEvent,
            FAutoPause, FWantDerived, FStepRecordLevel, FProcStack[FRegs.OutputBase],
            debug};
    debug->EnterEvaluation();
    ++FWatchEvaluations;
    if (main) {
        // The text runs to its end: no pause, hook or breakpoint stops it,
        // in the routines it calls neither (FWatchEvaluations). It
        // runs its records as emitted, since its calls were redirected there,
        // in a run of its own whose entry frame sits in the routine's frame.
        FPaused = FCallExecHookEvent = FAutoPause = false;
        FStepRecordLevel = -1;
        UpdateStepFlag();
        FRegs.RunDerived = FWantDerived = false;
        PushFrame(TFrameKind::Entry).EntryTop = FRegs.StackTop;
        {
            // A routine the text calls may never return: the run watch
            // looks at it as at any run.
            const detail::TRunWatchScope watched(*this);
            Run(debug->FirstInstruction());
        }
        // Stopped, the text has no value; the flag stays for the run the
        // machine stands paused in, which the stop ends as well.
        if (FLongRunStopped) throw EsxRuntimeError(QString::fromLatin1(kLongRunStoppedMessage));
    }
    if (!scripterWatch && !debugWatch) return;

    // The watch's variable: a global of the text, else a variable of the
    // routine it ran in.
    const QString name = QString::fromLatin1(kDebugWatchVariable);
    const TScriptValue* value = nullptr;
    if (const int g = debug->ScriptInfo()->Globals().IndexOf(name); g >= 0) {
        value = &Slot(g);
    } else if (main) {
        if (const TsxVariableInfo* v = main->VariableByName(name))
            value = &Slot(saved.Registers.Routine.StackBase + v->VarIndex());
    }
    if (!value) {
        if (scripterWatch) scripterWatch->FWatchStatus = wsRuntimeError;
        if (debugWatch) debugWatch->FWatchStatus = wsRuntimeError;
        return;
    }
    const TScriptValue result = value->Deref();
    if (scripterWatch) {
        scripterWatch->FLastResult = result;
        scripterWatch->FWatchStatus = wsEvaluated;
    }
    if (debugWatch) {
        debugWatch->SetLastResult(result);
        debugWatch->FWatchStatus = wsEvaluated;
    }
}

void TsxVirtualMachine::InProcessExecute(const QString& scriptText) {
    if (!FRunning) RaiseInternalError(QStringLiteral("Script is not running for debug"));
    if (!FScripter) throw EAbort();
    TsxScript* debug = FScripter->AddScript();
    struct TDiscard {
        TsxCustomScripter* Scripter;
        TsxScript* Unit;
        ~TDiscard() { Scripter->RemoveScript(Unit); }
    } discard{FScripter, debug};
    debug->SetIsDebugScript(true);
    debug->SetSourceText(scriptText);
    CompileDebugScript(debug);
    // A unit without a language compiles no records at all.
    if (debug->FirstInstruction()) EvaluateDebugScript(debug, nullptr, nullptr);
}

} // namespace kv
