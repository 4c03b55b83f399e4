#pragma once
// TApplication: the program's main form, its event loop and the handler of
// the exceptions that escape an event. Every entry from Qt into our code is
// guarded (ui_guard.h) and ends here: OnException when a handler is set,
// else the message is shown; EAbort is silent; the program goes on.
//
// Application() is the one instance (made on first use, on the main thread,
// together with the Qt application when none exists yet).

#include "platform/rtl/component.h"
#include "platform/rtl/object_ref.h"
#include "platform/ui/ui_events.h"

namespace kv {

class TCommonCustomForm;

// Makes the Qt application when there is none (with the program's name).
void EnsureQtApplication();

class TApplication : public TComponent {
    KV_OBJECT(TApplication, TComponent)
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Initialize() {}
    // Makes a form of class T owned by the application (both phases); the
    // first form made this way becomes the main form.
    template <class T> T* CreateForm() {
        T* form = new T(this);
        RegisterCreatedForm(form);
        return form;
    }
    void CreateForm(TClass formClass, TCommonCustomForm*& reference);
    // Shows the main form and runs the event loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles every pending message, then returns.
    void ProcessMessages();
    // Handles one message (waiting for one when none is pending) after the
    // idle work; false once the application is terminated.
    bool HandleMessage();

    TCommonCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCommonCustomForm* value);
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool value) { FShowMainForm = value; }

    // The handler of the exception being handled (call inside a catch).
    void HandleException(TObject* sender);
    // Shows the message of E as the platform does.
    void ShowException(Exception* e);

    TExceptionEvent OnException;
    TNotifyEvent OnIdle;

    // Called by forms.
    void FormGone(TCommonCustomForm* form);

private:
    void RegisterCreatedForm(TCommonCustomForm* form);
    TObjectRef<TCommonCustomForm> FMainForm;
    QString FTitle;
    bool FTerminated = false;
    bool FRunning = false;
    bool FShowMainForm = true;
    bool FHandling = false;
};

TApplication* Application();

} // namespace kv
