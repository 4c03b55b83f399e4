#pragma once
// The scripter component: the units, the options the front ends and the
// machine read, execution across units, and the error reports through which
// every compile and run-time error reaches the host.

#include "engine/class_registry.h"
#include "engine/class_registry_objects.h"
#include "engine/closure_event.h"
#include "engine/element_context.h"
#include "engine/event_broker.h"
#include "engine/event_properties.h"
#include "engine/script.h"
#include "engine/script_library.h"
#include "engine/type_info_bridge.h"
#include "engine/virtual_machine.h"
#include "platform/rtl/address_table.h"
#include "platform/rtl/component.h"
#include "platform/rtl/string_list.h"

#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kv {

class TsxCustomScripter;
class TsxScripterWatches;

// OnCompileError / OnRuntimeError: the handler may change the message and
// clear ShowException to turn the error into the silent abort.
// OnRuntimeError hears only of errors that no except block of the running
// code catches.
using TScriptErrorEvent =
    Event<void(TsxCustomScripter* Sender, QString& Msg, int Row, int Col, bool& ShowException)>;
using TBeforeExecuteEvent = std::function<void(TsxVirtualMachine& machine, const QString& label)>;
using TScripterNotifyEvent = std::function<void(TObject* sender)>;
using TUnknownElementEvent = Event<void(TsxCustomScripter* Sender, TElementContext& Context)>;
const TTypeInfo* KvTypeInfo(const TScriptErrorEvent*);
const TTypeInfo* KvTypeInfo(const TUnknownElementEvent*);

// Makes a unit of a language for a scripter (the script class).
using TScriptFactory = TsxScript* (*)(TsxCustomScripter* scripter);

// What a scripter needs before its first unit exists.
struct TScripterSetup {
    TScriptFactory ScriptClass = nullptr; // class of the units its collection makes
    bool OptionExplicit = false;
    bool ShortBooleanEval = false;
};

class TsxCustomScripter : public TComponent, public TsxRegistryHost {
    KV_OBJECT(TsxCustomScripter, TComponent)
public:
    explicit TsxCustomScripter(TComponent* owner = nullptr);
    ~TsxCustomScripter() override;

    static QString ProductVersion() { return QStringLiteral("7.36"); }

    // Units.
    int ScriptCount() const { return static_cast<int>(FScripts.size()); }
    TsxScript* Scripts(int index) const;
    // A new unit of the class the scripter makes by itself.
    TsxScript* AddScript();
    // A new unit made by the given factory.
    TsxScript* AddScriptOf(TScriptFactory factory);
    void RemoveScript(TsxScript* script);
    TsxScript* FindScriptByUnitName(const QString& name) const;
    TsxScript* CurrentScript() const { return FCurrentScript; }
    void SetCurrentScript(TsxScript* script) { FCurrentScript = script; }
    // The current unit, or the internal error "Default script is not available".
    TsxScript* CheckedCurrentScript() const;
    // The unit a debugger shows: the source unit while a debug unit is
    // current, else the current unit.
    TsxScript* CurrentDebugScript() const;
    // Watch expressions evaluated on the current unit's machine.
    TsxScripterWatches* Watches() const { return FWatches.get(); }
    // Runs the text inside the current unit's running routine; false when
    // the current unit has no machine.
    bool InProcessExecute(const QString& scriptStub);
    // While the scripter is being destroyed its units go by themselves.
    bool Destroying() const { return FDestroying; }

    // The current unit's source and state.
    QStringList SourceCode() const;
    void SetSourceCode(const QStringList& lines);
    // The same as the string list scripts and form text see: read afresh
    // from the current unit, and every change to it is written back.
    TStrings* SourceLines();
    void SetSourceLines(TStrings* lines);
    TsxScriptInfo* ScriptInfo() const { return CheckedCurrentScript()->ScriptInfo(); }
    bool Compiled() const { return CheckedCurrentScript()->Compiled(); }
    void SetCompiled(bool value);
    bool SilentCompiled() const { return CheckedCurrentScript()->SilentCompiled(); }
    void SetSilentCompiled(bool value);
    TSimplifiedCode* FirstInstruction() const { return CheckedCurrentScript()->FirstInstruction(); }
    // Declares a routine of that name in the current unit's source unless
    // it has one (the designer's new event handler); the 0-based row where
    // its body starts, 0 without a current unit.
    int DeclareEventHandler(const QString& AProcName) {
        return FCurrentScript ? FCurrentScript->DeclareRoutineInSource(AProcName) : 0;
    }

