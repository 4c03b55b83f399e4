#pragma once
// What a screen's post task hands to the user-interface thread: a record
// screen posts from a pool task, and every script and every change of
// controls runs on the user-interface thread while the task waits. A
// hook's answer (the application object's ResumeLocalEvent, which the
// hook may clear to cancel the screen's action) is read inside the same
// hand-over: any other hook may set the one flag between two of ours.

#include "platform/rtl/component.h"
#include "platform/rtl/threads.h"

#include <QString>

namespace kv {

// Runs AStep on the user-interface thread and waits for it; nothing when
// AForm has gone meanwhile.
template <class F> void OnScreenThread(TComponent* AForm, F AStep) {
    TThread::Synchronize(nullptr, [AForm, &AStep] {
        if (IsLiveObject(AForm)) AStep();
    });
}

// On the user-interface thread: sets ResumeLocalEvent, runs the script (a
// blank one runs nothing) in a new scripter that knows AForm under
// AScripterName, and answers the flag as the script left it. The active
// scripter stays the one that was active: a hook's scripter would
// otherwise take the project's routines out of reach.
bool RunScreenScript(TComponent* AForm, const QString& AScript, const QString& AScripterName);
// The same for the project hook of the module and event (its Value_Text).
bool RunScreenHook(TComponent* AForm, const QString& AModule, const QString& AEvent, const QString& AScripterName);
// What a post that a project hook of the module stopped tells the user.
QString PostStoppedText(const QString& AModule);

} // namespace kv
