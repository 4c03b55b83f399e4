#pragma once
// One script unit: source lines, symbol tables, the instruction list its
// compilation produces, and the machines that run it.

#include "engine/class_registry_objects.h"
#include "engine/compile_stacks.h"
#include "engine/instruction.h"
#include "engine/late_binding.h"
#include "engine/script_info.h"
#include "engine/script_refactor.h"
#include "engine/stable_store.h"
#include "engine/syntax_parser.h"
#include "engine/unit_machine_host.h"
#include "engine/virtual_machine.h"
#include "platform/rtl/object.h"
#include "platform/rtl/streams.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kv {

class TsxCustomScripter;
class TsxScripterLibrary;
class TsxScriptBasedLibrary;
class TsxExecutionForm;
class TScriptBaseObject;
class TComponent;
class TsxScriptBreaks;

class TsxScript : public TObject {
    KV_OBJECT(TsxScript, TObject)
public:
    // The unit's refactor object is made with the language's class (none:
    // the base class, which edits nothing).
    explicit TsxScript(TsxCustomScripter* scripter = nullptr, TsxScriptRefactorClass refactorClass = nullptr);
    ~TsxScript() override;

    TsxCustomScripter* Scripter() const { return FScripter; }
    TsxVirtualMachine* VirtualMachine() const { return FVirtualMachine; }
    TsxVirtualMachines* VirtualMachines() const { return FVirtualMachines.get(); }
    TsxScriptInfo* ScriptInfo() const { return FScriptInfo.get(); }
    TsxUsedUnits& UsedUnits() { return FUsedUnits; }

    // Identity used in routine names bound to events ("[id]name").
    std::int64_t UnitId() const { return FUnitId; }
    const QString& UnitName() const { return FUnitName; }
    void SetUnitName(const QString& name) { FUnitName = name; }
    bool IsDebugScript() const { return FIsDebugScript; }
    void SetIsDebugScript(bool value) { FIsDebugScript = value; }
    // Whether the unit's records are running: on its own machine, or as a
    // debug unit evaluated on the machine it watches.
    bool InUse() const;
    bool CodeRunning() const override { return InUse(); }
    void EnterEvaluation() { ++FEvaluations; }
    void LeaveEvaluation() { --FEvaluations; }

    // Source.
    const QStringList& SourceCode() const { return FSourceCode; }
    // Edits the source in the unit's language.
    TsxScriptRefactor* Refactor() const { return FRefactor.get(); }
    // Declares a routine of that name in the source unless there is one;
    // the 0-based row where its body starts (0 without refactor).
    virtual int DeclareRoutineInSource(const QString& name);
    void SetSourceCode(const QStringList& lines);
    void SetSourceText(const QString& text);
    // The text the parser reads: every line followed by CR LF.
    QString InputText() const;

    // Instructions, in list order.
    TSimplifiedCode* FirstInstruction() const { return FOrder.empty() ? nullptr : FOrder.front(); }
    TSimplifiedCode* LastInstruction() const { return FOrder.empty() ? nullptr : FOrder.back(); }
    int InstructionCount() const { return static_cast<int>(FOrder.size()); }
    // The record at an instruction index, or nullptr beyond the list.
    TSimplifiedCode* InstructionAt(int index) const {
        return index >= 0 && index < InstructionCount() ? FOrder[static_cast<std::size_t>(index)] : nullptr;
    }
    int CodeLine() const { return InstructionCount() - 1; }
    TSimplifiedCode* EmitInstruction(TInstruction opcode);
    TSimplifiedCode* UnlinkLastInstruction();
    void AppendInstruction(TSimplifiedCode* code);

    // States.
    bool Compiled() const { return FCompiled; }
    bool SilentCompiled() const { return FSilentCompiled; }
    bool SolvedAddressing() const { return FSolvedAddressing; }
    void SetSolvedAddressing(bool value) { FSolvedAddressing = value; }
    bool ExpandedDebugInfo() const { return FExpandedDebugInfo; }
    // The text did not parse at the last compilation (a silent one goes on
    // with what was matched).
    bool SyntaxError() const { return FSyntaxError; }
    // For code that was built or loaded rather than compiled from source.
    void MarkAsCompiled();
    // Binds the records before they run (compiling first when needed):
    // handlers, indices, jump targets, host members; then builds the
    // execution form the machines run.
    void BindCode(TsxVirtualMachine& machine);