    // The registry of host classes and the default instances, the internal
    // instance first.
    TsxClasses& Classes() const { return *FClasses; }
    const TsxObjects* DefaultInstances() const override { return FDefaultInstances.get(); }
    TsxObjects& DefaultInstanceList() const { return *FDefaultInstances; }
    // The class entry of the internal instance: the global members.
    TsxClass* InternalClass() const;
    bool DeferObjectResolution() const override { return DeferObjectResolutionOption; }

    // Registration of what scripts may use.
    TsxClass* ClassByName(const QString& name) const { return FClasses->ClassByName(name); }
    TsxClass* DefineClass(TClass cls, const QString& className = QString());
    TsxProperty* AddConstant(const QString& name, const TScriptValue& value);
    TsxProperty* AddObject(const QString& name, TObject* object);
    TsxClass* UsesObject(TObject* object, const QString& name = QString(), const QString& className = QString());
    TsxProperty* DefineProp(const QString& name, TsxTypeKind dataType, const TMachineProc& getter,
                            const TMachineProc& setter, TClass propertyClass = nullptr, bool isClassProp = false,
                            int indexCount = 0);
    TsxMethod* DefineMethod(const QString& name, int argCount, TsxTypeKind resultDataType, TClass resultClass,
                            const TMachineProc& proc, bool isClassMethod = false, int defArgCount = 0,
                            const QString& parameterHints = QString());

    // ---- script-based objects and forms (scripter_script_classes.cpp)
    // The class of the forms of form units; it must offer IScriptBasedForm.
    TClass ScriptFormClass() const { return FScriptFormClass; }
    void SetScriptFormClass(TClass AClass);
    // The class of the objects of class units: TScriptBaseObject or a
    // descendant.
    TClass ScriptBaseObjectClass() const { return FScriptBaseObjectClass; }
    void SetScriptBaseObjectClass(TClass AClass);
    // ---- registration facade (scripter_registration.cpp)
    // The "General" library's class entry, none when it is not loaded.
    TsxClass* SystemLibrary() const;
    // The class under its own name with its published properties.
    TsxClass* AddNorvikClass(TClass AClass);
    // The extended definition: every member whose visibility passes the filter.
    static constexpr TMemberVisibilitySet kPublicAndPublished = VisibilityBit(mvPublic) | VisibilityBit(mvPublished);
    TsxClass* DefineClassByRTTI(TClass AClass, const QString& AClassName = QString(),
                                TMemberVisibilitySet AVisibilityFilter = kPublicAndPublished, bool ARecursive = false,
                                TRedefineOption ARedefine = roNone);
    TsxClass* DefineClassByRTTI(TClass AClass, TRedefineOption ARedefine, bool ARecursive = false,
                                const QString& AClassName = QString(),
                                TMemberVisibilitySet AVisibilityFilter = kPublicAndPublished);
    TsxClass* DefineRecord(const TTypeInfo* ATypeInfo, const QString& ARecordName = QString());
    TsxClass* DefineRecordByRTTI(const TTypeInfo* ATypeInfo);
    // The form's class with a read-only property for every named component
    // it owns, read on whatever instance the script uses.
    TsxClass* DefineFormClass(TComponent* AForm, const QString& AFormClassName = QString());
    void AddComponent(TComponent* AComp);
    void AddComponents(TComponent* AComp);
    void AddForm(TComponent* AForm, const QString& AFormClassName = QString());
    void AddDataModule(TComponent* ADataModule, const QString& ADataModuleClassName = QString());
    void AddEnumeration(const TTypeInfo* ATypeInfo);
    // The host variable must outlive the registration.
    template <class T> TsxProperty* AddVariable(const QString& AName, T& AVar) {
        return InternalClass()->AddVariable(AName, AVar);
    }
    bool PropertyExists(const QString& AName) const;
    // Kinds the published definition admits, bit n for type kind n.
    static constexpr TTypeKinds kDefaultTypeInfoFilter = 0x53EFE;
    TTypeKinds TypeInfoFilter = kDefaultTypeInfoFilter;
    TScriptValue ScrPrepareValue(const TTypeInfo* AType, const TScriptValue& AValue);

