#include "app/project_open_host.h"

#include "business/list_screen_routes.h"
#include "business/thread_form.h"
#include "cloud/forms/member_sign_out.h"
#include "cloud/forms/menu_right_frame.h"
#include "cloud/forms/project_list_form.h"
#include "platform/ui/brush.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "shell/loading_screen.h"
#include "shell/toasts.h"

namespace kv {

namespace {

// The curtain only keeps the click that opened a project from reaching
// the list: it hides itself half a second after it shows (the loading
// screen covers the list from then on).
class TCurtainTimer : public TTimer {
public:
    explicit TCurtainTimer(TFrmProjectList* list) : TTimer(list), FList(list) {
        SetName(QStringLiteral("CurtainTimer"));
        SetEnabled(false);
        SetInterval(500);
        SetOnTimer(TNotifyEvent::Bind<&TCurtainTimer::HideCurtain>(this));
    }
    void HideCurtain(TObject*) {
        SetEnabled(false);
        FList->RecCurtain->SetVisible(false);
    }

private:
    TFrmProjectList* FList;
};

void StartCurtainTimer(TFrmProjectList* list) {
    auto* timer = dynamic_cast<TTimer*>(list->FindComponent(QStringLiteral("CurtainTimer")));
    if (!timer) timer = new TCurtainTimer(list);
    timer->SetEnabled(false);
    timer->SetEnabled(true);
}

} // namespace

TProjectOpening& ClientProjectOpening() {
    // Never freed: a load task on the pool may still call it at exit.
    static auto* opening = new TProjectOpening;
    return *opening;
}

void InstallProjectOpening() {
    static TClientProjectScreens screens;
    SetProjectScreens(&screens);
    TProjectListHost& list = ProjectListHost();
    list.ProjectClicked = [](TFrmProjectList* form, int index) {
        ClientProjectOpening().ListProjectsClickItem(form->ProjectList[std::size_t(index)]);
    };
    list.CloseProject = [] { ClientProjectOpening().CloseProject(); };
    list.ProjectIsOpen = [] { return ClientProjectOpening().ProjectIsOpen(); };
}

// ---- screens

TFrmLoadingScreen* TClientProjectScreens::LoadingScreen(TFrmProjectList* list) {
    if (auto* screen = dynamic_cast<TFrmLoadingScreen*>(list->FindComponent(QStringLiteral("FrmLoadingScreen"))))
        return screen;
    auto* screen = TFrame::Create<TFrmLoadingScreen>(list);
    screen->SetParent(list);
    screen->SetAlign(TAlignLayout::Contents);
    screen->SetVisible(false);
    return screen;
}

void TClientProjectScreens::ShowLoading() {
    TFrmProjectList* list = FrmProjectList();
    if (!list) return;
    // The curtain keeps clicks off the list while the opening starts.
    list->RecCurtain->Fill()->SetColor(TAlphaColors::Null);
    list->RecCurtain->BringToFront();
    list->RecCurtain->SetVisible(true);
    StartCurtainTimer(list);
    TFrmLoadingScreen* screen = LoadingScreen(list);
    screen->SetVisible(true);
    screen->BringToFront();
    screen->StartLoadingAnimation();
}

void TClientProjectScreens::HideLoading() {
    TFrmProjectList* list = FrmProjectList();
    if (!list) return;
    if (auto* screen = dynamic_cast<TFrmLoadingScreen*>(list->FindComponent(QStringLiteral("FrmLoadingScreen"))))
        screen->StopLoadingAnimation();
    list->RecCurtain->SetVisible(false);
}

void TClientProjectScreens::ErrorToast(const QString& AText) {
    // Where the opening ends with a message it hides the curtain itself;
    // "Not cached" leaves the curtain to its own time-out.
    ShowErrorToast(AText);
}

void TClientProjectScreens::ReturnToLogin() {
    SignOutToLogin(SessionEndedMessage());
}

void TClientProjectScreens::HideProjectList() {
    if (TFrmProjectList* list = FrmProjectList()) list->Hide();
}

void TClientProjectScreens::ReleaseProjectForms() {
    FreeMenuRight();
    if (ListScreenRoutes().ForgetTemplateDetail) ListScreenRoutes().ForgetTemplateDetail();
    FreeThreadForm();
}

void TClientProjectScreens::InstallOpenFormHandlers() {
    if (TFrmProjectList* list = FrmProjectList()) list->InstallOpenFormHandlers();
}

TComponent* TClientProjectScreens::ProjectListForm() {
    return FrmProjectList();
}

} // namespace kv