    virtual void Compile();
    void SilentCompile();
    virtual void Clear();
    void SetSilentCompiledFlag(bool value) { FSilentCompiled = value; }
    // Turns every instruction's source position into its packed row and column.
    void ExpandDebugInfo(bool requireCompilation);
    // 1-based row and column of an instruction (0, 0 when it has no position).
    void InstructionPosition(const TSimplifiedCode* code, int& row, int& col) const;
    // Row and column (1-based) of a 0-based position in the input text.
    void GetRowColFromSource(int position, int& row, int& col) const;
    QString SourcePositionText(const TSimplifiedCode* code) const;

    // The unit's run-time error report (through the scripter).
    void RuntimeError(const QString& message);
    // Compile errors at a 1-based source position, or at row and column;
    // nothing while compiling silently.
    void CompileErrorAt(const QString& message, int position);
    void CompileError(const QString& message, int row, int col);
    bool SilentCompilation() const { return FSilentCompilation; }

    TsxSyntaxParser* Parser() const { return FParser.get(); }
    bool Compiling() const { return FCompiling; }
    // The unit declared external routines (its "_DLL_" methods go with it).
    bool LoadedDLL() const { return FLoadedDLL; }
    void SetLoadedDLL(bool value) { FLoadedDLL = value; }

    // ---- emission interface of the front ends
    // The position the parser is scanning (1-based), stamped on new records.
    int CurrentPosition() const { return FParser->ScanningInputPos(); }
    TsxRoutineInfo* CurrentRoutine() const { return FCurrentRoutine; }
    void SetCurrentRoutine(TsxRoutineInfo* routine) { FCurrentRoutine = routine; }

    void PushStack(TStackType stack, const TScriptValue& value);
    void PushStackNull(TStackType stack);
    TScriptValue PopStack(TStackType stack);
    QString PopStackAsString(TStackType stack);
    std::int32_t PopStackAsInteger(TStackType stack);
    double PopStackAsFloat(TStackType stack);
    bool PopStackAsBoolean(TStackType stack);
    TScriptValue PeekStack(TStackType stack);
    std::int32_t PeekStackAsInteger(TStackType stack);
    bool PeekStackIsNull(TStackType stack);
    bool StackEmpty(TStackType stack) const;
    const TStackElement* StackTopElement(TStackType stack) const;
    void ClearStacks();

    TLabelSpec* NewLabel(const QString& name);
    TLabelSpec* FindLabel(const QString& name) const;
    int ReferenceLabel(const QString& name);
    void DefineLabel(const QString& name);
    void ResolveLabels();
    void ClearLabels();

    TsxVariableInfo* DeclareScriptVariable(const QString& name, int argIndex, TsxArgumentModifier modifier,
                                           bool global, int position = -1);
    TsxVariableInfo* FindOrDeclareVariable(const QString& name);
    void EmitStoreVariable(TsxVariableInfo* variable, bool constantAllowed);
    void EmitVarTest(int varIndex, const QString& varName, const QString& labelName, int testKind);

    // Compiled code. Every loud compilation and every load writes the unit's
    // own code stream; saving copies it out, compiling the unit first when
    // it is not compiled. Loading verifies the code before any of it can
    // run and leaves the unit empty when it refuses it.
    virtual void SaveCodeToStream(TStream* stream);
    virtual void LoadCodeFromStream(TStream* stream);
    // "Unable to save file %s" for any error on the way.
    void SaveCodeToFile(const QString& fileName);
    void LoadCodeFromFile(const QString& fileName);
    // Writes the unit in the stream format into the stream, from its start.
    void WriteCompiledCode(TStream* stream);
    // Rebuilds the unit from the stream's position on; `prepare` is off for
    // the instance copies of class and form units, which set themselves up.
    void ReadCompiledCode(TStream* stream, bool prepare);
    TMemoryStream* CodeStream() const { return FCodeStream.get(); }

