// The open-form host: the project list's handlers behind the application
// object's open-form calls. A request makes a new screen of its kind
// (never reusing one), gives it the parameters, its caption, breadcrumb and
// back form, lets it set itself up and load, and shows it modally; the
// screen is freed when it closes. Nothing is caught here: a failure goes
// back to the script that asked.

#include "cloud/forms/project_list_form.h"

#include "cloud/forms/template_screen.h"
#include "environment/application_object.h"
#include "platform/base/localization.h"
#include "platform/base/template_forms.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_published.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace kv {

namespace {

// The caption of each kind's screen; kinds without a screen have none.
QString OpenFormCaption(TFormTemplate ATemplate) {
    switch (ATemplate) {
    case ftItems: return QStringLiteral("Items|Öğeler");
    case ftProducts: return QStringLiteral("Products|Ürünler");
    case ftCustomers: return QStringLiteral("Customers|Müşteriler");
    case ftTasks: return QStringLiteral("Tasks|Görevler");
    case ftEmployees: return QStringLiteral("Employees|Çalışanlar");
    case ftTypes: return QStringLiteral("Types|Tipler");
    case ftMembers: return QStringLiteral("Members|Üyeler");
    case ftGroups: return QStringLiteral("Groups|Gruplar");
    case ftMasters: return QStringLiteral("Masters|Belgeler");
    case ftActivities: return QStringLiteral("Activities|Aktiviteler");
    case ftBaseCustoms: return QStringLiteral("Base Custom|Özel");
    case ftThreadsView: return QStringLiteral("Threads|Kayıtlar");
    case ftPollquizs: return QStringLiteral("Pollquiz|AnketSoru");
    default: return QString();
    }
}

[[noreturn]] void NoOpenFormScreen(TFormTemplate ATemplate) {
    throw Exception(QStringLiteral("The screen %1 is not in this client")
                        .arg(GetEnumName(KvTypeInfo(static_cast<const TFormTemplate*>(nullptr)), ATemplate)));
}

} // namespace

void TFrmProjectList::OpenFormHandler(TFormTemplate OpenFormTemplate, TFormDisplayType OpenDisplayType,
                                      TFormRecordOption RecordOption, TFormFilterOption FilterOption) {
    TOpenFormParams params;
    params.OpenFormTemplate = OpenFormTemplate;
    params.OpenDisplayType = OpenDisplayType;
    params.OpenListObject = loDefault;
    params.RecordOption = RecordOption;
    params.FilterOption = FilterOption;
    ShowTemplateScreen(&params);
}

void TFrmProjectList::RunFormHandler(TOpenFormParams* OpenFormParams) {
    if (!OpenFormParams) throw Exception(QStringLiteral("RunOpenForm needs open-form parameters"));
    ShowTemplateScreen(OpenFormParams);
}

void TFrmProjectList::InstallOpenFormHandlers() {
    TKvaApp* app = AppObject();
    if (!app) return;
    app->SetOpenFormEvent(TOpenFormEvent::Bind<&TFrmProjectList::OpenFormHandler>(this));
    app->SetRunOpenFormEvent(TRunFormEvent::Bind<&TFrmProjectList::RunFormHandler>(this));
}

void TFrmProjectList::RemoveOpenFormHandlers() {
    TKvaApp* app = AppObject();
    if (!app || !IsLiveObject(app)) return;
    if (app->OpenFormEvent().Data() == this) app->SetOpenFormEvent(TOpenFormEvent());
    if (app->RunOpenFormEvent().Data() == this) app->SetRunOpenFormEvent(TRunFormEvent());
}

TTemplateScreen** TFrmProjectList::ScreenReference(TFormTemplate ATemplate) {
    switch (ATemplate) {
    case ftItems: return &FrmItem;
    case ftProducts: return &FrmProduct;
    case ftCustomers: return &FrmCustomer;
    case ftTasks: return &FrmTask;
    case ftEmployees: return &FrmEmployee;
    case ftTypes: return &FrmType;
    case ftMembers: return &FrmMember;
    case ftGroups: return &FrmGroup;
    case ftMasters: return &FrmMaster;
    case ftActivities: return &FrmActivity;
    case ftBaseCustoms: return &FrmBaseCustom;
    case ftThreadsView: return &FrmThreadsView;
    case ftPollquizs: return &FrmPollquiz;
    default: return nullptr;
    }
}

