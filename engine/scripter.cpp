/*
 * Keeps a list of script units with one of them current, and forwards compile, run and halt
 * requests to the units and their virtual machines. Construct builds the class registry, the first
 * unit and the internal instance whose class entry takes the global constants, objects and
 * routines; the destructor undoes this in a fixed order. Routine calls pass through
 * MachineForRoutine, which can address a unit other than the current one by its identity. Machines
 * call back to signal start, pause and stop, and host handlers are told from there. Errors end in
 * the Report methods, which consult a handler and then throw.
 */
#include "platform/rtl/names.h"
#include "engine/scripter.h"

#include "engine/engine_errors.h"
#include "engine/internal_object.h"
#include "engine/script_based_object.h"
#include "engine/script_watches.h"
#include "engine/scripter_defaults.h"
#include "engine/unit_registry.h"
#include "platform/rtl/component.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kv {

TScripterHook OnScripterLoaded = nullptr;
TScripterHook OnScripterCreated = nullptr;

TsxCustomScripter::TsxCustomScripter(TComponent* owner) : TComponent(owner) { Construct(); }

// The setup has to arrive as a constructor argument: Construct makes the first unit, and a virtual
// call made during construction does not reach a subclass's NewScriptClass. The base version
// returns FScriptClass, so that field must be set before Construct runs.
TsxCustomScripter::TsxCustomScripter(TComponent* owner, const TScripterSetup& setup)
    : TComponent(owner), OptionExplicit(setup.OptionExplicit), ShortBooleanEval(setup.ShortBooleanEval),
      FScriptClass(setup.ScriptClass) {
    Construct();
}

namespace {
// TComponent.Create(AOwner): a component of the class it is called on.
void CreateComponent(TsxVirtualMachine& m, void*) {
    // One procedure serves every component class, because the class comes from the machine at call
    // time and not from the registration.
    TsxClass* cls = m.CurrentClass();
    TClass host = cls ? cls->ClassRef() : nullptr;
    // Three conditions must hold before anything is made: the entry has a host class, that class
    // descends from TComponent, and it carries a creation function. The message falls back to an
    // empty name when the machine has no current class.
    if (!host || !host->InheritsFrom(TComponent::StaticClass()) || !host->FCreateComponent)
        throw EsxRuntimeError(QStringLiteral("Class %1 cannot be created").arg(cls ? cls->Name() : QString()));
    // The static_cast relies on the TComponent class passed along with argument 0, which is the
    // AOwner of the script call.
    auto* owner = static_cast<TComponent*>(m.GetInputArgAsObject(0, TComponent::StaticClass()));
    m.ReturnOutputArg(ObjectToScriptValue(host->FCreateComponent(owner)));
}
} // namespace

// The order matters. The registry comes before the default instances built on it, and the internal
// instance must be in that list before the first AddConstant, since global members are stored on
// its class entry.
void TsxCustomScripter::Construct() {
    FScriptFormClass = DefaultScriptFormClass();
    FScriptBaseObjectClass = TScriptBaseObject::StaticClass();
    FMachineFactory = DefaultMachineFactory();
    // The registry tells library classes by this base class.
    SetScripterLibraryClass({TsxScripterLibrary::StaticClass(), [](const TObject* library) {
                                 return static_cast<const TsxScripterLibrary*>(library)->LibraryName();
                             }});
    FLibOptions = std::make_unique<TScripterLibraryOptions>();
    FClasses = std::make_unique<TsxClasses>(this, this);
    // The first unit becomes the current one, so Compile and Execute have a target as soon as
    // construction ends.
    FCurrentScript = AddScript();
    FWatches = std::make_unique<TsxScripterWatches>(this);
    FDefaultInstances = std::make_unique<TsxObjects>(FClasses.get());
    FEventBroker = new TsxScripterEventBroker(this);
    SetEventSupport(true);
    DefineClass(TComponent::StaticClass())
        ->DefineMethod(QStringLiteral("Create"), 1, tkClass, TComponent::StaticClass(),
                       TMachineProc{&CreateComponent, nullptr}, true, 0, QStringLiteral("AOwner:TComponent"));
    DefineScriptClassConstructors();
    FInternalInstance = std::make_unique<TsxInternalObject>();
    // This has to be the first entry in the list, because InternalClass reads item 0.
    FDefaultInstances->Add(FInternalInstance.get());
    AddImplicitLibraries();
    AddConstant(QStringLiteral("True"), TScriptValue(true));
    AddConstant(QStringLiteral("False"), TScriptValue(false));
}

