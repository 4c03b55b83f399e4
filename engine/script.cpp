/*
 * Keeps one unit's source lines, its instruction list and the machines that run it consistent with
 * each other. New source passes through SetSourceText or SetSourceCode, which hand it to the
 * parser and the refactor object and then call Clear to drop what the old text produced. Emitted
 * records live in FRecords, while FOrder and the Next pointers give their order. A record's
 * position starts as an offset into InputText, and ExpandDebugInfo later turns it into a packed
 * row and column. Source changes and Clear are refused while InUse holds.
 */
#include "engine/script.h"

#include "engine/dll_library.h"
#include "engine/engine_errors.h"
#include "engine/execution_form.h"
#include "engine/internal_object.h"
#include "engine/script_based_object.h"
#include "engine/script_based_library.h"
#include "engine/script_line_breaks.h"
#include "engine/scripter.h"
#include "engine/unit_registry.h"

namespace kv {

// Members initialise in the order the header declares them, so the refactor object receives a unit
// whose other members do not exist yet. The scripter may be null; the unit then has no default
// instances and no internal instance.
TsxScript::TsxScript(TsxCustomScripter* scripter, TsxScriptRefactorClass refactorClass)
    : FRefactor(refactorClass ? refactorClass(this) : TsxScriptRefactor::Create(this)), FScripter(scripter),
      FScriptInfo(std::make_unique<TsxScriptInfo>(this)), FUnitId(RegisterScriptUnit(this)),
      FParser(std::make_unique<TsxSyntaxParser>()) {
    FVirtualMachines = std::make_unique<TsxVirtualMachines>(
        this, scripter ? scripter->MachineFactory() : nullptr, &FMachineHost, scripter);
    // This first machine stays for the unit's lifetime: Clear removes the others and points
    // FVirtualMachine back at index 0.
    FVirtualMachine = FVirtualMachines->Add();
    FBreaks = std::make_unique<TsxScriptBreaks>(this);
    if (scripter) {
        // The internal instance's class is the unit's own: a number that no
        // other unit has follows the class name.
        FDefInstances = std::make_unique<TsxObjects>(&scripter->Classes());
        FInternalObject = std::make_unique<TsxInternalObject>();
        FIntInstance = FDefInstances->Add(FInternalObject.get(), QString(),
                                          QStringLiteral("TsxInternalObject%1").arg(FUnitId));
    }
}

// The order matters: events, libraries and external routines are detached while the unit's tables
// and machines still exist, and the class or form is unprepared while FScriptInfo can still tell
// which it is.
TsxScript::~TsxScript() {
    // No event of a host object runs a routine of a unit that is gone.
    if (FScripter) FScripter->EventBroker().UnsetScriptEvents(this, false);
    UnregisterAllLibraries();
    RemoveExternalRoutines();
    DetachInstances();
    if (FScripter) {
        if (FScriptInfo->IsForm()) UnprepareScriptForm();
        else if (FScriptInfo->IsClass()) UnprepareScriptClass();
    }
    FreeAndNil(FScriptForm);
    UnregisterScriptUnit(FUnitId);
    FVirtualMachines.reset();
    // The instance list goes before FInternalObject, because its entry was added with a plain
    // pointer to that object.
    FDefInstances.reset();
    FInternalObject.reset();
}

// A debug unit can be evaluated on another unit's machine, so its own machine's state is not
// enough; FEvaluations counts those evaluations.
bool TsxScript::InUse() const {
    return FEvaluations > 0 || (FVirtualMachine && FVirtualMachine->Running());
}

// The check comes before any assignment, so a refused change leaves lines, parser and compiled
// state as they were. The scripter is told last, when the unit is already cleared, and is not told
// about debug units.
void TsxScript::SetSourceCode(const QStringList& lines) {
    // While the unit runs its source stays as it is.
    if (InUse())
        RaiseScripterFatal(QStringLiteral("Cannot change script source code while script is running."));
    FSourceCode = lines;
    FParser->SetStrings(lines);
    FRefactor->SourceChanged();
    if (FScripter) FScripter->pcode()->Clear();
    Clear();
    if (FScripter && !FIsDebugScript) FScripter->SourceChanged(this);
}

void TsxScript::SetSourceText(const QString& text) {
    // One pass: CR LF, CR and LF each end a line; a break at the very end
    // adds no empty line, an empty text is one empty line.
    QStringList lines;
    const qsizetype n = text.size();
    const QChar* chars = text.constData();
    qsizetype breaks = 0;
    // The CR of a CR LF pair is skipped here because its LF is counted, so "a\r\nb\n" gives 2
    // breaks and room for 3 lines.
    for (qsizetype i = 0; i < n; ++i)
        if (chars[i] == u'\n' || (chars[i] == u'\r' && (i + 1 == n || chars[i + 1] != u'\n'))) ++breaks;
    lines.reserve(breaks + 1);
    qsizetype begin = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        if (c != u'\r' && c != u'\n') continue;
        lines.push_back(text.mid(begin, i - begin));
        if (c == u'\r' && i + 1 < n && chars[i + 1] == u'\n') ++i;
        begin = i + 1;
    }
    // With "a\n" begin ends at 2, equal to n, and nothing is added; "a\n\n" gives "a" and one
    // empty line.
    if (begin < n || n == 0) lines.push_back(text.mid(begin));
    SetSourceCode(lines);
}