void TFrmProjectList::ForgetScreen(TTemplateScreen* AScreen) {
    for (int kind = ftNone; kind <= ftPollquizs; ++kind)
        if (TTemplateScreen** reference = ScreenReference(TFormTemplate(kind));
            reference && *reference == AScreen)
            *reference = nullptr;
    if (FrmLastProjectBaseTemplateForm == AScreen) FrmLastProjectBaseTemplateForm = nullptr;
}

void TFrmProjectList::ShowTemplateScreen(TOpenFormParams* AParams) {
    TKvaApp* app = AppObject();
    const TFormTemplate kind = AParams->OpenFormTemplate;
    TComponent* owner = AParams->OwnerForm ? AParams->OwnerForm : (app ? app->FFormMain : nullptr);
    if (kind == ftThreads) {
        if (!ThreadFormShower()) NoOpenFormScreen(kind);
        ThreadFormShower()(nullptr);
        return;
    }
    // Kinds without a list screen open nothing.
    if (kind == ftNone || kind == ftThreadDetails) return;

    for (int k = ftNone; k <= ftPollquizs; ++k)
        if (TTemplateScreen** reference = ScreenReference(TFormTemplate(k))) *reference = nullptr;
    TTemplateScreen* screen = TemplateScreenFactory() ? TemplateScreenFactory()(kind, owner) : nullptr;
    if (!screen) NoOpenFormScreen(kind);
    // The screen is released when it closes or fails; the list or the
    // screen itself may be gone by then (its own loop runs any event).
    std::weak_ptr<bool> alive = FAlive;
    const auto release = [this, alive, screen] {
        if (auto a = alive.lock(); a && *a) ForgetScreen(screen);
        if (IsLiveObject(screen)) TObject::Free(screen);
    };
    try {
        *ScreenReference(kind) = screen;
        if (kind == ftBaseCustoms) {
            // The custom list's columns come from the parameters.
            screen->CustomOpenParams = AParams;
            screen->SetupTemplate(ftBaseCustoms);
        }
        screen->CustomOpenParams = AParams;

        const QString projectName = app ? app->FAppProjectName : QString();
        screen->SetCaption(projectName + QLatin1Char('/') + LocalizeText(OpenFormCaption(kind)));
        if (screen->LblProjectName) screen->LblProjectName->SetText(projectName);
        if (auto* parent = dynamic_cast<TFmxObject*>(owner)) screen->SetParent(parent);

        // From the list the way back is the main form; else the form the
        // request came from, or the list when there is none.
        TCommonCustomForm* active = Screen()->ActiveForm();
        if (active && active->ClassName() == QLatin1String("TFrmProjectList"))
            screen->BackForm = app ? dynamic_cast<TCommonCustomForm*>(app->FFormMain.Get()) : nullptr;
        else
            screen->BackForm = active;
        if (!screen->BackForm) screen->BackForm = this;

        screen->CallRecordOption = AParams->RecordOption;
        screen->CallFilterOption = AParams->FilterOption;
        screen->CallListObject = AParams->OpenListObject;
        screen->SetFormOptions();

        // Opened from another list screen: one level deeper in the breadcrumb,
        // filtered by the record chosen there.
        if (auto* back = dynamic_cast<TTemplateScreen*>(screen->BackForm); back && IsTemplateForm(back)) {
            if (screen->LblBrowse) {
                const QString trail = back->LblBrowse ? back->LblBrowse->Text() : QString();
                const QString name = back->FormNameFieldValue;
                screen->LblBrowse->SetText(trail.isEmpty() ? QStringLiteral("__") + name
                                                           : trail + QLatin1Char('\\') + name);
            }
            screen->BackFormGUIDFiledValue = back->FormGUIDFieldValue;
            screen->BackFormSelectedFilter = back->FormSelectedFilter;
        }
        if (AParams->CustomBackFormValuesOverWrite) {
            screen->BackFormGUIDFiledValue = AParams->CustomBackFormGUIDFiledValue;
            screen->BackFormSelectedFilter = AParams->CustomBackFormSelectedFilter;
        }

        EdtSearch->SetText(QString());
        FrmLastProjectBaseTemplateForm = screen;
        screen->LoadFormOnStyle(AParams->OpenDisplayType);

        ++FOpenScreens;
        try {
            screen->ShowModal();
        } catch (...) {
            if (auto a = alive.lock(); a && *a) --FOpenScreens;
            throw;
        }
        if (auto a = alive.lock(); a && *a) --FOpenScreens;
    } catch (...) {
        release();
        throw;
    }
    release();
}

} // namespace kv
