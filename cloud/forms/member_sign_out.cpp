#include "cloud/forms/member_sign_out.h"

#include "cloud/auth_service.h"
#include "cloud/forms/login_form.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/offline_cache.h"
#include "cloud/project_environment.h"
#include "cloud/project_screens.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/base/localization.h"
#include "platform/base/user_info.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"

#include <QTimer>
#include <algorithm>
#include <vector>

namespace kv {

namespace {

// The forms of a member that has signed out, hidden and waiting to be
// freed; a form freed meanwhile (with its owner) leaves the list.
class TRetiredForms : public TComponent {
public:
    TRetiredForms() : TComponent(nullptr) {}
    void Add(TCommonCustomForm* AForm) {
        // Its successor (the new login form) may take its name meanwhile.
        AForm->SetName(QString());
        FForms.push_back(AForm);
        AForm->FreeNotification(this);
    }
    // Releases what is left, and then this list.
    void ReleaseAll() {
        for (TCommonCustomForm* form : FForms) {
            form->RemoveFreeNotification(this);
            form->Release();
        }
        FForms.clear();
        TObject::Free(this);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) FForms.erase(std::remove(FForms.begin(), FForms.end(), AComponent), FForms.end());
    }

private:
    std::vector<TCommonCustomForm*> FForms;
};

// Runs the work now, or once the project's script has returned.
void WhenNoScriptRuns(const std::function<void()>& AWork) {
    if (!ProjectScriptRuns()) {
        AWork();
        return;
    }
    QTimer::singleShot(20, [AWork] { WhenNoScriptRuns(AWork); });
}

// A form that belongs to nobody but the program: the project list, the
// login, a project's script forms, pages. Others go with their owner (the
// application object's screens with the application object, the console
// with the console object).
bool IsTopLevel(const TCommonCustomForm* AForm) {
    const TComponent* owner = AForm->Owner();
    return !owner || owner == Application() || owner == ProjectListHost().MainForm;
}

} // namespace

void RetireForm(TCommonCustomForm* AForm) {
    AForm->Hide();
    AForm->SetName(QString());
    AForm->Release();
}

QString SessionEndedMessage() {
    return LocalizeText(QStringLiteral("Your session has ended. Please sign in again.|Oturumunuz sona erdi. "
                                       "Lütfen yeniden giriş yapın."));
}

void SignOutToLogin(const QString& AMessage) {
    TProjectListHost& host = ProjectListHost();
    // The project stops first: its timer, its location updates, its script.
    if (host.CloseProject) host.CloseProject();
    // A main script waiting in a screen it opened is not the active
    // scripter meanwhile; it ends too once the screen's run is over.
    HaltProjectScripts();
    if (TProjectScreens* screens = ProjectScreens()) screens->ReleaseProjectForms();

    // Every form but the main form goes out of sight; hidden, a modal screen
    // ends its run (without a closing question).
    auto* retired = new TRetiredForms;
    std::vector<TCommonCustomForm*> forms;
    for (int i = 0; i < Screen()->FormCount(); ++i) forms.push_back(Screen()->Forms(i));
    for (TCommonCustomForm* form : forms) {
        if (form == host.MainForm || form == Application()->MainForm()) continue;
        form->Hide();
        if (IsTopLevel(form)) retired->Add(form);
    }
    if (TFrmProjectList* list = FrmProjectList()) list->ClearProjectList();
    FrmProjectList() = nullptr;
    FrmBaseLogin() = nullptr;
    WhenNoScriptRuns([retired] {
        retired->ReleaseAll();
        ResetScriptEnvironment();
    });

    if (TCacheLib::IsOpen()) TCacheLib::ClearSession();
    AuthService().SetToken(QString());
    ResetUserInfo();

    TFrmBaseLogin* login = TCommonCustomForm::Create<TFrmBaseLogin>(Application());
    FrmBaseLogin() = login;
    login->OnLoginSuccess = host.LoginSuccess;
    login->FrmMain = host.MainForm;
    login->Show();
    if (host.MainForm) host.MainForm->Hide();
    if (!AMessage.isEmpty()) ShowMessage(AMessage);
}

} // namespace kv
