#pragma once
// The list screens as a project's script opens them: signed in to the
// stand-in's shop project, its parameters loaded, the client's script
// classes and screens installed, the project list hosting the open-form
// calls. A test's step runs on the shown screen from inside its modal loop,
// as a user's clicks would, and the screen then closes.

#include "app/app_main_form.h"
#include "app/script_classes.h"
#include "business/entity_list_screens.h"
#include "business/list_screen_routes.h"
#include "cloud/catalogue.h"
#include "cloud/catalogue_cache.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/forms/template_screen.h"
#include "cloud/project_environment.h"
#include "cloud/project_params.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/base/localization.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/list_view.h"
#include "platform/ui/screen.h"
#include "shell/picture_files.h"
#include "tests/business/list_item_press.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/support/spin_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <functional>

namespace kv::test {

inline const char* const kShopMail = "shop@kavrena.test";
inline const char* const kShopPassword = "shop1234";
inline const char* const kShopFirm = "F5000000-0000-4000-8000-000000000001";
inline const char* const kShopProject = "C5000000-0000-4000-8000-000000000011";

// The shop's product pictures as the client keeps them once downloaded
// (the list's size and the full one), each a plain colour.
inline void PlaceShopPictures(const QString& AFolder) {
    QDir().mkpath(AFolder);
    const struct {
        const char* File;
        Qt::GlobalColor Colour;
    } pictures[] = {{"bolt_200.JPG", Qt::red}, {"nut.JPG", Qt::blue}, {"bolt.jpg", Qt::green}};
    for (const auto& p : pictures) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(p.Colour);
        image.save(QDir(AFolder).filePath(QLatin1String(p.File)), "JPG");
    }
}

