#pragma once
// Symbol tables of a script unit: routines with their arguments and locals,
// globals, the main routine, and the uses list.

#include "engine/class_registry_types.h"
#include "engine/instruction.h"
#include "engine/script_value.h"
#include "engine/symbol_index.h"
#include "platform/rtl/object.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class TsxScript;
class TsxClass;
class TsxScriptInfo;
class TsxRoutineInfo;

enum TsxScriptBehavior : std::uint8_t { sbNormal, sbClass, sbForm };
enum TsxCallingConvention : std::uint8_t { ccStdCall, ccRegister, ccPascal, ccCDecl, ccSafeCall };
enum TsxRoutineVisibility : std::uint8_t { rvPublic, rvPrivate };
enum TsxVariableVisibility : std::uint8_t { vvPublic, vvPrivate };

// The type code of a declared type text (compared whole, any letter case).
int SystemTypeFromText(const QString& typeText, bool hasDeclaredClass);

class TsxVariableInfo : public TObject {
    KV_OBJECT(TsxVariableInfo, TObject)
public:
    QString VarName;
    int DeclarationSourcePos = -1;
    int ArgIndex = -1;
    TsxArgumentModifier Modifier = moNone;
    TsxClass* DeclaredClass = nullptr;
    bool Global = false;
    QString TypeDecl;
    int SystemType = -1;
    TsxVariableVisibility Visibility = vvPublic;

    // The routine whose variable this is (none for globals).
    TsxRoutineInfo* Routine() const { return FRoutine; }
    TsxScriptInfo* ScriptInfo() const;
    // Slot of the variable: its global index, or its index relative to the
    // running routine's frame base (arguments are negative).
    int VarIndex() const;
    bool Internal() const { return VarName.startsWith(u'#'); }
    QString DeclaredClassName() const;
    void SetDeclaredClassName(const QString& name) { SetTypeFromString(name); }
    void SetTypeFromString(const QString& typeText);
    void Assign(const TsxVariableInfo& other);
    bool SameDeclaration(const TsxVariableInfo& other) const;

    // The live value while the unit's machine runs (see the symbol table's rules).
    TScriptValue Value() const;
    void SetValue(const TScriptValue& value);

private:
    friend class TsxVariablesInfo;
    TsxRoutineInfo* FRoutine = nullptr;    // owner for routine variables
    TsxScriptInfo* FScriptInfo = nullptr;  // owner for globals
    int FIndex = 0;                        // position in the owning list
};

class TsxVariablesInfo {
public:
    TsxVariablesInfo(TsxRoutineInfo* routine, TsxScriptInfo* scriptInfo) : FRoutine(routine), FScriptInfo(scriptInfo) {}
    TsxVariableInfo* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TsxVariableInfo* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
    // Index of the last variable of that name (ignoring case), -1 when none.
    int IndexOf(const QString& name) const;
    TsxVariableInfo* FindByName(const QString& name) const;
    void Clear() {
        FItems.clear();
        FIndex.Clear();
    }
    void AssignFrom(const TsxVariablesInfo& other);

private:
    TsxRoutineInfo* FRoutine;
    TsxScriptInfo* FScriptInfo;
    std::vector<std::unique_ptr<TsxVariableInfo>> FItems;
    mutable TsxSymbolIndex FIndex;
};

class TsxRoutineInfo : public TObject {
    KV_OBJECT(TsxRoutineInfo, TObject)
public:
    explicit TsxRoutineInfo(TsxScriptInfo* scriptInfo = nullptr) : FVariables(this, scriptInfo), FScriptInfo(scriptInfo) {}

    TsxVariablesInfo& Variables() { return FVariables; }
    const TsxVariablesInfo& Variables() const { return FVariables; }
    QString Name;
    TSimplifiedCode* DeclarationInstruction = nullptr;
    bool IsFunction = false;
    int ArgCount = 0;
    int ResultIndex = -1;
    TsxRoutineInfo* Prototype = nullptr;
    TsxCallingConvention CallingConvention = ccRegister;
    QString ExternalDll;
    QString ExternalName;
    TsxClass* ResultClass = nullptr;
    TsxRoutineVisibility Visibility = rvPublic;

