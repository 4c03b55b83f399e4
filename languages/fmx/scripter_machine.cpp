/*
 * Shows a script's messages and input queries, and keeps a paused script waiting while the
 * application's messages are handled. During the wait CaptureException stands in as the
 * application's exception handler; the copy it stores ends the loop in DoPausedWait, which then
 * raises it to the script.
 */
#include "languages/fmx/scripter_machine.h"

#include "engine/script_dialogs.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QThread>

namespace kv {

TScripterMachine::TScripterMachine(TsxVirtualMachines* ACollection) : TsxVirtualMachine(ACollection) {}

TScripterMachine::~TScripterMachine() = default;

TsxVirtualMachine* TScripterMachine::Create(TsxVirtualMachines* ACollection) {
    return new TScripterMachine(ACollection);
}

// A script-dialog service that the host installed answers first; the
// framework's modal dialogs otherwise.
void TScripterMachine::DoShowMessage(const QString& AText) {
    if (ScriptDialogs())
        TsxVirtualMachine::DoShowMessage(AText);
    else
        ShowMessage(AText);
}

bool TScripterMachine::DoInputQuery(const QString& ACaption, const QString& APrompt, QString& AValue) {
    if (ScriptDialogs()) return TsxVirtualMachine::DoInputQuery(ACaption, APrompt, AValue);
    return InputQuery(ACaption, APrompt, AValue);
}

void TScripterMachine::CaptureException(TObject*, Exception* E) {
    // The application frees E after the handler; the wait raises a copy.
    FExceptionRaised.reset(E->Clone());
}

void TScripterMachine::DoPausedWait() {
    TApplication* app = Application();
    // A nested wait takes the count to 2 and leaves the handler alone; saving it again would store
    // CaptureException as the old handler and lose the real one.
    if (++FHooking == 1) {
        FOldOnException = app->OnException;
        app->OnException = TExceptionEvent::Bind<&TScripterMachine::CaptureException>(this);
    }
    struct THookingGuard {
        TScripterMachine& Machine;
        TApplication* App;
        // Also runs when a hook or the raise below throws, so the count and the handler are
        // restored on that way out too.
        ~THookingGuard() {
            if (--Machine.FHooking == 0) {
                App->OnException = Machine.FOldOnException;
                Machine.FOldOnException.Clear();
            }
        }
    } guard{*this, app};

    DoSingleDebugHook();
    // Messages are handled only on the application's own thread; on another thread the loop just
    // repeats the hook and the tests.
    const bool mainThread = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
    do {
        if (!DoDebugHook() && mainThread) {
            // A program that is closing does not wait for a paused script.
            if (!app->HandleMessage()) Halt();
        }
    } while (Paused() && NextInstruction() && NextInstruction() != StopInstruction() && !FExceptionRaised);
    if (FExceptionRaised) {
        // Moved out before raising, so the member is empty again; a leftover exception would end
        // the next wait after one pass.
        const std::unique_ptr<Exception> raised = std::move(FExceptionRaised);
        raised->Raise();
    }
}

} // namespace kv