// A script opening the products list as the basket of a customer's threads.
inline QString BasketScript(const char* ACustomerGuid) {
    return QStringLiteral("begin\r\n"
                          "  Kavrena.OpenFormParams.OpenFormTemplate := ftProducts;\r\n"
                          "  Kavrena.OpenFormParams.OpenDisplayType := fdtBasket;\r\n"
                          "  Kavrena.OpenFormParams.OpenListObject := loAlListView;\r\n"
                          "  Kavrena.OpenFormParams.CustomBackFormValuesOverWrite := True;\r\n"
                          "  Kavrena.OpenFormParams.CustomBackFormSelectedFilter := 'Customer_GUID = ''%1''';\r\n"
                          "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                          "end.")
        .arg(QLatin1String(ACustomerGuid));
}

// The main texts of the standard list's items, in order.
inline QStringList MainTexts(T_FrmBaseTemplateForm* f) {
    QStringList out;
    for (int i = 0; i < f->FormListView->Items()->Count(); ++i)
        out << f->FormListView->Items()->Item(i)->Data(QStringLiteral("MAIN_TEXT")).AsString();
    return out;
}

class ListScreenTest : public CloudWorldTest {
protected:
    QString Fixture() const override { return QStringLiteral("business"); }
    void SetUp() override {
        CloudWorldTest::SetUp();
        // The record screens a test installs leave with it.
        FSavedRoutes = ListScreenRoutes();
        SetPlatformLanguageOverride(QStringLiteral("en"));
        FPrevious = SetRzMesPresenter([this](const QString& text) { Boxes.append(text); });
        AddClientScriptClasses();
        InstallAppMainFormFactory();
        SetProjectsPath(FDir.filePath(QStringLiteral("Projects/")));
        ResetScriptEnvironment();
        FSavedHost = ProjectListHost();
        ProjectListHost().IsServiceReachable = [] { return false; };
        ProjectListHost().LoadCatalogue = [](const QString&, bool) { return TMemberCatalogue(); };
        ProjectListHost().LaunchProjectGuid = [] { return QString(); };
        ASSERT_TRUE(AuthService().DoLogin(QString::fromLatin1(kShopMail), QString::fromLatin1(kShopPassword)));
        SetCurrentFirmGuid(QString::fromLatin1(kShopFirm));
        SetCurrentProjectGuid(QString::fromLatin1(kShopProject));
        TKvaApp* app = AppObject();
        app->Firm_GUID = QString::fromLatin1(kShopFirm);
        app->Project_GUID = QString::fromLatin1(kShopProject);
        app->FAppProjectName = QStringLiteral("Shop Project");
        app->Global_ProjectParamJSON = GetProjectParamsJson();
        // The project's files folder, as opening the project sets it; a
        // picture missing there fails at once.
        app->FAppFilesPath = FDir.filePath(QStringLiteral("Files/"));
        PlaceShopPictures(app->FAppFilesPath);
        FSavedPolicy = PictureDownloadPolicy();
        PictureDownloadPolicy().Attempts = 1;
        PictureDownloadPolicy().PauseMs = 0;
        SetScriptExceptionReporter([this](const Exception* E, TObject*, const QString& text) {
            ScriptErrors << (E ? E->Message() : text);
        });
        // As the client's start-up reads project procedures.
        SetProjectParamTextReader(
            [](const QString& module, const QString& name) { return GetProjectParam(module, name).Value_Text; });

        List = TCommonCustomForm::Create<TFrmProjectList>(Application());
        FrmProjectList() = List;
        List->Show();
        // The client's own screens, as its start-up installs them.
        FSavedFactory = SetTemplateScreenFactory(nullptr);
        InstallEntityListScreens();
        Scripter = NewProjectMainScripter(slPascal);
        if (Scripter->ScriptCount() == 0) Scripter->AddScript();
        app->SetActiveScripter(Scripter);
        List->InstallOpenFormHandlers();
    }
    void TearDown() override {
        SetTemplateScreenFactory(FSavedFactory);
        TObject::Free(List);
        FrmProjectList() = nullptr;
        ProjectListHost() = FSavedHost;
        FreeScriptEnvironment();
        SetProjectParamTextReader(nullptr);
        SetScriptExceptionReporter(nullptr);
        SetProjectsPath(QString());
        SetPlatformLanguageOverride(QString());
        AuthService().SetToken(QString());
        SetRzMesPresenter(FPrevious);
        PictureDownloadPolicy() = FSavedPolicy;
        ListScreenRoutes() = FSavedRoutes;
        CloudWorldTest::TearDown();
    }

    // Runs a script in the project's main scripter; each list screen it
    // shows runs the next step (if any) and closes.
    void Run(const QString& source, std::vector<std::function<void(T_FrmBaseTemplateForm*)>> steps = {}) {
        std::size_t next = 0;
        // One-shot ticks, each armed before the step runs: a step that
        // opens a nested screen is polled from inside its own tick (a
        // repeating timer does not fire again while its slot runs).
        QObject guard;
        std::function<void()> tick = [&] {
            QTimer::singleShot(5, &guard, tick);
            auto* screen = dynamic_cast<T_FrmBaseTemplateForm*>(Screen()->ActiveForm());
            // A new screen may take a freed one's address: the tag tells.
            if (!screen || screen->Tag() == kHandled || !screen->Visible()) return;
            screen->SetTag(kHandled);
            Shown.push_back(screen->ClassName());
            if (next < steps.size()) steps[next++](screen);
            screen->Close();
        };
        QTimer::singleShot(5, &guard, tick);
        Scripter->Scripts(0)->SetSourceText(source);
        Scripter->Execute(TScriptValue());
    }
    // The statements of the list procedure's calls, in order.
    QStringList Statements(const char* procedure) const {
        QStringList out;
        for (const auto& c : World->Calls())
            if (c.value("proc", "") == procedure) out << QString::fromStdString(c.value("statement", ""));
        return out;
    }
    // Presses the standard list's item at a point of the item, as a user's
    // mouse does.
    static void PressItem(T_FrmBaseTemplateForm* f, int index, float x, float y) {
        PressListItem(f, index, x, y);
    }
    // Presses an item beside its objects and lets the selection run: its
    // pool task and what it handed to this thread (route, hide), which a
    // loaded machine takes longer to reach than any fixed pause.
    static void TapItem(T_FrmBaseTemplateForm* f, int index) {
        PressItem(f, index, 300, 80);
        EXPECT_TRUE(SpinUntilIdle());
    }
    static constexpr std::intptr_t kHandled = 0x5eed;
    QString Caught() const { return AppObject()->FGlobalVariableString; }

    TFrmProjectList* List = nullptr;
    NXOScripter* Scripter = nullptr;
    QStringList Boxes;
    // The errors of scripts the screens ran.
    QStringList ScriptErrors;
    QStringList Shown;
    TAnsweringDialogs Dialogs;

private:
    QTemporaryDir FDir;
    TProjectListHost FSavedHost;
    TTemplateScreenFactory FSavedFactory;
    TListScreenRoutes FSavedRoutes;
    TMessagePresenter FPrevious;
    TDownloadPolicy FSavedPolicy;
};

} // namespace kv::test
