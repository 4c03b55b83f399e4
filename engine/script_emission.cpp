// The emission interface of a unit: what the front ends' handlers call while
// the parser scans a tree. Compile-time stacks, labels with fix-ups,
// variables and store fusion.

#include "engine/engine_errors.h"
#include "engine/script.h"
#include "engine/scripter.h"

namespace kv {

// ---------------------------------------------------------------- errors

void TsxScript::CompileErrorAt(const QString& message, int position) {
    if (FSilentCompilation) return;
    // Positions are 1-based; the row and column come from the 0-based
    // scanning position, as the debugger and run-time errors count them.
    int row, col;
    GetRowColFromSource(position - 1, row, col);
    CompileError(message, row, col);
}

void TsxScript::CompileError(const QString& message, int row, int col) {
    // The silent flag is tested again because CompileSequence calls this directly with its own row
    // and column. A unit without a scripter has nobody to report to, so its errors are dropped.
    if (FSilentCompilation || !FScripter) return;
    FScripter->ReportCompileError(message, row, col, this);
}

// ---------------------------------------------------------------- stacks

void TsxScript::PushStack(TStackType stack, const TScriptValue& value) { FStacks[stack].Push(value); }

void TsxScript::PushStackNull(TStackType stack) { FStacks[stack].Push(ScriptNullValue()); }

// An empty stack means that more was popped than pushed. It is reported and then thrown as an
// internal error; the throw keeps Pop from running on an empty stack even if RuntimeError returns.
TScriptValue TsxScript::PopStack(TStackType stack) {
    if (FStacks[stack].Empty()) {
        const QString message = QStringLiteral("Empty stack when trying to pop element ") + StackTypeName(stack);
        RuntimeError(message);
        throw EsxInternalError(message);
    }
    return FStacks[stack].Pop();
}

// The typed variants convert after the pop, so an element whose conversion fails is already off
// the stack.
QString TsxScript::PopStackAsString(TStackType stack) { return PopStack(stack).AsString(); }
std::int32_t TsxScript::PopStackAsInteger(TStackType stack) { return PopStack(stack).AsInteger(); }
double TsxScript::PopStackAsFloat(TStackType stack) { return PopStack(stack).AsDouble(); }
bool TsxScript::PopStackAsBoolean(TStackType stack) { return PopStack(stack).AsBoolean(); }

// Leaves the element in place but throws on an empty stack as PopStack does. Where the stack may
// be empty, ask StackEmpty first or use StackTopElement, which gives null.
TScriptValue TsxScript::PeekStack(TStackType stack) {
    const TStackElement* top = FStacks[stack].Top();
    if (!top) {
        const QString message = QStringLiteral("Empty stack when trying to pop element ") + StackTypeName(stack);
        RuntimeError(message);
        throw EsxInternalError(message);
    }
    return top->Element;
}

std::int32_t TsxScript::PeekStackAsInteger(TStackType stack) { return PeekStack(stack).AsInteger(); }
bool TsxScript::PeekStackIsNull(TStackType stack) { return PeekStack(stack).IsNull(); }
bool TsxScript::StackEmpty(TStackType stack) const { return FStacks[stack].Empty(); }
const TStackElement* TsxScript::StackTopElement(TStackType stack) const { return FStacks[stack].Top(); }

void TsxScript::ClearStacks() {
    for (TCompileStack& s : FStacks) s.Clear();
}

// ---------------------------------------------------------------- labels

TLabelSpec* TsxScript::NewLabel(const QString& name) { return FLabels.Add(name); }

TLabelSpec* TsxScript::FindLabel(const QString& name) const { return FLabels.Find(name); }

// Points the last emitted instruction at a label, so it must be called right after emitting the
// jump. A defined label has a non-negative Address and gives its target at once: Address 9 yields
// 10. Otherwise the instruction is noted in Refs, 0 is returned, and DefineLabel fills in vInteger
// later.
int TsxScript::ReferenceLabel(const QString& name) {
    TLabelSpec* label = FLabels.Find(name);
    if (!label) label = FLabels.Add(name);
    TSimplifiedCode* last = LastInstruction();
    if (label->Address >= 0) {
        const int target = static_cast<int>(label->Address + 1);
        if (last) last->vInteger = target;
        return target;
    }
    label->Refs.push_back({CodeLine(), last});
    return 0;
}

// Binds the label to the current code line and patches the jumps that were waiting for it. With
// CodeLine() at 9 each waiting vInteger becomes 10, the same Address + 1 that ReferenceLabel gives
// to later references.
void TsxScript::DefineLabel(const QString& name) {
    TLabelSpec* label = FLabels.Find(name);
    if (!label) label = FLabels.Add(name);
    label->Address = CodeLine();
    FLastLabelLine = CodeLine();
    for (const TAddress& ref : label->Refs)
        if (ref.Code) ref.Code->vInteger = static_cast<int>(label->Address + 1);
    // ResolveLabels takes remaining references as the sign of an undefined label, so the patched
    // ones must go.
    label->Refs.clear();
}

// Runs after the scan of the tree, when a label that still holds references was used but never
// defined.
void TsxScript::ResolveLabels() {
    for (int i = 0; i < FLabels.Count(); ++i) {
        TLabelSpec* label = FLabels.Items(i);
        if (label->Refs.empty()) continue;
        if (FIsDebugScript) {
            // A debug unit calls routines of the unit it was derived from.
            TsxRoutineInfo* routine = FScriptInfo->RoutineByName(label->Name);
            if (routine) {
                // The call gets a pointer to the declaration instruction instead of a line number,
                // because the label has no address in this unit.
                for (const TAddress& ref : label->Refs)
                    if (ref.Code) ref.Code->vPointer = routine->DeclarationInstruction;
                label->Refs.clear();
                continue;
            }
        }
        const TSimplifiedCode* first = label->Refs.front().Code;
        CompileErrorAt(QStringLiteral("Unknown method ou subroutine: '%1'").arg(label->Name), first ? first->vDebugInfo : 0);
    }
}

void TsxScript::ClearLabels() {
    FLabels.Clear();
    FLastLabelLine = -2;
}

// ---------------------------------------------------------------- variables

TsxVariableInfo* TsxScript::DeclareScriptVariable(const QString& name, int argIndex, TsxArgumentModifier modifier,
                                                  bool global, int position) {
    if (position == -1) position = CurrentPosition();
    if (global) {
        // A redeclaration is reported but does not prevent the declaration: in a silent compile,
        // which reports nothing, a second entry with the same name is added.
        if (FScriptInfo->Globals().FindByName(name))
            CompileErrorAt(QStringLiteral("Redeclaration of global identifier '%1'").arg(name), CurrentPosition());
        TsxVariableInfo* v = FScriptInfo->Globals().Add();
        v->VarName = name;
        v->ArgIndex = argIndex;
        v->Modifier = modifier;
        v->Global = true;
        v->DeclarationSourcePos = position;
        return v;
    }
    if (!FCurrentRoutine) RaiseInternalError(QStringLiteral("No routine to declare variable '%1' in").arg(name));
    if (FCurrentRoutine->VariableByName(name))
        CompileErrorAt(QStringLiteral("Redeclaration of identifier '%1'").arg(name), position);
    return FCurrentRoutine->DeclareVariable(name, position, argIndex, modifier);
}

// Looks in the current routine first, then in the globals, so a local hides a global of the same
// name. A name found in neither becomes a new local, unless the scripter demands explicit
// declarations; a silent compile declares it even then. EmitStoreVariable accepts the null
// returned after the error.
TsxVariableInfo* TsxScript::FindOrDeclareVariable(const QString& name) {
    if (FCurrentRoutine)
        if (TsxVariableInfo* v = FCurrentRoutine->VariableByName(name)) return v;
    if (TsxVariableInfo* g = FScriptInfo->Globals().FindByName(name)) return g;
    const bool explicitOnly = FScripter && FScripter->OptionExplicit;
    if (!explicitOnly || FSilentCompilation) {
        if (!FCurrentRoutine) RaiseInternalError(QStringLiteral("No routine to declare variable '%1' in").arg(name));
        return FCurrentRoutine->DeclareVariable(name, CurrentPosition(), -1, moNone);
    }
    CompileErrorAt(QStringLiteral("Undeclared variable '%1'").arg(name), CurrentPosition());
    return nullptr;
}

// Makes the code that stores the last pushed value in a variable. A global gets its own
// instruction and is not fused; a local either turns the preceding push into a single store or
// gets a separate instruction.
void TsxScript::EmitStoreVariable(TsxVariableInfo* variable, bool constantAllowed) {
    if (!variable) return;
    if (variable->Modifier == moConst && !constantAllowed)
        CompileErrorAt(QStringLiteral("Cannot assign a value to constant '%1'").arg(variable->VarName), CurrentPosition());
    if (variable->Global) {
        if (variable->Modifier == moVar) {
            CompileErrorAt(QStringLiteral("Internal error: Trying to generate StoreGlobalVarRef(%1)").arg(variable->VarName),
                           CurrentPosition());
            return;
        }
        TSimplifiedCode* c = EmitInstruction(inStoreGlobalVar);
        c->vInteger = variable->VarIndex();
        c->vString = variable->VarName;
        c->vDebugInfo = CurrentPosition();
        return;
    }
    const bool byRef = variable->Modifier == moVar;
    const int target = variable->VarIndex();
    TSimplifiedCode* last = LastInstruction();
    // Fusing rewrites the last push into a store; never when a label was
    // just defined, since a jump to that label must reach the store.
    const bool canFuse = last && FLastLabelLine != CodeLine();
    if (canFuse) {
        switch (last->OpCode) {
        case inPushInteger:
            last->OpCode = byRef ? inStoreVarRefInteger : inStoreVarInteger;
            last->vInteger = target;
            last->vString = variable->VarName;
            return;
        case inPushDouble:
            last->OpCode = byRef ? inStoreVarRefDouble : inStoreVarDouble;
            last->vInteger = target;
            last->vString = variable->VarName;
            return;
        case inPushString:
        case inPushConst:
            last->OpCode = last->OpCode == inPushString ? (byRef ? inStoreVarRefString : inStoreVarString)
                                                        : (byRef ? inStoreVarRefConst : inStoreVarConst);
            // Both texts share vString, and vInteger3 holds the length of the first. Storing 'abc'
            // in Total gives "abcTotal" with vInteger3 = 3, so the length has to be taken before
            // the name is appended.
            last->vInteger = target;
            last->vInteger3 = last->vString.size();
            last->vString += variable->VarName;
            return;
        case inPushVar:
            last->OpCode = byRef ? inCopyVarRef : inCopyVar;
            // The push's vInteger stays as it is, so the target goes to vInteger2; the two texts
            // share vString, split at vInteger3.
            last->vInteger2 = target;
            last->vInteger3 = last->vString.size();
            last->vString += variable->VarName;
            return;
        default: break;
        }
    }
    TSimplifiedCode* c = EmitInstruction(byRef ? inStoreVarRef : inStoreVar);
    c->vInteger = target;
    c->vString = variable->VarName;
    c->vDebugInfo = CurrentPosition();
}

void TsxScript::EmitVarTest(int varIndex, const QString& varName, const QString& labelName, int testKind) {
    TSimplifiedCode* c = EmitInstruction(inVarTest);
    // The instruction has to be emitted before this call, since ReferenceLabel records the last
    // instruction as the one to patch. For a label still to come, the 0 stored here is replaced by
    // DefineLabel.
    c->vInteger = ReferenceLabel(labelName);
    c->vByte = static_cast<std::uint8_t>(testKind);
    c->vInteger2 = varIndex;
    c->vString = varName;
    c->vDebugInfo = CurrentPosition();
}

} // namespace kv