    // Machines of new units are made by this factory.
    TsxVirtualMachines::TMachineFactory MachineFactory() const { return FMachineFactory; }
    void SetMachineFactory(TsxVirtualMachines::TMachineFactory factory) { FMachineFactory = factory; }

    // Compile, execute, halt.
    virtual void Clear();
    virtual void Compile();
    void SilentCompile();
    virtual TScriptValue Execute(const TScriptValue& input);
    virtual TScriptValue Execute();
    TScriptValue ExecuteAsVariant() { return Execute(); }
    TScriptValue ExecuteSubroutine(const QString& label, const TScriptValue& input);
    TScriptValue ExecuteSubroutine(const QString& label);
    TScriptValue ExecuteSubroutine(const QString& label, const std::vector<TVarRec>& input);
    TScriptValue ExecuteSubroutineAsVariant(const QString& label) { return ExecuteSubroutine(label); }
    TScriptValue ExecuteSubroutineAsVariant(const QString& label, const std::vector<TVarRec>& input) {
        return ExecuteSubroutine(label, input);
    }
    void Halt();
    bool Running() const;
    bool CodeRunning() const override { return Running(); }
    bool Halted() const;
    bool Paused() const { return CheckedCurrentScript()->VirtualMachine()->Paused(); }

    // The current unit's main machine.
    TsxVirtualMachine* Machine() const { return CheckedCurrentScript()->VirtualMachine(); }

    // The objects the scripts made (a Create, a method returning a new object)
    // and may free; any other object belongs to the host or to another object.
    void NoteScriptObject(TObject* object);
    // Notes the object at the address when it was made after the reading
    // before of LastLiveObjectSerial (a call's result that the call made).
    void NoteScriptObjectMadeSince(const void* address, std::uint64_t before);
    bool IsScriptObject(TObject* object) const;
    void ForgetScriptObject(TObject* object);
    const QString& LastExceptionMessage() const { return Machine()->LastExceptionMessage(); }

    // The debugger's operations, on the current unit's main machine.
    TSimplifiedCode* InstructionByLine(int row) const { return Machine()->InstructionByLine(row); }
    TSimplifiedCode* EntryPoint(const QString& label) const { return Machine()->EntryPoint(label); }
    void DebugTraceInto() { Machine()->DebugTraceInto(); }
    void DebugStepOver() { Machine()->DebugStepOver(); }
    void DebugTraceIntoLine() { Machine()->DebugTraceIntoLine(); }
    void DebugStepOverLine() { Machine()->DebugStepOverLine(); }
    void DebugRunUntilReturn() { Machine()->DebugRunUntilReturn(); }
    void DebugRunToPoint(TSimplifiedCode* instruction) { Machine()->DebugRunToPoint(instruction); }
    void DebugRunToLine(int line) { Machine()->DebugRunToLine(line); }
    TsxScriptBreakPoints* BreakPoints() const { return Machine()->BreakPoints(); }
    void SetRunning(bool value) { Machine()->SetRunning(value); }
    bool DebugToggleBreakPoint(TSimplifiedCode* instruction) {
        return Machine()->DebugToggleBreakPoint(instruction);
    }
    TSimplifiedCode* DebugToggleBreakLine(int line) { return Machine()->DebugToggleBreakLine(line); }
    int DebugExecutionLine() const { return Machine()->DebugExecutionLine(); }
    int LastExceptionLine() const { return Machine()->LastExceptionLine(); }
    int LastExceptionCol() const { return Machine()->LastExceptionCol(); }
    int LastExceptionHelpContext() const { return Machine()->LastExceptionHelpContext(); }
    const QString& LastExceptionClassName() const { return Machine()->LastExceptionClassName(); }

