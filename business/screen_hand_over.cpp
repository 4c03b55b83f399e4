/*
 * Runs a project's hook scripts for a screen and tells whether the screen may go on: the hook form
 * looks up the script text and hands it to the script form, which raises the shared flag, runs the
 * script and reads the flag back.
 */
#include "business/screen_hand_over.h"

#include "cloud/project_params.h"
#include "environment/application_object.h"
#include "languages/product_scripter.h"
#include "platform/base/localization.h"

namespace kv {

bool RunScreenScript(TComponent* AForm, const QString& AScript, const QString& AScripterName) {
    TKvaApp* app = AppObject();
    // Without an application object no script can run, so nothing objects and the action goes on.
    if (!app) return true;
    app->FResumeLocalEvent = true;
    if (!AScript.isEmpty()) {
        NXOScripter* active = app->FActiveScripter;
        app->ExecScriptInNewScripter(AScript, AForm, AScripterName);
        // The script may have freed the scripter that was active before it.
        if (IsLiveObject(active)) app->SetActiveScripter(active);
    }
    return app->FResumeLocalEvent;
}

bool RunScreenHook(TComponent* AForm, const QString& AModule, const QString& AEvent, const QString& AScripterName) {
    // The parameters are the application object's: read where it lives.
    return RunScreenScript(AForm, GetProjectParam(AModule, AEvent).Value_Text, AScripterName);
}

QString PostStoppedText(const QString& AModule) {
    return LocalizeText(QStringLiteral("Not saved: the project's script %1 stopped it.|"
                                       "Kaydedilmedi: projenin %1 betiği durdurdu."))
        .arg(AModule);
}

} // namespace kv
