#include "app/project_open_host.h"

#include "cloud/forms/form_building.h"
#include "cloud/forms/project_list_form.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/label.h"
#include "platform/ui/shapes.h"

namespace kv {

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

TControl* TClientProjectScreens::LoadingBox(TFrmProjectList* list) {
    // Stands in for the loading overlay: the user sees that the click took.
    if (auto* box = static_cast<TControl*>(list->FindComponent(QStringLiteral("RecLoading")))) return box;
    auto* box = AddControl<TRectangle>(list, list->RecCurtain, QStringLiteral("RecLoading"),
                                       TAlignLayout::Center, 56);
    box->SetWidth(220);
    box->SetXRadius(10);
    box->SetYRadius(10);
    box->Fill()->SetColor(TAlphaColors::White);
    box->Stroke()->SetColor(AlphaColor(0xFFDDDDDD));
    auto* label = AddControl<TLabel>(list, box, QStringLiteral("LblLoading"), TAlignLayout::Client);
    label->SetTextAlign(TTextAlign::Center);
    SetTextLook(label, 16, AlphaColor(0xFF333333), true);
    label->SetText(QStringLiteral("LOADING..."));
    return box;
}

void TClientProjectScreens::ShowLoading() {
    TFrmProjectList* list = FrmProjectList();
    if (!list) return;
    // The curtain keeps clicks off the list while the project opens.
    list->RecCurtain->Fill()->SetColor(AlphaColor(0xB0FFFFFF));
    LoadingBox(list)->SetVisible(true);
    list->RecCurtain->BringToFront();
    list->RecCurtain->SetVisible(true);
}

void TClientProjectScreens::HideLoading() {
    if (TFrmProjectList* list = FrmProjectList()) list->RecCurtain->SetVisible(false);
}

void TClientProjectScreens::ErrorToast(const QString& AText) {
    // Without the overlay's own time-out the curtain would stay: an opening
    // that ends with a message ends its loading too.
    HideLoading();
    TDialogService::ShowMessage(AText);
}

void TClientProjectScreens::ReturnToLogin() {
    if (TFrmProjectList* list = FrmProjectList()) list->ReturnToLogin();
}

void TClientProjectScreens::HideProjectList() {
    if (TFrmProjectList* list = FrmProjectList()) list->Hide();
}

void TClientProjectScreens::ReleaseProjectForms() {
    // The side menu, the thread form and the detail form are not part of
    // this client yet; nothing of the last project is left to release.
}

TComponent* TClientProjectScreens::ProjectListForm() {
    return FrmProjectList();
}

} // namespace kv