TsxCustomScripter::~TsxCustomScripter() {
    // The watches free their debug units while the unit list is whole.
    FWatches.reset();
    // From here Destroying() answers true, so code reached from the steps below can tell a
    // teardown from an ordinary removal.
    FDestroying = true;
    // Partners hear of the end while the scripter is whole: units of other
    // scripters registered here as libraries leave now.
    BeforeDestruction();
    // Both are plain pointers into FScripts, so they are cleared before the units they point to
    // are freed.
    FCurrentScript = nullptr;
    FLoadedScripts.clear();
    // Units go last first: later units may be debug units of earlier ones.
    while (!FScripts.empty()) FScripts.pop_back();
    TObject::Free(FEventBroker);
    FEventBroker = nullptr;
    FreeLibraryInstances();
    // The list holds a pointer to the internal instance and was built on the registry, so it goes
    // first, then the instance, then the registry.
    FDefaultInstances.reset();
    FInternalInstance.reset();
    FClasses.reset();
}

// ---------------------------------------------------------------- registration

TsxClass* TsxCustomScripter::InternalClass() const {
    // Gives nullptr until Construct has added the internal instance. The registration methods
    // below use the result without a test, so they may be called only after that point.
    return FDefaultInstances && FDefaultInstances->Count() > 0 ? FDefaultInstances->Items(0)->sxClass() : nullptr;
}

TsxClass* TsxCustomScripter::DefineClass(TClass cls, const QString& className) {
    return FClasses->DefinePublishedClass(cls, className);
}

TsxProperty* TsxCustomScripter::AddConstant(const QString& name, const TScriptValue& value) {
    return InternalClass()->AddConstant(name, value);
}

TsxProperty* TsxCustomScripter::AddObject(const QString& name, TObject* object) {
    return InternalClass()->AddObject(name, object);
}

TsxClass* TsxCustomScripter::UsesObject(TObject* object, const QString& name, const QString& className) {
    // Unlike AddObject, which puts a member on the internal instance's class, this makes the
    // object a default instance of its own and returns that instance's class entry.
    return FDefaultInstances->Add(object, name, className)->sxClass();
}

TsxProperty* TsxCustomScripter::DefineProp(const QString& name, TsxTypeKind dataType, const TMachineProc& getter,
                                           const TMachineProc& setter, TClass propertyClass, bool isClassProp,
                                           int indexCount) {
    return InternalClass()->DefineProp(name, dataType, getter, setter, propertyClass, isClassProp, indexCount);
}

TsxMethod* TsxCustomScripter::DefineMethod(const QString& name, int argCount, TsxTypeKind resultDataType,
                                           TClass resultClass, const TMachineProc& proc, bool isClassMethod,
                                           int defArgCount, const QString& parameterHints) {
    return InternalClass()->DefineMethod(name, argCount, resultDataType, resultClass, proc, isClassMethod,
                                         defArgCount, parameterHints);
}