    // The argument interface of host routines, on the current unit's machine.
    int InputArgCount() const { return Machine()->InputArgCount(); }
    TScriptValue GetInputArg(int index) const { return Machine()->GetInputArg(index); }
    QString GetInputArgAsString(int index) const { return Machine()->GetInputArgAsString(index); }
    std::int32_t GetInputArgAsInteger(int index) const { return Machine()->GetInputArgAsInteger(index); }
    double GetInputArgAsFloat(int index) const { return Machine()->GetInputArgAsFloat(index); }
    bool GetInputArgAsBoolean(int index) const { return Machine()->GetInputArgAsBoolean(index); }
    TScriptValue GetArrayIndex(int dim) const { return Machine()->GetArrayIndex(dim); }
    void ReturnOutputArg(const TScriptValue& value) { Machine()->ReturnOutputArg(value); }
    void SetInputArg(int index, const TScriptValue& value) { Machine()->SetInputArg(index, value); }
    void SetInputArgIfByRef(int index, const TScriptValue& value) { Machine()->SetInputArgIfByRef(index, value); }
    QString GetInputArgAsWideString(int index) const { return Machine()->GetInputArgAsWideString(index); }
    std::int64_t GetInputArgAsInt64(int index) const { return Machine()->GetInputArgAsInt64(index); }
    std::uint64_t GetInputArgAsUInt64(int index) const { return Machine()->GetInputArgAsUInt64(index); }
    double GetInputArgAsDateTime(int index) const { return Machine()->GetInputArgAsDateTime(index); }
    TClass GetInputArgAsClass(int index) const { return Machine()->GetInputArgAsClass(index); }
    // Host values by their type: records as wrappers, ordinals as integers.
    void ReturnOutputArgValue(const TTypeInfo* AType, const TScriptValue& AValue);
    void SetInputArgValue(int index, const TTypeInfo* AType, const TScriptValue& AValue);
    // The current unit's machine's state.
    TSimplifiedCode* NextInstruction() const { return Machine()->NextInstruction(); }
    TObject* CurrentObject() const { return Machine()->CurrentObject(); }
    TsxClass* CurrentClass() const { return Machine()->CurrentClass(); }
    bool CallExecHookEvent() const { return Machine()->CallExecHookEvent(); }
    void SetCallExecHookEvent(bool value) { Machine()->SetCallExecHookEvent(value); }
    TMachineEvent& OnExecHook() const { return Machine()->OnExecHook; }
    // The current unit's machine's execution hook as scripts and form text
    // see it: a notify event whose Sender is the machine.
    TNotifyEvent ExecHookEvent() const;
    void SetExecHookEvent(TNotifyEvent value);
    TMachineEvent& OnPauseChanged() const { return Machine()->OnPauseChanged; }

    // The current unit's compiled code.
    void SaveCodeToStream(TStream* stream) { CheckedCurrentScript()->SaveCodeToStream(stream); }
    void LoadCodeFromStream(TStream* stream) { CheckedCurrentScript()->LoadCodeFromStream(stream); }
    void SaveCodeToFile(const QString& fileName) { CheckedCurrentScript()->SaveCodeToFile(fileName); }
    void LoadCodeFromFile(const QString& fileName) { CheckedCurrentScript()->LoadCodeFromFile(fileName); }
    // The saved compiled code of the current unit: the binary property
    // "PCode" of the scripter as a component (a signed 32-bit byte count and
    // the bytes), stored when the unit is compiled and SaveCompiledCode is
    // set and, against an ancestor whose code is not empty, when the sizes
    // differ. Emptied whenever a unit's source changes.
    TMemoryStream* pcode() const { return FPCode.get(); }
    bool PCodeStored(const TsxCustomScripter* ancestor = nullptr) const;
    void WritePCode(TStream* stream);
    void ReadPCode(TStream* stream);

    // Not offered: host routines are registered through the class registry.
    [[noreturn]] void AddFunction(const QString& name, TMachineProc routine);

    // Options.
    bool OptionExplicit = false;
    bool ShortBooleanEval = false;
    bool SaveCompiledCode = false;
    bool AllowDLLCalls = false;
    bool PreventStackInitialization = false;
    bool AutoLoadClassUsingRTTI = false;
    bool DeferObjectResolutionOption = false;
    bool LoadFormEvents = false;

    // Events. Those that scripts and form text see are closure events.
    TClosureEvent<TScriptErrorEvent> OnCompileError;
    TClosureEvent<TScriptErrorEvent> OnRuntimeError;
    TBeforeExecuteEvent OnBeforeExecute;
    TClosureEvent<TUnknownElementEvent> OnUnknownElement;
    TScripterNotifyEvent OnRunningChanged;
    TClosureEvent<TNotifyEvent> OnDebugHook;
    TScripterNotifyEvent OnSingleDebugHook;
    TClosureEvent<TNotifyEvent> OnBreakpointStop;

