// Units, declarations and routines: uses clauses, global slots, constants,
// variables and arrays, routine headers with their parameters and results,
// forward and external declarations, and the main routine.

#include "languages/base/nxo_pascal_script.h"

#include "engine/engine_errors.h"
#include "engine/script_based_library.h"
#include "engine/scripter.h"
#include "platform/rtl/strings.h"

namespace kv {

namespace {
// Ties two places together: BeforeSubroutine jumps to this label and BeforeMain defines it. It
// also serves as the name of the main routine.
const QString kMainLabel = QStringLiteral("___MAIN___");
} // namespace

// Leaves the name for a later handler: UsesClause and RoutineName pop it from the same stack, so
// whoever handles an identifier must take its entry off again.
void TsxNXOPascalScript::Identifier(TNoTerminalNode* node) {
    PushStack(stIdentifierList, node->StrToken());
}

// ---------------------------------------------------------------- uses and imports

bool TsxNXOPascalScript::LoadLibrary(const QString& name, bool isDefault) {
    // Registered libraries, the other units of the scripter and library
    // files, as the scripter resolves them; true for a unit used as one.
    const TsxScripterLibrary* library = TsxScript::LoadLibrary(name, isDefault);
    // False both for a name that resolves to nothing and for a library that is not script based.
    return library && library->InheritsFrom(TsxScriptBasedLibrary::StaticClass());
}

// Pairs each identifier node with a name from the stack: the node supplies the position, the stack
// the text. One pop per Id node keeps the two in step.
void TsxNXOPascalScript::UsesClause(TNoTerminalNode* node, bool isDefault) {
    // The names were scanned last to first: they pop first to last.
    for (TNoTerminalNode* child : node->Nodes()) {
        if (!IsRule(child, Rules().Id)) continue;
        const QString name = PopStackAsString(stIdentifierList);
        bool isScript = false;
        try {
            isScript = LoadLibrary(name, isDefault);
        } catch (const Exception& e) {
            // A failed load becomes a compile error at the scan position. Should scanning go on,
            // the unit is still recorded below, with IsScript false.
            ErrorAtScan(e.Message());
        }
        TsxUsedUnit* used = UsedUnits().Add();
        used->UnitName = name;
        used->IsDefault = isDefault;
        used->IsScript = isScript;
        used->DeclSourcePos = child->InputInitialPos();
    }
}

// ---------------------------------------------------------------- globals, constants, variables

void TsxNXOPascalScript::GlobalDeclaration(TNoTerminalNode* node) {
    // Counts the slots the globals need: one per constant and one per variable name. For const A =
    // 1; var x, y: Integer; z: String the count is 1 + 2 + 1 = 4. Type names do not count, since a
    // type is a VarType node and not an Id directly under the list.
    const TsxRuleMap& r = Rules();
    int count = 0;
    for (TNoTerminalNode* section : node->Nodes()) {
        if (IsRule(section, r.ConstDecl)) {
            for (TNoTerminalNode* c : section->Nodes())
                if (IsRule(c, r.ConstExpr)) ++count;
        } else if (IsRule(section, r.VarDecl)) {
            for (TNoTerminalNode* list : section->Nodes())
                if (IsRule(list, r.VarList))
                    for (TNoTerminalNode* name : list->Nodes())
                        if (IsRule(name, r.Id)) ++count;
        }
    }
    TSimplifiedCode* c = EmitInstruction(inGlobalPrepare);
    c->vInteger = count;
    c->vDebugInfo = node->InputInitialPos();
}

// Outside a routine the constant becomes a global, inside one a local of that routine.
void TsxNXOPascalScript::ConstantDeclaration(TNoTerminalNode* node) {
    // The value's code is already emitted; the constant is a variable that
    // takes it where the declaration stands.
    TNoTerminalNode* nameNode = node->Items(0);
    TsxVariableInfo* v = DeclareScriptVariable(nameNode->StrToken(), -1, moConst, CurrentRoutine() == nullptr,
                                               nameNode->InputInitialPos());
    EmitStoreVariable(v, true);
}

void TsxNXOPascalScript::VariableList(TNoTerminalNode* node) {
    const TsxRuleMap& r = Rules();
    // The type, when written, is the last child of the list and applies to all names before it.
    TNoTerminalNode* typeNode = node->Count() > 0 && IsRule(node->Items(node->Count() - 1), r.VarType)
                                    ? node->Items(node->Count() - 1)
                                    : nullptr;
    // An array is recognized by a type node whose single child is the array declaration.
    const bool arrays = typeNode && typeNode->Count() == 1 && IsRule(typeNode->Items(0), r.ArrayDecl);
    const QString typeText = typeNode ? typeNode->StrToken() : QString();
    const bool global = CurrentRoutine() == nullptr;
    for (TNoTerminalNode* child : node->Nodes()) {
        if (!IsRule(child, r.Id)) continue;
        TsxVariableInfo* v =
            DeclareScriptVariable(child->StrToken(), -1, moNone, global, child->InputInitialPos());
        // Without a type the variable keeps the state DeclareScriptVariable gave it.
        if (typeNode) {
            v->TypeDecl = typeText;
            v->SetTypeFromString(typeText);
        }
        if (arrays) {
            // The bound is on the machine stack, pushed by the type's number.
            Emit(inInitArray)->vInteger = 1;
            // The new array goes straight into its variable, global or local to match the
            // declaration above.
            TSimplifiedCode* store = Emit(global ? inStoreGlobalVar : inStoreVar);
            store->vInteger = v->VarIndex();
            store->vString = v->VarName;
        }
    }
    // One bound serves all names of the list, so it is dropped after the loop. Two arrays give
    // init, store, init, store, drop; dropping inside the loop would leave the second without a
    // bound.
    if (arrays) Emit(inDrop)->vInteger = 1;
    PopStack(stIdentifierList);
}

// ---------------------------------------------------------------- routines

void TsxNXOPascalScript::BeforeSubroutine(TNoTerminalNode*) {
    // The routines are laid out before the main routine: the code that runs
    // at initialization jumps over them.
    if (FThereIsAnySubrot) return;
    // Emitted once, ahead of the first routine. The label is defined later, when BeforeMain is
    // reached.
    EmitJump(inJump, kMainLabel);
    FThereIsAnySubrot = true;
}

// The node's parent is the procedure or function header, which decides whether there is a result,
// and the grandparent is the whole routine, where DeclareRoutine looks for forward, external and
// the result type.
void TsxNXOPascalScript::RoutineName(TNoTerminalNode* node) {
    const QString name = PopStackAsString(stIdentifierList);
    TNoTerminalNode* parent = node->ParentNode();
    TNoTerminalNode* routineNode = parent ? parent->ParentNode() : nullptr;
    DeclareRoutine(name, node, routineNode, IsRule(parent, Rules().Function));
}

// Shared by ordinary routines and the main part, and leaves the new routine current so that the
// parameter and body handlers add to it. A null routineNode means there are no clauses to look at,
// so the routine counts as one with a body.
void TsxNXOPascalScript::DeclareRoutine(const QString& name, TNoTerminalNode* nameNode,
                                        TNoTerminalNode* routineNode, bool isFunction,
                                        TsxRoutineVisibility visibility) {
    const TsxRuleMap& r = Rules();
    const bool prototype = routineNode && (routineNode->Nodes().IndexOf(r.External) >= 0 ||
                                           routineNode->Nodes().IndexOf(r.Forward) >= 0);
    // Stays null for a forward or external declaration, which emits no code. That null is how a
    // later implementation knows it may follow, and how EndRoutine knows there is nothing to
    // close.
    TSimplifiedCode* prepare = nullptr;
    if (!prototype) {
        DefineLabel(name);
        prepare = EmitInstruction(inPrepare);
        prepare->vString = name;
        prepare->vDebugInfo = nameNode->InputInitialPos();
    }
    TsxScriptInfo* info = ScriptInfo();
    TsxRoutineInfo* existing = info->RoutineByName(name);
    TsxRoutineInfo* routine = nullptr;
    // An earlier entry of the same name is acceptable in one case: it was a prototype and this is
    // the body. A second prototype or a second body is an error.
    if (existing) {
        if (prototype) {
            ErrorAtScan(QStringLiteral("Illegal redeclaration of routine '%1'").arg(name));
        } else if (existing->DeclarationInstruction) {
            ErrorAtScan(QStringLiteral(
                            "Illegal reimplementation of routine '%1'.\r\nUse forward clause for prototyping")
                            .arg(name));
        } else {
            if (existing->Visibility != visibility)
                ErrorAtScan(QStringLiteral("Cannot redeclare routine \"%1\" with a different visibility "
                                           "(public/private) than its prototype.")
                                .arg(name));
            // The forward prototype stays in the list under another name.
            info->Routines().Rename(existing, QStringLiteral("#") + name);
            // The rename above has to come first so that the name is free. After a forward F and
            // its body the list holds "#F" and "F", and F's Prototype points to "#F" for the check
            // in FinishArguments.
            routine = info->DeclareRoutine(name, prepare, isFunction);
            routine->Prototype = existing;
        }
    }
    // Covers a first declaration, and also the error cases should scanning continue, so that there
    // is a current routine either way.
    if (!routine) routine = info->DeclareRoutine(name, prepare, isFunction);
    SetCurrentRoutine(routine);
    routine->Visibility = visibility;
    if (isFunction && routineNode) {
        // Looks at direct children only. The routine's own name lies deeper, under the header, so
        // it is not mistaken for the type where the type is a plain identifier.
        const int resultType = routineNode->Nodes().IndexOf(r.ResultType);
        if (resultType >= 0) routine->SetResultTypeDecl(routineNode->Items(resultType)->StrToken());
    }
}

// Numbers the parameters across all groups: for (a, b: Integer; var c: String) a is 0, b is 1 and
// c is 2, with c alone marked moVar.
void TsxNXOPascalScript::InputArguments(TNoTerminalNode* node) {
    TsxRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    const TsxRuleMap& r = Rules();
    int argIndex = 0;
    for (TNoTerminalNode* group : node->Nodes()) {
        const bool byRef = IsRule(group, r.ByRef);
        if (!byRef && !IsRule(group, r.ByVal)) continue;
        TNoTerminalNode* typeNode = group->Count() > 0 && IsRule(group->Items(group->Count() - 1), r.VarType)
                                        ? group->Items(group->Count() - 1)
                                        : nullptr;
        for (TNoTerminalNode* child : group->Nodes()) {
            // Passes over the type and over children that hold no name.
            if (child == typeNode || child->Count() == 0) continue;
            TNoTerminalNode* nameNode = child->Items(0);
            TsxVariableInfo* v = routine->DeclareVariable(nameNode->StrToken(), nameNode->InputInitialPos(),
                                                          argIndex, byRef ? moVar : moNone);
            if (typeNode) {
                v->TypeDecl = typeNode->StrToken();
                v->SetTypeFromString(v->TypeDecl);
            }
            // The name was read from the node, so its stack entry is just discarded; left there,
            // it would be taken for a name by a later pop.
            PopStack(stIdentifierList);
            ++argIndex;
        }
    }
    // Comes after the loop because it adds the result behind the parameters and compares the
    // complete list with the prototype.
    FinishArguments(routine);
}

// The main routine is tested first, so it never takes its internal label as the result's name. For
// others an empty ResultName means the function's own name.
QString TsxNXOPascalScript::ResultVariableName(const TsxRoutineInfo* routine) const {
    if (routine && routine == ScriptInfo()->MainRoutine()) return FProfile->MainResultName;
    if (FProfile->ResultName.isEmpty() && routine) return routine->Name;
    return FProfile->ResultName;
}

// Declares the result, then checks the routine against its forward prototype. This has to happen
// before the body adds locals, which would make the lists differ. The result is part of the
// comparison, so a forward function implemented as a procedure is one variable short and is
// rejected.
void TsxNXOPascalScript::FinishArguments(TsxRoutineInfo* routine) {
    if (routine->IsFunction) {
        // The -1 stands where parameters pass their index, as the result is not an argument.
        TsxVariableInfo* result =
            routine->DeclareVariable(ResultVariableName(routine), CurrentPosition(), -1, moNone);
        routine->ResultIndex = result->VarIndex();
        result->TypeDecl = routine->ResultTypeDecl();
        result->SetTypeFromString(result->TypeDecl);
    }
    const TsxRoutineInfo* proto = routine->Prototype;
    if (!proto) return;
    const TsxVariablesInfo& mine = routine->Variables();
    const TsxVariablesInfo& theirs = proto->Variables();
    const QString message =
        QStringLiteral("Implementation of routine '%1' differs from previous declaration").arg(routine->Name);
    if (mine.Count() != theirs.Count()) {
        ErrorAtScan(message);
        return;
    }
    // Reports the first variable that differs, at its own position, and stops there.
    for (int i = 0; i < mine.Count(); ++i)
        if (!mine.Items(i)->SameDeclaration(*theirs.Items(i))) {
            CompileErrorAt(message, mine.Items(i)->DeclarationSourcePos);
            return;
        }
}

// The convention is optional and shifts what follows: with stdcall the library is child 1 and the
// external name child 2, without it 0 and 1. A missing name means the routine's own.
void TsxNXOPascalScript::ExternalDeclaration(TNoTerminalNode* node) {
    TsxRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    const TsxRuleMap& r = Rules();
    int next = 0;
    routine->CallingConvention = ccRegister;
    if (node->Count() > 0 && IsRule(node->Items(0), r.CallingConvention)) {
        routine->CallingConvention = CallingConventionNamed(node->Items(0)->StrToken(), ccRegister);
        next = 1;
    }
    if (next < node->Count())
        routine->ExternalDll = DecodeStringLiteral(node->Items(next)->StrToken(), FProfile->StringDelimiter);
    routine->ExternalName = next + 1 < node->Count() ? node->Items(next + 1)->StrToken() : routine->Name;
    // Last, because it changes routine->Name, which the line above may still need.
    FinishExternal(routine);
}

// Blanks around the word and its case do not matter, so " StdCall " gives ccStdCall; an unknown
// word gives the fallback.
TsxCallingConvention TsxNXOPascalScript::CallingConventionNamed(const QString& word,
                                                                TsxCallingConvention fallback) {
    static const struct {
        const char* Name;
        TsxCallingConvention Value;
    } kConventions[] = {{"stdcall", ccStdCall},
                        {"safecall", ccSafeCall},
                        {"cdecl", ccCDecl},
                        {"pascal", ccPascal},
                        {"register", ccRegister}};
    const QString trimmed = word.trimmed();
    for (const auto& c : kConventions)
        if (SameText(trimmed, QLatin1String(c.Name))) return c.Value;
    return fallback;
}

void TsxNXOPascalScript::FinishExternal(TsxRoutineInfo* routine) {
    try {
        routine->PrepareExternalClass();
    } catch (const Exception& e) {
        ErrorAtScan(e.Message());
    }
    // Calls must not reach the routine as a script routine: it has no body.
    ScriptInfo()->Routines().Rename(routine, QStringLiteral("@") + routine->Name);
}

void TsxNXOPascalScript::EndRoutine(TNoTerminalNode*) {
    TsxRoutineInfo* routine = CurrentRoutine();
    // Prototypes and externals have no prepare instruction, hence no end to emit.
    if (!routine || !routine->DeclarationInstruction) return;
    // The label stands before the push of the result, so a jump to it still returns the function's
    // value.
    DefineLabel(EndSubLabel(routine));
    if (routine->IsFunction) {
        TSimplifiedCode* push = Emit(inPushVar);
        push->vInteger = routine->ResultIndex;
        push->vString = ResultVariableName(routine);
    }
    // The prepare instruction was emitted before the body was read; the number of locals is known
    // only now and is written back into it.
    routine->DeclarationInstruction->vInteger = routine->LocalVarCount();
    Emit(inRet);
}

void TsxNXOPascalScript::BeforeMain(TNoTerminalNode* node) {
    // A debug unit's main part is the body of the routine it runs in: it
    // sees that routine's variables, and returns nothing of its own.
    if (TsxRoutineInfo* debugMain = DebugScriptMainRoutine()) {
        // Defined on this path too, since a jump over the unit's routines needs its target.
        DefineLabel(kMainLabel);
        TSimplifiedCode* prepare = EmitInstruction(inPrepare);
        prepare->vString = debugMain->Name;
        prepare->vDebugInfo = node->InputInitialPos();
        // Makes EndRoutine treat the borrowed routine as one with a body, to be closed with its
        // local count.
        debugMain->DeclarationInstruction = prepare;
        debugMain->IsFunction = false;
        SetCurrentRoutine(debugMain);
        return;
    }
    // The main part is a function of its own: its locals are the main
    // part's constants and variables, its Result what the unit returns.
    DeclareRoutine(kMainLabel, node, nullptr, true);
    TsxRoutineInfo* main = CurrentRoutine();
    // Set so that ResultVariableName recognizes this routine and answers MainResultName, the name
    // declared next.
    ScriptInfo()->SetMainRoutine(main);
    // DeclareRoutine does not declare a result and the main part has no argument list to trigger
    // FinishArguments, so it is done here.
    TsxVariableInfo* result = main->DeclareVariable(FProfile->MainResultName, CurrentPosition(), -1, moNone);
    main->ResultIndex = result->VarIndex();
}

} // namespace kv