TsxScript* TsxCustomScripter::Scripts(int index) const {
    // The range is 0 to ScriptCount() - 1. With two units, index 2 and index -1 both raise; the
    // negative test must precede the cast to an unsigned type.
    if (index < 0 || index >= ScriptCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FScripts[static_cast<std::size_t>(index)].get();
}

TsxScript* TsxCustomScripter::AddScript() { return AddScriptOf(NewScriptClass()); }

TsxScript* TsxCustomScripter::AddScriptOf(TScriptFactory factory) {
    // A null factory means the plain unit. The unit is fully constructed before it enters the
    // list, so ScriptCount() does not include it while its constructor runs. The list then owns
    // it, and the returned pointer is only a reference.
    TsxScript* script = factory ? factory(this) : new TsxScript(this);
    FScripts.emplace_back(script);
    return script;
}

void TsxCustomScripter::RemoveScript(TsxScript* script) {
    for (auto it = FScripts.begin(); it != FScripts.end(); ++it)
        if (it->get() == script) {
            // No other unit is promoted. Until SetCurrentScript is called, CheckedCurrentScript
            // raises and Compile does nothing.
            if (FCurrentScript == script) FCurrentScript = nullptr;
            FLoadedScripts.erase(std::remove(FLoadedScripts.begin(), FLoadedScripts.end(), script),
                                 FLoadedScripts.end());
            // Out of the list before it goes: its destruction may walk the
            // other units. A unit whose records are running goes once they
            // have returned.
            TsxScript* doomed = it->release();
            // release() left a null slot behind, and the loops over FScripts dereference each slot
            // without a test, so the slot must be erased before the unit's destructor can reach
            // them.
            FScripts.erase(it);
            TObject::Free(doomed);
            return;
        }
}

TsxScript* TsxCustomScripter::FindScriptByUnitName(const QString& name) const {
    // If two units share a name, the one added earlier wins.
    for (const auto& s : FScripts)
        if (SameName(s->UnitName(), name)) return s.get();
    return nullptr;
}

TsxScript* TsxCustomScripter::CheckedCurrentScript() const {
    // A normal return guarantees both a unit and its machine, which is why callers chain calls on
    // the result without testing for null.
    if (!FCurrentScript) RaiseInternalError(QStringLiteral("Default script is not available"));
    if (!FCurrentScript->VirtualMachine()) RaiseNoMachineClass();
    return FCurrentScript;
}

QStringList TsxCustomScripter::SourceCode() const { return CheckedCurrentScript()->SourceCode(); }

void TsxCustomScripter::SetSourceCode(const QStringList& lines) { CheckedCurrentScript()->SetSourceCode(lines); }

void TsxCustomScripter::SetCompiled(bool value) {
    TsxScript* script = CheckedCurrentScript();
    // The running test comes before the comparison, so even assigning the value already held
    // raises while the current unit's machine runs.
    if (script->VirtualMachine()->Running())
        RaiseScripterFatal(QStringLiteral("Cannot change compiled property while script is running."));
    if (value == script->Compiled()) return;
    // True compiles and false discards the compiled state of the current unit alone; Clear() on
    // the scripter does so for all units.
    if (value) script->Compile();
    else script->Clear();
}

void TsxCustomScripter::SetSilentCompiled(bool value) {
    TsxScript* script = CheckedCurrentScript();
    if (script->VirtualMachine()->Running())
        RaiseScripterFatal(QStringLiteral("Cannot change compiled property while script is running."));
    // Only the flag is stored here; nothing is compiled or cleared, in contrast to SetCompiled.
    script->SetSilentCompiledFlag(value);
}

void TsxCustomScripter::AddFunction(const QString&, TMachineProc) {
    RaiseDefinitionError(QStringLiteral("Use SetProc instead"));
}

// ---------------------------------------------------------------- compile and execute

void TsxCustomScripter::Clear() {
    // The saved code belongs to the scripter and not to a unit, so it is emptied separately.
    FPCode->Clear();
    for (const auto& s : FScripts) s->Clear();
}

void TsxCustomScripter::Compile() {
    if (FCurrentScript) FCurrentScript->Compile();
}

void TsxCustomScripter::SilentCompile() {
    if (FCurrentScript) FCurrentScript->SilentCompile();
}

TScriptValue TsxCustomScripter::Execute(const TScriptValue& input) {
    return CheckedCurrentScript()->VirtualMachine()->Execute(input);
}

TScriptValue TsxCustomScripter::Execute() { return Execute(TScriptValue::Null()); }

TsxVirtualMachine* TsxCustomScripter::MachineForRoutine(const QString& label, QString& routine) {
    // A label such as "[12]DoWork" has its closing bracket at index 3, so the identity text is
    // mid(1, 2), "12", and the routine is "DoWork". Without a closing bracket, as in "[12", the
    // rest is taken as the identity and the routine name is empty.
    if (label.startsWith(u'[')) {
        const int close = label.indexOf(u']');
        const QString idText = close < 0 ? label.mid(1) : label.mid(1, close - 1);
        routine = close < 0 ? QString() : label.mid(close + 1);
        bool ok = false;
        const std::int64_t id = idText.toLongLong(&ok);
        // Identity 0 is a deliberate "run nothing": "[0]DoWork" yields no machine, and
        // ExecuteSubroutine then returns an empty value without an error.
        if (ok && id == 0) return nullptr;
        TsxScript* unit = ok ? FindScriptUnit(id) : nullptr;
        // A name kept past its unit (or made up) runs nothing, and says so.
        if (!unit) ReportRuntimeError(QStringLiteral("Unit of routine '%1' not found").arg(label), nullptr);
        // ReportRuntimeError always throws, so unit is not null here.
        return unit->VirtualMachine();
    }
    routine = label;
    // A missing current unit gives nullptr and thus an empty result, whereas Execute raises an
    // error in that case.
    return FCurrentScript ? FCurrentScript->VirtualMachine() : nullptr;
}

TScriptValue TsxCustomScripter::ExecuteSubroutine(const QString& label, const TScriptValue& input) {
    QString routine;
    TsxVirtualMachine* m = MachineForRoutine(label, routine);
    return m ? m->ExecuteSubroutine(routine, input) : TScriptValue();
}

TScriptValue TsxCustomScripter::ExecuteSubroutine(const QString& label) {
    return ExecuteSubroutine(label, TScriptValue::Null());
}

TScriptValue TsxCustomScripter::ExecuteSubroutine(const QString& label, const std::vector<TVarRec>& input) {
    QString routine;
    TsxVirtualMachine* m = MachineForRoutine(label, routine);
    return m ? m->ExecuteSubroutine(routine, input) : TScriptValue();
}

void TsxCustomScripter::Halt() {
    // The current unit must exist and have a machine, or this raises before any machine is halted.
    // The other units follow, and those without a machine are skipped.
    TsxScript* current = CheckedCurrentScript();
    current->VirtualMachine()->Halt();
    for (const auto& s : FScripts)
        if (s.get() != current && s->VirtualMachine()) s->VirtualMachine()->Halt();
}

bool TsxCustomScripter::Running() const {
    // One running unit is enough, so this can be true while the current unit is idle.
    for (const auto& s : FScripts)
        if (s->VirtualMachine() && s->VirtualMachine()->Running()) return true;
    return false;
}

bool TsxCustomScripter::Halted() const { return CheckedCurrentScript()->VirtualMachine()->Halted(); }

// ---------------------------------------------------------------- machine callbacks

void TsxCustomScripter::DoBeforeExecute(TsxVirtualMachine& machine, const QString& label) {
    if (OnBeforeExecute) OnBeforeExecute(machine, label);
}

void TsxCustomScripter::DoUnknownElement(TElementContext& context) {
    if (OnUnknownElement) OnUnknownElement(this, context);
}

void TsxCustomScripter::UpdateRunningState(TsxVirtualMachine& machine) {
    const bool running = Running();
    // Only changes of the overall state pass. If unit A calls into unit B, B's start and end both
    // find Running() true and are dropped; the end of A is what gets reported.
    if (running == FLastRunning) return;
    // Stored before the notifications, so a handler that leads back here compares against the new
    // state and does not repeat the report.
    FLastRunning = running;
    if (!running) NotifyExecutionEnded();
    if (OnRunningChanged) OnRunningChanged(&machine);
}

// The debugger follows pauses here; the scripter itself keeps no state of them.
void TsxCustomScripter::SetPaused(bool value) {
    // Every unit holds or goes on together; the flags only, so that no
    // machine reports back here.
    for (const auto& s : FScripts)
        if (TsxVirtualMachine* m = s->VirtualMachine()) m->SetPausedFlag(value);
    // The hook is skipped when no unit is running, although the flags have been set by then.
    if (Running()) DoSingleDebugHook();
}

TsxScript* TsxCustomScripter::CurrentDebugScript() const {
    if (FCurrentScript && FCurrentScript->IsDebugScript() && FCurrentScript->OriginalScript())
        return FCurrentScript->OriginalScript();
    return FCurrentScript;
}

bool TsxCustomScripter::InProcessExecute(const QString& scriptStub) {
    if (!FCurrentScript) RaiseInternalError(QStringLiteral("Default script is not available"));
    TsxVirtualMachine* m = FCurrentScript->VirtualMachine();
    // CheckedCurrentScript is not used here because it would raise for a missing machine, while
    // this method answers false.
    if (!m) return false;
    m->InProcessExecute(scriptStub);
    return true;
}

bool TsxCustomScripter::DoDebugHook() {
    // The result says whether a handler was there to be called, not what the handler did.
    if (!OnDebugHook) return false;
    OnDebugHook(this);
    return true;
}

void TsxCustomScripter::DoSingleDebugHook() {
    if (OnSingleDebugHook) OnSingleDebugHook(this);
}

void TsxCustomScripter::DoBreakpointStop() {
    if (OnBreakpointStop) OnBreakpointStop(this);
}

QString TsxCustomScripter::BuildEventHandlerName(const TComponent* instance, const QString& propName) {
    const QString name = instance ? instance->Name() : QString();
    // Without the "on" prefix the property name is appended whole, so "Button1" with "Click" gives
    // "Button1Click" too. A null instance contributes nothing: "OnClick" becomes "Click".
    if (SameName(QStringView(propName).left(2), u"on")) return name + propName.mid(2);
    return name + propName;
}

QString TsxCustomScripter::FindFormFile(const QString& fileName) const {
    // The name comes from the unit's text, which comes from the cloud: it
    // may name a file, never a path.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') || fileName == QLatin1String("..") ||
        fileName == QLatin1String(".") || fileName.contains(QLatin1String("..")))
        return QString();
    QStringList folders;
    // The order of this list is the search order. Both candidate names are tried in the project
    // folder before the program's folder is looked at.
    if (!ProjectFolder.isEmpty()) folders << ProjectFolder;
    folders << ProgramFolder();
    // The name as given, then with the form-file extension of the options.
    QStringList names{fileName};
    if (const QString& ext = FLibOptions->FormFileExt(); !ext.isEmpty()) {
        const int dot = fileName.lastIndexOf(u'.');
        // The part after the last dot is replaced, so "Main.pas" with the extension ".dfm" also
        // tries "Main.dfm", and "Main" without a dot gets the extension appended. The option text
        // must bring its own dot.
        names << (dot >= 0 ? fileName.left(dot) : fileName) + ext;
    }
    for (const QString& folder : folders)
        for (const QString& name : names) {
            const QFileInfo info(QDir(folder), name);
            if (info.isFile()) return info.absoluteFilePath();
        }
    return QString();
}