    // Event support: scripts read and assign event properties of host
    // objects (on at creation). Switching it adds or removes the method kind
    // in the type filter and installs or clears the translation hooks.
    bool EventSupport() const { return FEventSupport; }
    void SetEventSupport(bool value);
    TEventSetMode EventSetMode = esReplaceEvent;
    TEventUnsetMode EventUnsetMode = euReplaceNil;
    TTranslateMethodGetterProc OnTranslateMethodGetter;
    TTranslateMethodSetterProc OnTranslateMethodSetter;
    TsxScripterEventBroker& EventBroker() const { return *FEventBroker; }
    TsxScripterEventBroker* EventBrokerObject() const { return FEventBroker; }
    // The broker's events.
    TExecuteEventProc& OnExecuteEvent() { return FEventBroker->OnExecuteEvent; }
    TSettingEventProc& OnSettingEvent() { return FEventBroker->OnSettingEvent; }
    TSetEventProc& OnSetEvent() { return FEventBroker->OnSetEvent; }
    TUnsetEventProc& OnUnsettingEvent() { return FEventBroker->OnUnsettingEvent; }
    void SetOnExecuteEvent(TExecuteEventProc value) { FEventBroker->OnExecuteEvent = value; }
    void SetOnSettingEvent(TSettingEventProc value) { FEventBroker->OnSettingEvent = value; }
    void SetOnSetEvent(TSetEventProc value) { FEventBroker->OnSetEvent = value; }
    void SetOnUnsettingEvent(TUnsetEventProc value) { FEventBroker->OnUnsettingEvent = value; }

    // Reports; they never return normally.
    [[noreturn]] void ReportCompileError(const QString& message, int row, int col, TsxScript* script);
    [[noreturn]] void ReportRuntimeError(const QString& message, TsxScript* script);
    // The same at a row and column of the unit's source, for errors found
    // while it compiles.
    [[noreturn]] void ReportRuntimeErrorAt(const QString& message, TsxScript* script, int row, int col);
    void DoUnknownElement(TElementContext& context);

    // Hooks of units and machines.
    virtual void BeforeCompile(bool silent) {}
    virtual void BeforeLoadCode() {}
    virtual void SourceChanged(TsxScript* script) {}
    void DoBeforeExecute(TsxVirtualMachine& machine, const QString& label);
    void UpdateRunningState(TsxVirtualMachine& machine);
    void SetPaused(bool value);
    bool DoDebugHook();
    void DoSingleDebugHook();
    void DoBreakpointStop();

    // Form files of form units: a bare file name (no folders, no "..")
    // looked up in the project folder, then in the program's folder; ""
    // when it is not found or not a bare name.
    QString FindFormFile(const QString& fileName) const;
    QString ProjectFolder;

    // "Button1" and "OnClick" give "Button1Click".
    static QString BuildEventHandlerName(const TComponent* instance, const QString& propName);

    void Loaded() override;
    // A unit registered as a library in another scripter leaves it when
    // that scripter is destroyed.
    void Notification(TComponent* component, TOperation operation) override;

