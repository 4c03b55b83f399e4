#include "app/project_open_host.h"

#include "app/app_paths.h"
#include "cloud/cloud_statements.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/selected_info.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/rtl/threads.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/label.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "platform/base/user_info.h"
#include "shell/project_model.h"
#include "shell/script_error_report.h"

namespace kv {

namespace {

TKvaApp& App() {
    if (!AppObject()) throw Exception(QStringLiteral("No application object"));
    return *AppObject();
}

} // namespace

TClientProjectHost& ClientProjectHost() {
    // Never freed: a load task on the pool may still call it at exit.
    static auto* host = new TClientProjectHost;
    return *host;
}

TProjectOpening& ClientProjectOpening() {
    static auto* opening = new TProjectOpening(ClientProjectHost());
    return *opening;
}

void InstallProjectOpening() {
    SetProjectHost(&ClientProjectHost());
    TProjectListHost& list = ProjectListHost();
    list.ProjectClicked = [](TFrmProjectList* form, int index) {
        TProjectOpening& opening = ClientProjectOpening();
        opening.ProjectList = form->ProjectList;
        const TProjectInfo& p = form->ProjectList[std::size_t(index)];
        opening.ListProjectsClickItem(
            {index, p.Firm_GUID + QLatin1Char('|') + p.Project_GUID + QLatin1Char('|') + p.Project_Name});
    };
    list.CloseProject = [] { ClientProjectOpening().CloseProject(); };
    list.ProjectIsOpen = [] { return ClientProjectOpening().ProjectIsOpen(); };
}

// ---- screens

TControl* TClientProjectHost::LoadingBox(TFrmProjectList* list) {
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

void TClientProjectHost::ShowLoading() {
    TFrmProjectList* list = FrmProjectList();
    if (!list) return;
    // The curtain keeps clicks off the list while the project opens.
    list->RecCurtain->Fill()->SetColor(AlphaColor(0xB0FFFFFF));
    LoadingBox(list)->SetVisible(true);
    list->RecCurtain->BringToFront();
    list->RecCurtain->SetVisible(true);
}

void TClientProjectHost::HideLoading() {
    if (TFrmProjectList* list = FrmProjectList()) list->RecCurtain->SetVisible(false);
}

void TClientProjectHost::ErrorToast(const QString& AText) {
    // Without the overlay's own time-out the curtain would stay: an opening
    // that ends with a message ends its loading too.
    HideLoading();
    TDialogService::ShowMessage(AText);
}

void TClientProjectHost::ReturnToLogin() {
    if (TFrmProjectList* list = FrmProjectList()) list->ReturnToLogin();
}

void TClientProjectHost::HideProjectList() {
    if (TFrmProjectList* list = FrmProjectList()) list->Hide();
}

void TClientProjectHost::ReleaseProjectForms() {
    // The side menu, the thread form and the detail form are not part of
    // this client yet; nothing of the last project is left to release.
}

void TClientProjectHost::ReportException(const QString& AMessage, const QString& AReportText) {
    const Exception error(AMessage);
    kv::ReportException(&error, FrmProjectList(), AReportText);
}

// ---- the application

void TClientProjectHost::ResetScriptEnvironment() {
    kv::ResetScriptEnvironment();
}

QString TClientProjectHost::SignedInUserName() const {
    return UserInfo().UserName;
}

QString TClientProjectHost::SignedInDisplayName() const {
    return UserInfo().UserDisplayName;
}

QString TClientProjectHost::ProjectsFolder() const {
    return kv::ProjectsPath();
}

void TClientProjectHost::SetProjectParamJson(const QString& AJson) {
    App().Global_ProjectParamJSON = AJson;
}

void TClientProjectHost::ApplyProject(const TOpenedProject& AProject) {
    TProject* model = NewProject();
    model->ProjectGuid = AProject.ProjectGuid;
    model->ProjectName = AProject.ProjectName;
    model->UserGuid = AProject.UserGuid;
    model->UserName = AProject.UserName;
    model->UserProfile = AProject.UserProfile;
    TLocation* location = model->Location();
    location->LocationValue = AProject.LocationValue;
    location->SetRefreshTimePerMS(AProject.RefreshTimePerMS);
    location->SetIsActive(AProject.LocationIsActive);
    TProjectTimer* timer = model->Timer();
    timer->SetInterval(static_cast<std::uint32_t>(AProject.TimerInterval));
    timer->ScriptText = AProject.TimerScriptText;
    timer->SetIsActive(AProject.TimerIsActive);
    for (const TProjectAsset& asset : AProject.Assets)
        model->Assets()->Add(new TAsset(asset.Source, asset.FileName, asset.StorageType));

    TKvaApp& app = App();
    app.FAppUserGUID = AProject.UserGuid;
    app.FAppUserDisplayName = AProject.UserName;
    app.FAppUserProfile = AProject.UserProfile;
    app.FLocationIsActive = location->IsActive();
    app.FRefreshTimePerMS = location->RefreshTimePerMS();
    app.FLocationValue = location->LocationValue;
    app.FTimerProgressBreak = timer->TimerProgressBreak;
    app.ProjectOnTimerScriptText = timer->ScriptText;
    // The application object lets go of the timer when the model frees it.
    app.FProjectTimer = timer->Timer();
    timer->Timer()->FreeNotification(&app);
    app.SetProjectListForm(FrmProjectList());
    app.FAppProjectName = AProject.ProjectName;
    SetCurrentFirmGuid(AProject.FirmGuid);
    SetCurrentProjectGuid(AProject.ProjectGuid);
}

void TClientProjectHost::LoadByProject(const TOpenedProject& AProject) {
    TKvaApp& app = App();
    if (GlobalSelectedInfo()) ClearSelectedRecord(*GlobalSelectedInfo());
    app.Firm_GUID = AProject.FirmGuid;
    app.Project_GUID = AProject.ProjectGuid;
    app.LoadByProject();
}

TsxMyBaseScripter* TClientProjectHost::NewMainScripter(TScriptLanguage ALanguage) {
    TKvaApp& app = App();
    NXOScripter* old = app.FActiveScripter;
    app.SetActiveScripter(nullptr);
    TObject::Free(old);
    if (app.MainScripter && app.MainScripter != old) TObject::Free(app.MainScripter);
    // Owned by the application object: the next reset frees it.
    auto* scripter = new NXOScripter(&app, ALanguage);
    app.MainScripter = scripter;
    app.PrepareScripter(scripter, nullptr, QString());
    return scripter;
}

void TClientProjectHost::ActivateMainScripter(TsxMyBaseScripter* AScripter) {
    // The open-form handlers belong to the business screens, which this
    // client does not have yet; OpenForm calls from scripts find none.
    App().SetActiveScripter(static_cast<NXOScripter*>(AScripter));
}

void TClientProjectHost::StopProject() {
    TKvaApp* app = AppObject();
    if (!app) return;
    if (auto* timer = dynamic_cast<TTimer*>(app->FProjectTimer)) {
        timer->SetEnabled(false);
        timer->SetOnTimer(TNotifyEvent());
    }
    FreeAndNil(app->FLocationManager);
    if (app->FActiveScripter && app->FActiveScripter->Running()) app->FActiveScripter->Halt();
    app->SetOpenFormEvent(TOpenFormEvent());
    app->SetRunOpenFormEvent(TRunFormEvent());
}

// ---- threads

void TClientProjectHost::RunInPool(std::function<void()> ATask) {
    TTask::Run(std::move(ATask));
}

void TClientProjectHost::QueueToMainThread(std::function<void()> AWork) {
    TThread::Queue(nullptr, std::move(AWork));
}

void TClientProjectHost::Sleep(int AMilliseconds) {
    TThread::Sleep(AMilliseconds);
}

// ---- the cloud's view of the open project

QString TClientProjectHost::ProjectParamJson() const {
    return AppObject() ? AppObject()->Global_ProjectParamJSON : QString();
}

void TClientProjectHost::AddProjectUnit(const QString& AText, const QString& AUnitName,
                                        const QString& AKind) {
    kv::AddProjectUnit(AText, AUnitName, AKind);
}

bool TClientProjectHost::HasProjectUnit(const QString& AUnitName) const {
    const TKvaApp* app = AppObject();
    return app && app->FActiveScripter && app->FActiveScripter->FindScriptByUnitName(AUnitName);
}

} // namespace kv
