#include "environment/script_runner.h"

#include "engine/event_broker.h"
#include "engine/event_dispatcher.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/timer.h"

#include <QRegularExpression>

namespace kv {

namespace {

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// The progress controls of the calling form, under the names scripts use.
template <class AddFn> void AddProgressObjects(TComponent* form, AddFn add) {
    if (!form) return;
    if (TComponent* c = form->FindComponent(QStringLiteral("FormProgress")))
        add(QStringLiteral("ActiveProgress"), c);
    if (TComponent* c = form->FindComponent(QStringLiteral("LblActionDescription")))
        add(QStringLiteral("ActiveProgressLabel"), c);
}

// A failing timer script stops the timer, so it is reported once.
void StopProjectTimer(TKvaApp* app) {
    if (auto* timer = ObjectAs<TTimer>(app->FProjectTimer)) timer->SetEnabled(false);
}

} // namespace

QString ScriptReportText(const QString& caption, const QString& xScript, const QString& FormName) {
    QString text = caption + QStringLiteral(" Script:");
    if (!IsBlank(FormName)) text += QStringLiteral("/*") + FormName + QStringLiteral("*/\r");
    return text + xScript;
}

bool TKvaApp::ExecScriptInNewScripter(const QString& xScript, TComponent* FormObj, const QString& FormName) {
    if (IsBlank(xScript)) return false;
    const TScriptLanguage language = DetectScriptLanguage(xScript);
    try {
        auto* scripter = new NXOScripter(this, language);
        PrepareScripter(scripter, FormObj, FormName);
        AddProgressObjects(FormObj,
                           [scripter](const QString& name, TComponent* c) { scripter->AddObject(name, c); });
        scripter->CheckedCurrentScript()->SetSourceText(xScript);
        SetActiveScripter(scripter);
        const QString name = QStringLiteral("Scripter") + QString::number(ScripterList->Count());
        // A name still held by an older scripter stays with it; the list
        // names the new one all the same.
        if (!FindComponent(name)) scripter->SetName(name);
        ScripterList->AddObject(name, scripter);
        scripter->Execute();
        return true;
    } catch (const Exception& E) {
        if (FormName.contains(QStringLiteral("OnTimer"))) StopProjectTimer(this);
        ReportScriptException(&E, FormObj,
                              ScriptReportText(ScriptLanguageCaption(language), xScript, FormName));
        return false;
    }
}

bool TKvaApp::ExecScriptInActiveScripter(const QString& xScript, TComponent* FormObj,
                                         const QString& FormName) {
    if (IsBlank(xScript) || !FActiveScripter) return false;
    // Only a plain "Unit.Routine" or "Routine" is routed to a unit; any other
    // text runs whole, so a script with a "." in it is not cut in two.
    static const QRegularExpression routine(QStringLiteral("^\\s*(\\w+)(?:\\.(\\w+))?\\s*$"));
    const QRegularExpressionMatch m = routine.match(xScript);
    if (!m.hasMatch()) return ExecScriptInNewScripter(xScript, FormObj, FormName);
    const QString U = m.captured(1);
    const QString R = m.hasCaptured(2) ? m.captured(2) : U;
    TsxScript* unit = U == QStringLiteral("Main") ? FActiveScripter->CurrentScript()
                                                  : FActiveScripter->FindScriptByUnitName(U);
    if (UnitHasRoutine(unit, R)) {
        unit->VirtualMachine()->ExecuteSubroutine(R);
        return true;
    }
    return ExecScriptInNewScripter(R, FormObj, FormName);
}

bool TKvaApp::ExecScriptInNewScript(const QString& xScript, const QString& ScriptName, TComponent* FormObj,
                                    const QString& FormName) {
    if (IsBlank(xScript)) return false;
    try {
        if (!FActiveScripter) throw Exception(QStringLiteral("No active scripter to add the script to"));
        TsxScript* script = FActiveScripter->AddScript(DetectScriptLanguage(xScript));
        script->SetSourceText(xScript);
        script->SetUnitName(ScriptName);
        AddProgressObjects(FormObj, [script](const QString& name, TComponent* c) { script->AddObject(name, c); });
        script->VirtualMachine()->Execute();
        return true;
    } catch (const Exception& E) {
        if (FormName.contains(QStringLiteral("OnTimer"))) StopProjectTimer(this);
        // Labelled by the unit's own language, as the new scripter's runs are.
        ReportScriptException(
            &E, FormObj,
            ScriptReportText(ScriptLanguageCaption(DetectScriptLanguage(xScript)), xScript, FormName));
        return false;
    }
}

bool TKvaApp::ExecProjectProcedure(const QString& xProcedureName, TComponent* FormObj,
                                   const QString& FormName) {
    const QString text = ProjectParamText(QString::fromLatin1(kProjectProcedureModule), xProcedureName);
    return !text.isEmpty() && ExecScriptInNewScripter(text, FormObj, FormName);
}

void TKvaApp::kvWriteLog(const QString& LogStr) {
    WriteQueryTrace(LogStr);
}

namespace {

// A routine of the scripter is bound to an event that may still fire. A
// dispatcher outlives the object it was bound to (it stays until its
// broker goes), so only those whose object lives count.
bool HasBoundRoutines(NXOScripter* scripter) {
    const TsxEventDispatchers& dispatchers = scripter->EventBroker().Dispatchers();
    for (int i = 0; i < dispatchers.Count(); ++i) {
        const TObject* instance = dispatchers.Items(i)->Instance();
        if (instance && IsLiveObject(instance)) return true;
    }
    return false;
}

// Kept tick scripters whose bound objects have all gone, and that nothing
// runs or uses as the active scripter, go now.
void FreeIdleTickScripters(TKvaApp* app) {
    const std::vector<TObjectRef<NXOScripter>> kept = app->KeptTickScripters;
    for (NXOScripter* scripter : kept)
        if (scripter && scripter != app->FActiveScripter && !scripter->Running() && !HasBoundRoutines(scripter))
            TObject::Free(scripter);
    std::erase_if(app->KeptTickScripters, [](const TObjectRef<NXOScripter>& kept) { return !kept; });
}

} // namespace

void RunProjectTimerTick(TKvaApp* app, const QString& scriptText) {
    if (!app) return;
    FreeIdleTickScripters(app);
    if (!app->FTimerProgressBreak) {
        const TObjectRef<NXOScripter> previous = app->FActiveScripter;
        app->ExecScriptInNewScripter(scriptText, nullptr, QStringLiteral("ProjectOnTimer"));
        // The script may have reset the environment (and freed app).
        if (AppObject() != app) return;
        // The tick's scripter serves this one run: afterwards the scripter
        // that was active before is active again, and the tick's scripter
        // goes, so ticks do not pile scripters up until the next reset;
        // unless the script bound routines of its own to events, which
        // need their scripter until those objects go.
        NXOScripter* tick = app->FActiveScripter;
        if (tick && tick != previous && app->ScripterList->IndexOfObject(tick) >= 0 && !tick->Running()) {
            app->SetActiveScripter(previous);
            if (HasBoundRoutines(tick))
                app->KeptTickScripters.push_back(tick);
            else
                TObject::Free(tick);
        }
    }
    app->FTimerProgressIn = false;
}

} // namespace kv