    // ---- libraries (scripter_libraries.cpp)
    // The instance of exactly that class, else nullptr.
    TsxScripterLibrary* FindLibraryByClass(TsxScripterLibraryClass ALibraryClass) const;
    // The instance of the class, created and added when missing.
    TsxScripterLibrary* AddLibrary(TsxScripterLibraryClass ALibraryClass, bool ADefault);
    // Adds an existing instance (the scripter frees it when destroyed).
    void AddLibraryInstance(TsxScripterLibrary* ALibrary, const QString& AName, bool ADefault, bool AddMethod,
                            const QString& LibName);
    // Takes the instance out of the scripter; it is not freed here.
    void RemoveLibraryInstance(TsxScripterLibrary* ALibrary, const QString& AName);
    // Resolves a library name: registered classes, this scripter's units,
    // library files, OnLoadLibrary; "Library '%s' not found" unless silent.
    TsxScripterLibrary* LoadLibrary(const QString& ALibraryName, bool ADefault, bool ASilent);
    void LoadLibrary2(const QString& ALibraryName, bool ADefault) {
        LoadLibrary(ALibraryName, ADefault, false);
    }
    // Removes the global property of that name (nothing when absent).
    void RemoveProperty(const QString& AName);
    int LibInstanceCount() const { return static_cast<int>(FLibInstances.size()); }
    TsxScripterLibrary* LibInstances(int index) const {
        return FLibInstances.at(static_cast<std::size_t>(index));
    }
    TScripterLibraryOptions* LibOptions() const { return FLibOptions.get(); }
    void SetLibOptions(TScripterLibraryOptions* value) { FLibOptions->Assign(value); }
    // Units made from library files, in load order.
    const std::vector<TsxScript*>& LoadedScripts() const { return FLoadedScripts; }
    QString LibraryNameUnderRegistration() const override { return FLibraryNameUnderRegistration; }
    TLoadLibraryEvent OnLoadLibrary;

protected:
    // For subclasses that decide the class of their units and options before
    // the first unit is made.
    TsxCustomScripter(TComponent* owner, const TScripterSetup& setup);
    // The class of the units the collection makes by itself; nullptr for
    // the plain unit.
    virtual TScriptFactory NewScriptClass() const { return FScriptClass; }
    virtual bool DoCompileErrorEvent(QString& message, int row, int col, TsxScript* script);
    // Classes loaded on demand: the extended definition when
    // AutoLoadClassUsingRTTI is set, else the published one.
    TsxClass* LoadClass(TsxClasses& classes, TClass cls, const QString& className) override;
    void AddPublishedProperties(TsxClass& entry) override;

private:
    // Address to construction number (LiveObjectSerial).
    TAddressTable FScriptObjects;
    void Construct();
    // The "Create" class methods of script-based objects and script forms.
    void DefineScriptClassConstructors();
    void DefineScriptFormConstructor();
    void AddImplicitLibraries();
    void FreeLibraryInstances();
    // Takes the instance out of the list, its accessor and its default
    // instance out of the registry.
    void DropLibraryInstance(TsxScripterLibrary* ALibrary, const QString& AName);
    // Tells the library instances that no execution runs any more.
    void NotifyExecutionEnded();
    QString ExpandSearchPathEntry(const QString& entry) const;
    // The first file found of the two names, as a full path; "" for none.
    QString FindScriptFile(const QString& firstName, const QString& secondName) const;
    QString FindLibraryFile(const QString& ALibraryName) const;
    bool FindLibraryScriptFromFile(const QString& AFileName, TsxScripterLibrary*& ALibrary) const;
    TsxScripterLibrary* LoadLibraryFile(const QString& ALibraryName, const QString& path);
    // The machine that runs a routine name of the "[id]name" form, with the
    // name part; nullptr for the unit identity 0. A name that addresses no
    // live unit is a run-time error.
    TsxVirtualMachine* MachineForRoutine(const QString& label, QString& routine);

    TScriptFactory FScriptClass = nullptr;
    std::unique_ptr<TsxClasses> FClasses;
    std::unique_ptr<TsxObjects> FDefaultInstances;
    std::unique_ptr<TObject> FInternalInstance;
    std::vector<std::unique_ptr<TsxScript>> FScripts;
    TsxScript* FCurrentScript = nullptr;
    TsxVirtualMachines::TMachineFactory FMachineFactory = nullptr;
    TClass FScriptFormClass = nullptr;
    TClass FScriptBaseObjectClass = nullptr;
    bool FLastRunning = false;
    // Owned; made after the first unit, freed after the last.
    TsxScripterEventBroker* FEventBroker = nullptr;
    std::unique_ptr<TMemoryStream> FPCode = std::make_unique<TMemoryStream>();
    bool FEventSupport = false;
    bool FDestroying = false;
    std::unique_ptr<TsxScripterWatches> FWatches;
    std::vector<TsxScripterLibrary*> FLibInstances;
    std::unique_ptr<TScripterLibraryOptions> FLibOptions;
    std::vector<TsxScript*> FLoadedScripts;
    QString FLibraryNameUnderRegistration;
    std::unique_ptr<TStringList> FSourceLines;
    bool FFillingSourceLines = false;
    // A handler bound to the execution hook from outside, and a host hook
    // read as a reference (see ExecHookEvent).
    TNotifyEvent FBoundExecHook;
    mutable TMachineEvent FKeptExecHook;
    void SourceLinesChanged(TObject* sender);
    static void FireBoundExecHook(void* data, TsxVirtualMachine& machine);
    static void CallKeptExecHook(void* data, TObject* sender);
};

// Called with every scripter after it was read from a component stream; set
// by nothing in the system.
using TScripterHook = void (*)(TsxCustomScripter* scripter);
extern TScripterHook OnScripterLoaded;
extern TScripterHook OnScripterCreated;

} // namespace kv