int TsxScript::DeclareRoutineInSource(const QString& name) {
    return FRefactor ? FRefactor->DeclareRoutine(name) : 0;
}

QString TsxScript::InputText() const {
    QString text;
    for (const QString& line : FSourceCode) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

TSimplifiedCode* TsxScript::EmitInstruction(TInstruction opcode) {
    FRecords.emplace_back();
    TSimplifiedCode* code = &FRecords.back();
    code->OpCode = opcode;
    AppendInstruction(code);
    return code;
}

// The record only leaves the order; FRecords keeps it until FreeInstructions, so the caller may
// put it back with AppendInstruction. Two records are needed because the one before becomes the
// new end.
TSimplifiedCode* TsxScript::UnlinkLastInstruction() {
    if (FOrder.size() < 2) RaiseInternalError(QStringLiteral("Cannot unlink an instruction from a list of fewer than two"));
    TSimplifiedCode* last = FOrder.back();
    FOrder.pop_back();
    FOrder.back()->Next = nullptr;
    return last;
}

// Next is reset first, since an unlinked record being added again may still carry an old link.
void TsxScript::AppendInstruction(TSimplifiedCode* code) {
    code->Next = nullptr;
    if (!FOrder.empty()) FOrder.back()->Next = code;
    FOrder.push_back(code);
}

// The execution form is built from the records, so it goes before them.
void TsxScript::FreeInstructions() {
    FExecutionForm.reset();
    FOrder.clear();
    FRecords.clear();
}

// FSolvedAddressing is left alone: such code still has to be bound before it runs.
void TsxScript::MarkAsCompiled() {
    FCompiled = true;
    FSilentCompiled = true;
    FScriptInfo->CodeSize = InstructionCount();
}


void TsxScript::Clear() {
    if (!FVirtualMachine) RaiseNoMachineClass();
    if (FClearing) return;
    if (InUse()) RaiseScripterFatal(QStringLiteral("Cannot clear script while script is running."));
    FClearing = true;
    // Resets the flag on every way out, including an exception; otherwise later calls would return
    // at once without clearing.
    struct TClearing {
        bool& Flag;
        ~TClearing() { Flag = false; }
    } clearing{FClearing};
    UnregisterAllLibraries();
    // A compilation keeps the unit's bindings and then drops those whose
    // routine it lost; a source edit under way keeps them all.
    if (FScripter && !FCompiling && FRefactoring == 0)
        FScripter->EventBroker().UnsetScriptEvents(this, false);
    RemoveExternalRoutines();
    if (FScripter) {
        // This has to precede FScriptInfo->Clear, as the unit's kind is read from there.
        if (FScriptInfo->IsForm()) UnprepareScriptForm();
        else if (FScriptInfo->IsClass()) UnprepareScriptClass();
    }
    // A debug unit keeps its symbols, which it can have copied from the unit it runs in.
    if (!FIsDebugScript) FScriptInfo->Clear();
    FVirtualMachines->ClearKeepFirst();
    FVirtualMachine = FVirtualMachines->Items(0);
    ClearLabels();
    ClearStacks();
    FreeInstructions();
    FCompiled = FSilentCompiled = FSolvedAddressing = FExpandedDebugInfo = FSyntaxError = false;
    FCurrentRoutine = nullptr;
    FUsedUnits.Clear();
    FFileName.clear();
}

void TsxScript::RemoveExternalRoutines() {
    // The methods of "_DLL_" call into this unit's routine entries.
    if (!FLoadedDLL) return;
    FLoadedDLL = false;
    TsxDLL::RemoveUnit(*this);
}

// Converts each position in place, so FExpandedDebugInfo must guard against a second pass that
// would take packed values for offsets.
void TsxScript::ExpandDebugInfo(bool requireCompilation) {
    if (!FVirtualMachine) RaiseNoMachineClass();
    if (!FExpandedDebugInfo) {
        if (requireCompilation) {
            if (!FCompiled) Compile();
            if (!FSolvedAddressing) BindCode(*FVirtualMachine);
            // Compiling expanded them already.
            if (FExpandedDebugInfo) return;
        }
        // A cursor walks the input to each instruction's position.
        const QString input = InputText();
        const int length = input.size();
        int p = 1, row = 1, col = 1;
        auto lineLength = [&](int r) { return r >= 1 && r <= FSourceCode.size() ? FSourceCode[r - 1].size() : 0; };
        for (TSimplifiedCode* c = FirstInstruction(); c; c = c->Next) {
            const int target = c->vDebugInfo;
            // Zero is what InstructionPosition reads as "no position"; the cursor stays where it
            // was.
            if (target <= 0) {
                c->vDebugInfo = 0;
                continue;
            }
            // For the lines "ab" and "c" the input is "ab\r\nc\r\n". A target of 5 steps over the
            // LF at position 4, which sets row 2, column 1, the place of "c".
            while (p < target) {
                if (p >= 1 && p < length && input[p - 1] == u'\n') {
                    ++row;
                    col = 1;
                } else {
                    ++col;
                }
                ++p;
            }
            while (p > target) {
                --p;
                if (p < 1) --col;
                else if (p < length && input[p - 1] == u'\n') {
                    --row;
                    col = lineLength(row) + 1;
                } else {
                    --col;
                }
            }
            c->vDebugInfo = PackDebugPosition(row, col);
        }
        FExpandedDebugInfo = true;
        // Rows are known now: the line breaks find their records.
        FBreaks->ApplyAll();
    }
}

QString TsxScript::WatchScriptText(const QString&, const QString&) const {
    // A unit without a language has no text for a watch.
    return QString();
}

void TsxScript::NotifyBreakpointStop() {
    if (FScripter) FScripter->DoBreakpointStop();
}

void TsxScript::GetRowColFromSource(int position, int& row, int& col) const {
    PosToRowCol(FParser->Strings(), position, row, col);
}

void TsxScript::InstructionPosition(const TSimplifiedCode* code, int& row, int& col) const {
    row = col = 0;
    if (!code || code->vDebugInfo == 0) return;
    if (FExpandedDebugInfo) {
        row = DebugPositionRow(code->vDebugInfo);
        col = DebugPositionCol(code->vDebugInfo);
    } else {
        // Stored positions are 1-based and the callee takes 0-based ones, so a stored 5 is passed
        // as 4.
        GetRowColFromSource(code->vDebugInfo - 1, row, col);
    }
}

// Begins with a full stop so that it can be appended to a message; a record without a position
// gives "0,0".
QString TsxScript::SourcePositionText(const TSimplifiedCode* code) const {
    int row, col;
    InstructionPosition(code, row, col);
    return QStringLiteral(".\r\nSource position: %1,%2").arg(row).arg(col);
}

void TsxScript::RuntimeError(const QString& message) {
    if (FScripter) FScripter->ReportRuntimeError(message, this);
}

TsxClass* TsxScript::FindScripterClass(const QString& name) const {
    return FScripter ? FScripter->ClassByName(name) : nullptr;
}

QString TsxScript::RegisteredClassName(const TsxClass* cls) { return cls ? cls->Name() : QString(); }

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

// What a script may read of a unit it holds (TKvaApp.GetSubRoutineFromUnits
// answers one).
KV_REFLECT(TsxScript) {
    // UnitName is the one property here registered with a setter; the others have a getter alone.
    c.Property("UnitName", &TsxScript::UnitName, &TsxScript::SetUnitName);
    c.Property("FileName", &TsxScript::FileName);
    c.Property("Scripter", &TsxScript::Scripter);
    c.Property("Compiled", &TsxScript::Compiled);
    c.Property("SilentCompiled", &TsxScript::SilentCompiled);
}

} // namespace kv