void TsxCustomScripter::Loaded() {
    TComponent::Loaded();
    if (OnScripterLoaded) OnScripterLoaded(this);
}

// ---------------------------------------------------------------- reports

bool TsxCustomScripter::DoCompileErrorEvent(QString& message, int row, int col, TsxScript*) {
    // Without a handler the error is shown, meaning the caller throws the full exception.
    bool show = true;
    if (OnCompileError) OnCompileError(this, message, row, col, show);
    return show;
}

void TsxCustomScripter::ReportCompileError(const QString& message, int row, int col, TsxScript* script) {
    QString text = message;
    if (script && !script->UnitName().isEmpty())
        text = QStringLiteral("Unit ") + script->UnitName() + QStringLiteral(": ") + text;
    bool show = true;
    // Errors in a debug unit bypass the handler and always become EsxCompileError. Otherwise the
    // handler receives the text with its unit prefix and may rewrite it.
    if (!(script && script->IsDebugScript())) show = DoCompileErrorEvent(text, row, col, script);
    if (!show) throw EAbort();
    // The position is added after the handler has run, so the handler sees the message without it.
    // The arg() calls apply to the literal alone, leaving percent signs in the message untouched.
    // "Bad name" in unit Main at 3,7 becomes "Unit Main: Bad name", a full stop, and on the next
    // line "Source position: 3,7".
    throw EsxCompileError(text + QStringLiteral(".\r\nSource position: %1,%2").arg(row).arg(col));
}