    // Directives that make the unit a class or a form unit.
    void DeclareAsClass(const QString& className);
    // A form file that cannot be read is reported at the 1-based source
    // position of the directive (0: at the machine's instruction).
    void DeclareAsForm(const QString& className, const QString& formFileName, int position = 0);
    const QString& DesignFormResource() const { return FDesignFormResource; }
    void SetDesignFormResource(const QString& text) { FDesignFormResource = text; }

    // Objects whose members this unit sees without qualification, and the
    // unit's internal instance (its class holds members only this unit sees).
    TsxObjects* DefInstances() const { return FDefInstances.get(); }
    TsxObject* IntInstance() const { return FIntInstance; }
    // The registry class the object was added under.
    TsxClass* UsesObject(TObject* AObject, const QString& AName = QString(), const QString& AClassName = QString());
    // Frees the default instance of that class name.
    void UnuseObject(const QString& AClassName);
    // Members of the internal instance's class.
    TsxProperty* AddObject(const QString& AName, TObject* AObject);
    void RemoveObject(const QString& AName);
    TsxProperty* DefineProp(const QString& AName, TsxTypeKind ADataType, const TMachineProc& AGetter,
                            const TMachineProc& ASetter = {}, TClass APropertyClass = nullptr,
                            bool AIsClassProp = false, int AIndexCount = 0);

    // ---- class and form units (script_instances.cpp)
    // A run unit of one instance: a copy of this unit (source and compiled
    // code) with the instance as its default instance and "Self". `form`
    // selects the form variant of the checks' messages and set-up.
    static TsxScript* CreateInstanceUnit(TsxVirtualMachine& AMachine, TObject* AInstance, bool AForm);
    // The unit this one was derived from (instance and debug units).
    TsxScript* OriginalScript() const { return FOriginalScript; }
    void SetOriginalScript(TsxScript* AScript);
    const std::vector<TsxScript*>& DerivedScripts() const { return FDerivedScripts; }
    // Breakpoints by row; they outlive recompilation and reach the units
    // derived from this one.
    TsxScriptBreaks* Breaks() const { return FBreaks.get(); }
    // A breakpoint stopped a machine of this unit: the scripter's
    // OnBreakpointStop.
    void NotifyBreakpointStop();
    // The script-based object or the form that this unit runs.
    TScriptBaseObject* OriginalObject() const { return FOriginalObject; }
    TComponent* OriginalForm() const { return FOriginalForm; }
    // The form made for a form unit when it was compiled (owned), or the
    // one a designer supplied instead.
    TComponent* ScriptForm() const { return FDesignScriptForm ? FDesignScriptForm : FScriptForm; }
    TComponent* DesignScriptForm() const { return FDesignScriptForm; }
    void SetDesignScriptForm(TComponent* AForm) { FDesignScriptForm = AForm; }

    // ---- the unit as a library (script_based_library.cpp)
    // The scripter's library of that name; silent while compiling silently.
    TsxScripterLibrary* LoadLibrary(const QString& name, bool isDefault);
    // Registers the unit (compiled first when needed) as a library of the
    // scripter under the name, replacing its earlier registration there.
    TsxScripterLibrary* SelfRegisterAsLibrary(TsxCustomScripter* scripter, const QString& name);
    TsxScripterLibrary* SelfRegisterAsLibrary(const QString& name) {
        return SelfRegisterAsLibrary(FScripter, name);
    }
    // Removes the first registration in the scripter of exactly that name
    // (any, when the name is empty).
    void SelfUnregisterAsLibrary(TsxCustomScripter* scripter, const QString& name);
    void SelfUnregisterAsLibrary(const QString& name) { SelfUnregisterAsLibrary(FScripter, name); }
    bool IsRegisteredAsLibrary(const TsxCustomScripter* scripter) const;
    bool FindLibraryFor(const TsxCustomScripter* scripter, TsxScripterLibrary*& library) const;
    // The file the unit was loaded from (cleared by Clear).
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }

    // ---- debug units (in_process_execution.cpp)
    // The routine whose body a debug unit's main part becomes.
    TsxRoutineInfo* DebugScriptMainRoutine() const { return FDebugScriptMainRoutine; }
    void SetDebugScriptMainRoutine(TsxRoutineInfo* routine) { FDebugScriptMainRoutine = routine; }
    // A debug unit takes copies of the routines and globals of the unit it
    // runs in, and compiles with copies of its default instances, getting
    // its own back afterwards.
    void TakeSymbolsOf(const TsxScript& original);
    std::unique_ptr<TsxObjects> BorrowDefInstancesOf(const TsxScript& original);
    void RestoreDefInstances(std::unique_ptr<TsxObjects> own);
    // The text of a debug unit that stores the expression's value in the
    // variable; each language gives its own.
    virtual QString WatchScriptText(const QString& name, const QString& expression) const;

    // Registered class of that name in the unit's scripter, or nullptr.
    TsxClass* FindScripterClass(const QString& name) const;
    // The name a class is registered under ("" for none).
    static QString RegisteredClassName(const TsxClass* cls);

