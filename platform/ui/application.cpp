/*
 * Runs the Qt event loop one step at a time and brings the exceptions that escape into it to a
 * single handler. Application() makes the instance on demand; its constructor installs two
 * process-wide hooks, one for errors from queued calls and one that holds user input during waits,
 * and the registered instance removes them when it is destroyed. Run repeats HandleMessage, which
 * does the synchronized calls and OnIdle before it blocks in Qt. HandleUiException and
 * HandleException find the error by rethrowing the current exception, so both must be called
 * inside a catch block.
 */
#include "platform/ui/application.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/threads.h"
#include "platform/rtl/wait_event.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fmx_classes.h"
#include "platform/ui/form.h"
#include "platform/ui/input_hold.h"
#include "platform/ui/ui_guard.h"
#include "platform/ui/web_view_setup.h"

#include <QApplication>
#include <QEventLoop>
#include <QtDebug>

namespace kv {

namespace {
TApplication* gApplication = nullptr;
} // namespace

// QApplication keeps references to argc and argv as long as it lives, so they are static and not
// locals.
void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "kavrena";
    static char* argv[] = {name, nullptr};
    PrepareWebViews();
    new QApplication(argc, argv);
}

TApplication* Application() {
    if (!gApplication) {
        EnsureQtApplication();
        gApplication = new TApplication(nullptr);
    }
    return gApplication;
}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    EnsureQtApplication();
    RegisterFmxClasses();
    // Hiding the last window must not end the program; closing the main form does.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    // Rethrowing the stored pointer makes it the current exception again, which the bare throw in
    // HandleUiException needs.
    SetQueueExceptionHandler([](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (...) {
            HandleUiException(nullptr);
        }
    });
    // What the user clicks while a routine waits for the network waits too.
    SetWaitInputHold(HoldUserInput);
    if (!gApplication) gApplication = this;
}

TApplication::~TApplication() {
    // Only the registered instance takes the hooks down; destroying a second one leaves error
    // reporting in place.
    if (gApplication == this) {
        gApplication = nullptr;
        SetQueueExceptionHandler(nullptr);
        SetWaitInputHold(nullptr);
    }
}

void TApplication::SetMainForm(TCommonCustomForm* value) {
    FMainForm = value;
}

// Second phase of the CreateForm template. A form whose AfterConstruction throws is freed before
// the error goes on, and it can't become the main form because that is set last.
void TApplication::RegisterCreatedForm(TCommonCustomForm* form) {
    try {
        form->AfterConstruction();
    } catch (...) {
        TObject::Free(form);
        throw;
    }
    if (!FMainForm) FMainForm = form;
}

// The reference is written only once the object has proved to be a form; on a wrong class the
// object is freed and the caller's variable keeps its old value.
void TApplication::CreateForm(TClass formClass, TCommonCustomForm*& reference) {
    TComponent* made = CreateComponent(formClass, this);
    auto* form = ObjectAs<TCommonCustomForm>(made);
    if (!form) {
        TObject::Free(made);
        throw EInvalidCast(QStringLiteral("%1 is not a form class").arg(formClass->ClassName()));
    }
    reference = form;
    if (!FMainForm) FMainForm = form;
}

void TApplication::FormGone(TCommonCustomForm* form) {
    if (FMainForm == form) FMainForm = nullptr;
}

void TApplication::Run() {
    FRunning = true;
    if (FMainForm && FShowMainForm) FMainForm->Show();
    while (!FTerminated) HandleMessage();
    FRunning = false;
}

void TApplication::Terminate() {
    // Set before the wake-up call is posted, so the loop finds the flag when processEvents
    // returns.
    FTerminated = true;
    // Wakes the loop that waits for a message.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

// Synchronized calls are run again after the events, since handling those may have queued more.
// Unlike HandleMessage this neither waits nor fires OnIdle.
void TApplication::ProcessMessages() {
    GuardUi(this, [] { CheckSynchronize(); });
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    GuardUi(this, [] { CheckSynchronize(); });
}

bool TApplication::HandleMessage() {
    GuardUi(this, [] { CheckSynchronize(); });
    GuardUi(this, [this] { OnIdle(this); });
    // A synchronized call or OnIdle may have called Terminate; returning here skips the wait for
    // another event.
    if (FTerminated) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !FTerminated;
}

void TApplication::HandleException(TObject* sender) {
    std::unique_ptr<Exception> owned;
    Exception* e = nullptr;
    try {
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const Exception& ex) {
        // The clone outlives the catch block, so the handler below can use it after the original
        // is gone.
        owned.reset(ex.Clone());
    } catch (const std::exception& ex) {
        owned = std::make_unique<Exception>(QString::fromUtf8(ex.what()));
    } catch (...) {
        owned = std::make_unique<Exception>(QStringLiteral("Unknown exception"));
    }
    e = owned.get();
    // A handler that fails, or an error while one is reported, must not
    // take the event loop down.
    if (FHandling) {
        qWarning("Exception while handling an exception: %s", qUtf8Printable(e->Message()));
        return;
    }
    FHandling = true;
    try {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (const std::exception& nested) {
        qWarning("Exception in the exception handler: %s", nested.what());
    } catch (...) {
        qWarning("Exception in the exception handler");
    }
    FHandling = false;
}

void TApplication::ShowException(Exception* e) {
    QString message = e->Message();
    // Adds a full stop when the last character sorts after '.': "File not found" ends in 'd' and
    // gets one, while "Done!" and "Done." stay as they are.
    if (!message.isEmpty() && message.back() > u'.') message += u'.';
    MessageDlg(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, 0);
}

// Without an application object there is nobody to show the error, so it only goes to the log.
void HandleUiException(TObject* sender) {
    if (gApplication) {
        gApplication->HandleException(sender);
        return;
    }
    try {
        throw;
    } catch (const std::exception& e) {
        qWarning("Unhandled exception: %s", e.what());
    } catch (...) {
        qWarning("Unhandled exception");
    }
}

KV_REFLECT(TApplication) {
    c.Property("MainForm", &TApplication::MainForm, &TApplication::SetMainForm);
    c.Property("Title", &TApplication::Title, &TApplication::SetTitle);
    c.Property("Terminated", &TApplication::Terminated);
    c.Property("ShowMainForm", &TApplication::ShowMainForm, &TApplication::SetShowMainForm);
    c.Method("Initialize", &TApplication::Initialize);
    c.Method("Run", &TApplication::Run);
    c.Method("Terminate", &TApplication::Terminate);
    c.Method("ProcessMessages", &TApplication::ProcessMessages);
    c.Method("HandleMessage", &TApplication::HandleMessage);
    c.Event("OnException", &TApplication::OnException, mvPublic);
    c.Event("OnIdle", &TApplication::OnIdle, mvPublic);
}

} // namespace kv
