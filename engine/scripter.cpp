#include "engine/scripter.h"

#include "engine/engine_errors.h"
#include "engine/unit_registry.h"

namespace kv {

TsxCustomScripter::TsxCustomScripter() {
    FCurrentScript = AddScript();
}

TsxCustomScripter::~TsxCustomScripter() {
    FCurrentScript = nullptr;
    FScripts.clear();
}

TsxScript* TsxCustomScripter::AddScript() {
    FScripts.push_back(std::make_unique<TsxScript>(this));
    return FScripts.back().get();
}

TsxScript* TsxCustomScripter::FindScriptByUnitName(const QString& name) const {
    for (const auto& s : FScripts)
        if (s->UnitName().compare(name, Qt::CaseInsensitive) == 0) return s.get();
    return nullptr;
}

TsxScript* TsxCustomScripter::CheckedCurrentScript() const {
    if (!FCurrentScript) RaiseInternalError(QStringLiteral("Default script is not available"));
    if (!FCurrentScript->VirtualMachine()) RaiseNoMachineClass();
    return FCurrentScript;
}

// ---------------------------------------------------------------- execution

TScriptValue TsxCustomScripter::Execute(const TScriptValue& input) {
    return CheckedCurrentScript()->VirtualMachine()->Execute(input);
}

TScriptValue TsxCustomScripter::Execute() { return Execute(TScriptValue::Null()); }

TsxVirtualMachine* TsxCustomScripter::MachineForRoutine(const QString& label, QString& routine) const {
    if (label.startsWith(u'[')) {
        const int close = label.indexOf(u']');
        const QString idText = close < 0 ? label.mid(1) : label.mid(1, close - 1);
        routine = close < 0 ? QString() : label.mid(close + 1);
        bool ok = false;
        const std::int64_t id = idText.toLongLong(&ok);
        if (!ok || id == 0) return nullptr;
        TsxScript* unit = FindScriptUnit(id);
        return unit ? unit->VirtualMachine() : nullptr;
    }
    routine = label;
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
    TsxScript* current = CheckedCurrentScript();
    current->VirtualMachine()->Halt();
    for (const auto& s : FScripts)
        if (s.get() != current && s->VirtualMachine()) s->VirtualMachine()->Halt();
}

bool TsxCustomScripter::Running() const {
    for (const auto& s : FScripts)
        if (s->VirtualMachine() && s->VirtualMachine()->Running()) return true;
    return false;
}

bool TsxCustomScripter::Halted() const { return CheckedCurrentScript()->VirtualMachine()->Halted(); }

// ---------------------------------------------------------------- machine callbacks

void TsxCustomScripter::DoBeforeExecute(TsxVirtualMachine& machine, const QString& label) {
    if (OnBeforeExecute) OnBeforeExecute(machine, label);
}

void TsxCustomScripter::UpdateRunningState(TsxVirtualMachine& machine) {
    const bool running = Running();
    if (running == FLastRunning) return;
    FLastRunning = running;
    if (OnRunningChanged) OnRunningChanged(&machine);
}

void TsxCustomScripter::SetPaused(bool value) { FPaused = value; }

bool TsxCustomScripter::DoDebugHook() {
    if (!OnDebugHook) return false;
    OnDebugHook(this);
    return true;
}

void TsxCustomScripter::DoSingleDebugHook() {
    if (OnSingleDebugHook) OnSingleDebugHook(this);
}

// ---------------------------------------------------------------- reports

bool TsxCustomScripter::DoCompileErrorEvent(QString& message, int row, int col, TsxScript*) {
    bool show = true;
    if (OnCompileError) OnCompileError(this, message, row, col, show);
    return show;
}

void TsxCustomScripter::ReportCompileError(const QString& message, int row, int col, TsxScript* script) {
    QString text = message;
    if (script && !script->UnitName().isEmpty()) text = QStringLiteral("Unit ") + script->UnitName() + QStringLiteral(": ") + text;
    bool show = true;
    if (!(script && script->IsDebugScript())) show = DoCompileErrorEvent(text, row, col, script);
    if (!show) throw EAbort();
    throw EsxCompileError(text + QStringLiteral(".\r\nSource position: %1,%2").arg(row).arg(col));
}

void TsxCustomScripter::ReportRuntimeError(const QString& message, TsxScript* script) {
    int row = 0, col = 0;
    if (script && script->VirtualMachine() && script->VirtualMachine()->CurrentInstruction())
        script->InstructionPosition(script->VirtualMachine()->CurrentInstruction(), row, col);
    QString name = script ? script->UnitName() : QString();
    if (name.isEmpty() && script) name = script->ScriptInfo()->UnitName;
    QString text = message;
    if (!name.isEmpty()) text = QStringLiteral("File library ") + name + QStringLiteral(": ") + text;
    bool show = true;
    if (!(script && script->IsDebugScript()) && OnRuntimeError) OnRuntimeError(this, text, row, col, show);
    if (!show) throw EAbort();
    throw EsxScripterRuntime(script, row, col, text);
}

} // namespace kv
