/*
 * Keeps the symbol table of a unit: its routines, its globals and the arguments and locals of each
 * routine, with lookup by name. Compiling fills the table through the declare methods, and
 * RelinkRoutines ties it to a finished list of instructions. The same entries serve at run time,
 * when Value and SetValue turn a variable's place in its list into a slot of the machine's stack.
 * The order of declaration therefore decides where a value lives.
 */
#include "platform/rtl/names.h"
#include "engine/script_info.h"

#include "engine/engine_errors.h"
#include "engine/script.h"

namespace kv {


// Built-in names are tried first, so they win over a declared class of the same name. A class that
// is not in the table gets 7, the code of tobject, and an unknown name gets -1.
int SystemTypeFromText(const QString& typeText, bool hasDeclaredClass) {
    struct Entry {
        const char* name;
        int code;
    };
    static const Entry kTypes[] = {
        {"integer", 0},      {"boolean", 1},   {"char", 2},        {"extended", 3},   {"shortstring", 4},
        {"pointer", 5},      {"pansichar", 6}, {"tobject", 7},     {"class", 8},      {"widechar", 9},
        {"pchar", 10},       {"pwidechar", 10}, {"ansistring", 11}, {"currency", 12},  {"variant", 13},
        {"interface", 14},   {"widestring", 15}, {"int64", 16},    {"string", 17},    {"longint", 100},
        {"cardinal", 200},   {"longword", 300}, {"single", 400},    {"byte", 502},     {"shortint", 602},
        {"word", 709},       {"smallint", 809}, {"double", 912},    {"real", 1012},    {"tdatetime", 1112},
        {"comp", 1212},
    };
    for (const Entry& e : kTypes)
        if (SameName(typeText, QString::fromLatin1(e.name))) return e.code;
    return hasDeclaredClass ? 7 : -1;
}

// ---------------------------------------------------------------- variables

TsxScriptInfo* TsxVariableInfo::ScriptInfo() const { return FRoutine ? FRoutine->ScriptInfo() : FScriptInfo; }

// Arguments lie below the routine's base and locals from it upwards, which holds only if the
// arguments are declared first. With two arguments, FIndex 0, 1 and 2 give -2, -1 and 0. ArgCount
// grows with each argument, so the result is final only once all are declared.
int TsxVariableInfo::VarIndex() const {
    if (Global || !FRoutine) return FIndex;
    return FIndex - FRoutine->ArgCount;
}

QString TsxVariableInfo::DeclaredClassName() const {
    return TsxScript::RegisteredClassName(DeclaredClass);
}

void TsxVariableInfo::SetTypeFromString(const QString& typeText) {
    TsxScriptInfo* info = ScriptInfo();
    TsxScript* script = info ? info->Script() : nullptr;
    DeclaredClass = script ? script->FindScripterClass(typeText) : nullptr;
    SystemType = SystemTypeFromText(TypeDecl, DeclaredClass != nullptr);
}

// Copies the declaration only: the entry keeps its own routine, table and index. AssignFrom copies
// the type text, system type and visibility itself.
void TsxVariableInfo::Assign(const TsxVariableInfo& other) {
    VarName = other.VarName;
    DeclarationSourcePos = other.DeclarationSourcePos;
    ArgIndex = other.ArgIndex;
    Modifier = other.Modifier;
    DeclaredClass = other.DeclaredClass;
    Global = other.Global;
}

bool TsxVariableInfo::SameDeclaration(const TsxVariableInfo& other) const {
    return SameName(VarName, other.VarName) && ArgIndex == other.ArgIndex && Modifier == other.Modifier &&
           DeclaredClass == other.DeclaredClass;
}

namespace {
TsxVirtualMachine* MainMachineOf(const TsxScriptInfo* info) {
    TsxScript* script = info ? info->Script() : nullptr;
    return script ? script->VirtualMachine() : nullptr;
}
} // namespace

// A global is read from its absolute slot, after the machine was told to run the initialization;
// without a machine the result is an empty value. A local can be read only while its own routine
// runs, which is checked through the name in the machine's prepare instruction; otherwise an error
// is raised.
TScriptValue TsxVariableInfo::Value() const {
    TsxScriptInfo* info = ScriptInfo();
    TsxVirtualMachine* m = MainMachineOf(info);
    if (Global || !FRoutine) {
        if (!m) return TScriptValue();
        m->RunInitialization(true);
        return m->StackSlot(VarIndex()).Deref();
    }
    const TSimplifiedCode* prep = m ? m->PrepareInstruction() : nullptr;
    if (!prep)
        RaiseScriptInfoError(QStringLiteral("Variable '%1' is only available while routine '%2' is running")
                                 .arg(VarName, FRoutine->Name));
    if (!SameName(prep->vString, FRoutine->Name))
        RaiseScriptInfoError(QStringLiteral("Variable '%1' of routine '%2' is not available during execution of routine '%3'")
                                 .arg(VarName, FRoutine->Name, prep->vString));
    // With a base of 10 and two arguments, the arguments are in slots 8 and 9 and the first local
    // in slot 10.
    return m->StackSlot(m->StackBase() + VarIndex()).Deref();
}

// Finds the slot as Value does, but without a machine a value for a global is dropped silently.
void TsxVariableInfo::SetValue(const TScriptValue& value) {
    TsxScriptInfo* info = ScriptInfo();
    TsxVirtualMachine* m = MainMachineOf(info);
    if (Global || !FRoutine) {
        if (!m) return;
        // Initialization goes first, or a later run of it could overwrite the value stored here.
        m->RunInitialization(true);
        m->StackSlot(VarIndex()) = value;
        return;
    }
    const TSimplifiedCode* prep = m ? m->PrepareInstruction() : nullptr;
    if (!prep)
        RaiseScriptInfoError(QStringLiteral("Variable '%1' is only available while routine '%2' is running")
                                 .arg(VarName, FRoutine->Name));
    if (!SameName(prep->vString, FRoutine->Name))
        RaiseScriptInfoError(QStringLiteral("Variable '%1' is not available during execution of routine '%2'")
                                 .arg(VarName, FRoutine->Name));
    m->StackSlot(m->StackBase() + VarIndex()) = value;
}

TsxVariableInfo* TsxVariablesInfo::Add() {
    auto v = std::make_unique<TsxVariableInfo>();
    v->FRoutine = FRoutine;
    v->FScriptInfo = FScriptInfo;
    v->FIndex = Count();
    FItems.push_back(std::move(v));
    return FItems.back().get();
}

int TsxVariablesInfo::IndexOf(const QString& name) const {
    return FIndex.Find(name, Count(), true, [this](int i) -> const QString& {
        return FItems[static_cast<std::size_t>(i)]->VarName;
    });
}

TsxVariableInfo* TsxVariablesInfo::FindByName(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : Items(i);
}

void TsxVariablesInfo::AssignFrom(const TsxVariablesInfo& other) {
    // Clearing first means that other must not be this same list.
    Clear();
    for (int i = 0; i < other.Count(); ++i) {
        TsxVariableInfo* v = Add();
        v->Assign(*other.Items(i));
        v->TypeDecl = other.Items(i)->TypeDecl;
        v->SystemType = other.Items(i)->SystemType;
        v->Visibility = other.Items(i)->Visibility;
    }
}

// ---------------------------------------------------------------- routines

void TsxRoutineInfo::SetByRefArgMask(std::int32_t mask) {
    // The mask covers arguments 0 to 31; flags of higher arguments, kept in later words, are not
    // touched.
    if (FByRefArgs.empty()) FByRefArgs.push_back(0);
    FByRefArgs[0] = static_cast<std::uint32_t>(mask);
}

// Argument 33 is bit 1 of word 1. A negative index, or one past the recorded words, counts as not
// by reference.
bool TsxRoutineInfo::IsByRefArg(int index) const {
    if (index < 0) return false;
    const std::size_t word = static_cast<std::size_t>(index) / 32;
    return word < FByRefArgs.size() && ((FByRefArgs[word] >> (index % 32)) & 1u);
}

TsxVariableInfo* TsxRoutineInfo::DeclareVariable(const QString& name, int sourcePos, int argIndex,
                                                 TsxArgumentModifier modifier) {
    TsxVariableInfo* v = FVariables.Add();
    v->VarName = name;
    v->DeclarationSourcePos = sourcePos;
    v->ArgIndex = argIndex;
    v->Modifier = modifier;
    if (argIndex >= 0) ++ArgCount;
    if (modifier == moVar && argIndex >= 0) {
        const std::size_t word = static_cast<std::size_t>(argIndex) / 32;
        if (FByRefArgs.size() <= word) FByRefArgs.resize(word + 1, 0);
        FByRefArgs[word] |= 1u << (argIndex % 32);
    }
    return v;
}

void TsxRoutineInfo::SetResultTypeDecl(const QString& text) {
    FResultTypeDecl = text;
    SetResultClassName(text);
}

QString TsxRoutineInfo::ResultClassName() const {
    return TsxScript::RegisteredClassName(ResultClass);
}

void TsxRoutineInfo::SetResultClassName(const QString& name) {
    TsxScript* script = FScriptInfo ? FScriptInfo->Script() : nullptr;
    if (script && script->Scripter()) ResultClass = script->FindScripterClass(name);
}

void TsxRoutineInfo::Assign(const TsxRoutineInfo& other) {
    FVariables.AssignFrom(other.FVariables);
    Name = other.Name;
    // Only the pointer is copied, so it leads to the same instruction as in other until
    // RelinkRoutines sets it anew; that code must live as long as this pointer is used.
    DeclarationInstruction = other.DeclarationInstruction;
    IsFunction = other.IsFunction;
    ArgCount = other.ArgCount;
    FByRefArgs = other.FByRefArgs;
    ResultIndex = other.ResultIndex;
    CallingConvention = other.CallingConvention;
    ExternalDll = other.ExternalDll;
    ExternalName = other.ExternalName;
    FResultTypeDecl = other.FResultTypeDecl;
    ResultClass = other.ResultClass;
}

TsxRoutineInfo* TsxRoutinesInfo::Add() {
    FItems.push_back(std::make_unique<TsxRoutineInfo>(FScriptInfo));
    FItems.back()->FIndex = Count() - 1;
    return FItems.back().get();
}

int TsxRoutinesInfo::IndexOf(const QString& name) const {
    return FIndex.Find(name, Count(), false,
                       [this](int i) -> const QString& { return FItems[static_cast<std::size_t>(i)]->Name; });
}

void TsxRoutinesInfo::Rename(TsxRoutineInfo* routine, const QString& name) {
    // The name must change first, because Renamed is given a callback that reads it from the
    // entry.
    routine->Name = name;
    FIndex.Renamed(routine->FIndex, false,
                   [this](int i) -> const QString& { return FItems[static_cast<std::size_t>(i)]->Name; });
}

void TsxRoutinesInfo::GetNames(QStringList& names) const {
    names.clear();
    for (const auto& r : FItems) names << r->Name;
}

// ---------------------------------------------------------------- the table

void TsxScriptInfo::Clear() {
    // Reset together with the routines, so that it cannot point to a destroyed one. CodeSize is
    // left alone; CompileSequence and RelinkRoutines set it.
    FMainRoutine = nullptr;
    FRoutines.Clear();
    FGlobals.Clear();
    FormResource.clear();
    ScriptClassName.clear();
    UnitName.clear();
    Behavior = sbNormal;
}

TsxRoutineInfo* TsxScriptInfo::RoutineByName(const QString& name) const {
    const int i = FRoutines.IndexOf(name);
    return i < 0 ? nullptr : FRoutines.Items(i);
}

// Does not look for an existing routine of that name; a caller that must avoid duplicates asks
// RoutineByName first, as RelinkRoutines does.
TsxRoutineInfo* TsxScriptInfo::DeclareRoutine(const QString& name, TSimplifiedCode* declaration, bool isFunction) {
    TsxRoutineInfo* r = FRoutines.Add();
    r->Name = name;
    r->DeclarationInstruction = declaration;
    r->IsFunction = isFunction;
    return r;
}

// Walks the linked instructions, counts them into CodeSize and, at each inPrepare, points the
// routine named in vString at that instruction. Five instructions, two of them inPrepare with
// different names, give a CodeSize of 5 and two linked routines.
void TsxScriptInfo::RelinkRoutines(TSimplifiedCode* first) {
    CodeSize = 0;
    for (TSimplifiedCode* c = first; c; c = c->Next) {
        ++CodeSize;
        if (c->OpCode != inPrepare) continue;
        TsxRoutineInfo* r = RoutineByName(c->vString);
        if (!r) r = DeclareRoutine(c->vString, c, false);
        r->DeclarationInstruction = c;
    }
}

TsxUsedUnit* TsxUsedUnits::Add() {
    FItems.push_back(std::make_unique<TsxUsedUnit>());
    return FItems.back().get();
}

// A plain scan in the order of adding: the first match wins, and an unknown unit gives null.
TsxUsedUnit* TsxUsedUnits::FindByName(const QString& name) const {
    for (const auto& u : FItems)
        if (SameName(u->UnitName, name)) return u.get();
    return nullptr;
}

} // namespace kv