void TsxCustomScripter::ReportRuntimeError(const QString& message, TsxScript* script) {
    // Row and column stay 0,0 when there is no unit, no machine or no current instruction to
    // locate.
    int row = 0, col = 0;
    if (script && script->VirtualMachine() && script->VirtualMachine()->CurrentInstruction())
        script->InstructionPosition(script->VirtualMachine()->CurrentInstruction(), row, col);
    ReportRuntimeErrorAt(message, script, row, col);
}

void TsxCustomScripter::ReportRuntimeErrorAt(const QString& message, TsxScript* script, int row, int col) {
    QString name = script ? script->UnitName() : QString();
    // The name stored in the script info stands in when the unit itself reports none; if that is
    // empty too, the message gets no prefix.
    if (name.isEmpty() && script) name = script->ScriptInfo()->UnitName;
    QString text = message;
    if (!name.isEmpty()) text = QStringLiteral("File library ") + name + QStringLiteral(": ") + text;
    bool show = true;
    // An error that the script's own except block catches is no error of
    // the run: only one that leaves the run unhandled is reported.
    const bool caught = script && script->VirtualMachine() && script->VirtualMachine()->InTryExcept();
    // A null script still reaches the handler. When the handler is bypassed, show stays true, so
    // the exception below is thrown and an enclosing except block in the script can receive it.
    if (!(script && script->IsDebugScript()) && !caught && OnRuntimeError)
        OnRuntimeError(this, text, row, col, show);
    if (!show) throw EAbort();
    throw EsxScripterRuntime(script, row, col, text);
}

} // namespace kv