    // Arguments passed by reference, one bit per argument (no aliasing
    // between argument i and i + 32). The streamed mask holds the low 32.
    std::int32_t ByRefArgMask() const { return static_cast<std::int32_t>(FByRefArgs.empty() ? 0 : FByRefArgs[0]); }
    void SetByRefArgMask(std::int32_t mask);
    bool IsByRefArg(int index) const;

    TsxVariableInfo* DeclareVariable(const QString& name, int sourcePos, int argIndex, TsxArgumentModifier modifier);
    TsxVariableInfo* VariableByName(const QString& name) const { return FVariables.FindByName(name); }
    int LocalVarCount() const { return FVariables.Count() - ArgCount; }
    bool Internal() const { return Name.startsWith(u'#'); }
    TsxScriptInfo* ScriptInfo() const { return FScriptInfo; }
    const QString& ResultTypeDecl() const { return FResultTypeDecl; }
    void SetResultTypeDecl(const QString& text);
    QString ResultClassName() const;
    void SetResultClassName(const QString& name);
    void Assign(const TsxRoutineInfo& other);
    // Makes an external routine a method of the scripter's "_DLL_" library
    // (dll_library.cpp).
    void PrepareExternalClass();
    // Position in the unit's routine list.
    int Index() const { return FIndex; }

private:
    friend class TsxRoutinesInfo;
    int FIndex = 0;
    TsxVariablesInfo FVariables;
    TsxScriptInfo* FScriptInfo;
    QString FResultTypeDecl;
    std::vector<std::uint32_t> FByRefArgs; // bit i of word i / 32
};

class TsxRoutinesInfo {
public:
    explicit TsxRoutinesInfo(TsxScriptInfo* owner) : FScriptInfo(owner) {}
    TsxRoutineInfo* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TsxRoutineInfo* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
    // Index of the first routine of that name (ignoring case), -1 when none.
    int IndexOf(const QString& name) const;
    void GetNames(QStringList& names) const;
    void Clear() {
        FItems.clear();
        FIndex.Clear();
    }
    // Gives the routine another name; lookups find it by the new one.
    void Rename(TsxRoutineInfo* routine, const QString& name);

private:
    TsxScriptInfo* FScriptInfo;
    std::vector<std::unique_ptr<TsxRoutineInfo>> FItems;
    mutable TsxSymbolIndex FIndex;
};

class TsxScriptInfo : public TObject {
    KV_OBJECT(TsxScriptInfo, TObject)
public:
    explicit TsxScriptInfo(TsxScript* script = nullptr) : FRoutines(this), FGlobals(nullptr, this), FScript(script) {}

    TsxRoutinesInfo& Routines() { return FRoutines; }
    const TsxRoutinesInfo& Routines() const { return FRoutines; }
    TsxVariablesInfo& Globals() { return FGlobals; }
    const TsxVariablesInfo& Globals() const { return FGlobals; }
    int CodeSize = 0;
    QString ScriptClassName;
    QString FormResource;
    TsxScriptBehavior Behavior = sbNormal;
    QString UnitName;

    TsxScript* Script() const { return FScript; }
    TsxRoutineInfo* MainRoutine() const { return FMainRoutine; }
    void SetMainRoutine(TsxRoutineInfo* routine) { FMainRoutine = routine; }
    QString MainRoutineName() const { return FMainRoutine ? FMainRoutine->Name : QString(); }
    void SetMainRoutineName(const QString& name) { FMainRoutine = RoutineByName(name); }
    bool IsClass() const { return Behavior == sbClass; }
    bool IsForm() const { return Behavior == sbForm; }

    void Clear();
    TsxRoutineInfo* RoutineByName(const QString& name) const;
    TsxRoutineInfo* DeclareRoutine(const QString& name, TSimplifiedCode* declaration, bool isFunction);
    // After code was read from a stream: counts the instructions and points
    // every routine (created when missing) at its entry record.
    void RelinkRoutines(TSimplifiedCode* first);

private:
    TsxRoutinesInfo FRoutines;
    TsxVariablesInfo FGlobals;
    TsxScript* FScript;
    TsxRoutineInfo* FMainRoutine = nullptr;
};

struct TsxUsedUnit {
    bool IsDefault = false;
    QString UnitName;
    bool IsScript = false;
    int DeclSourcePos = -1;
};

class TsxUsedUnits {
public:
    TsxUsedUnit* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TsxUsedUnit* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
    TsxUsedUnit* FindByName(const QString& name) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TsxUsedUnit>> FItems;
};

} // namespace kv