protected:
    // Freed last, after everything else of the unit.
    std::unique_ptr<TsxScriptRefactor> FRefactor;
    TsxCustomScripter* FScripter;
    TsxUnitMachineHost FMachineHost{*this};
    std::unique_ptr<TsxVirtualMachines> FVirtualMachines;
    TsxVirtualMachine* FVirtualMachine = nullptr;
    std::unique_ptr<TsxScriptInfo> FScriptInfo;
    TsxUsedUnits FUsedUnits;
    QStringList FSourceCode;
    bool FCompiled = false;
    bool FSilentCompiled = false;
    bool FSolvedAddressing = false;
    bool FExpandedDebugInfo = false;
    bool FSyntaxError = false;
    bool FIsDebugScript = false;
    int FEvaluations = 0;
    QString FUnitName;
    std::int64_t FUnitId;
    bool FSilentCompilation = false;
    bool FCompiling = false;
    bool FLoadedDLL = false;
    std::unique_ptr<TsxSyntaxParser> FParser;
    std::unique_ptr<TsxObjects> FDefInstances;
    std::unique_ptr<TObject> FInternalObject;
    TsxObject* FIntInstance = nullptr;
    QString FDesignFormResource;
    std::unique_ptr<TMemoryStream> FCodeStream = std::make_unique<TMemoryStream>();
    TsxRoutineInfo* FCurrentRoutine = nullptr;
    TCompileStack FStacks[kStackTypeCount];
    TLabelList FLabels;
    // Code line at which the last label was defined: a store right after it
    // must not be fused into the push before the label.
    int FLastLabelLine = -2;

private:
    friend class TsxScriptRefactor;
    void PrepareScriptClass();
    void PrepareScriptForm();
    void UnprepareScriptClass();
    void UnprepareScriptForm();
    // Removes "Self" and the class's default instance, and the class when
    // this unit is its base unit.
    void UnprepareInstanceClass();
    // Lets go of the original unit, derived units and the instance run.
    void DetachInstances();
    TsxScript* FOriginalScript = nullptr;
    std::vector<TsxScript*> FDerivedScripts;
    std::unique_ptr<TsxScriptBreaks> FBreaks;
    TScriptBaseObject* FOriginalObject = nullptr;
    TComponent* FOriginalForm = nullptr;
    TComponent* FScriptForm = nullptr;
    TComponent* FDesignScriptForm = nullptr;

    void CompileSequence(bool silent);
    void ReadCode(const QByteArray& bytes, bool prepare);
    // Makes the units this one uses available, as its compilation did.
    void LoadUsedUnits();
    void UnregisterAllLibraries();
    void RemoveExternalRoutines();
    QString LoadFormFile(const QString& fileName, int position);
    void FreeInstructions();
    // Records are stable in memory.
    TStableStore<TSimplifiedCode> FRecords;
    std::vector<TSimplifiedCode*> FOrder;
    // The libraries through which the unit is registered in scripters.
    std::vector<std::unique_ptr<TsxScriptBasedLibrary>> FLibraries;
    QString FFileName;
    bool FClearing = false;
    // Nesting count of source edits under way.
    int FRefactoring = 0;
    TsxRoutineInfo* FDebugScriptMainRoutine = nullptr;
    std::unique_ptr<TsxExecutionForm> FExecutionForm;
    // The caches of the late-bound records, made when the unit is bound.
    TStableStore<TLateBoundCache> FLateBoundCaches;
};

} // namespace kv
