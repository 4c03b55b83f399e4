#pragma once
// The client started as a user starts it, offscreen, against a world of the
// cloud stand-in: its folders in a temporary application folder, its
// settings pointed at the world, its dialogs answered and recorded.

#include "app/app_paths.h"
#include "app/main_form.h"
#include "app/startup.h"
#include "cloud/auth_service.h"
#include "cloud/catalogue_cache.h"
#include "cloud/forms/login_form.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/offline_cache.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/edit.h"
#include "platform/net/background_download.h"
#include "platform/rtl/threads.h"
#include "platform/base/user_info.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/support/spin_until.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

namespace kv::test {

// A token the cache accepts, expiring at AExp.
inline QString TokenExpiringAt(std::int64_t AExp) {
    const auto part = [](const QByteArray& json) {
        return QString::fromLatin1(
            json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"HS256","typ":"JWT"})") + QLatin1Char('.') +
           part(QByteArray(R"({"User":"demo@kavrena.test","exp":)") + QByteArray::number(AExp) + "}") +
           QStringLiteral(".c2ln");
}

class RoadTest : public CloudWorldTest {
protected:
    void SetUp() override {
        CloudWorldTest::SetUp();
        // Pictures and themes come from the world too.
        Adjust([this](TCloudSettings& s) {
            s.MediaBaseUrl = World->Url(QString());
            s.ProductSiteUrl = World->Url(QString());
        });
        // The client opens its own cache in its application folder.
        TCacheLib::Close();
        qputenv("KV_APP_PATH", FAppDir.path().toUtf8());
        qputenv("KV_CACHE_KEY_FILE", FAppDir.filePath(QStringLiteral("cms.key")).toUtf8());
        FSavedHooks = StartupHooks();
        FSavedHost = ProjectListHost();
        StartupHooks().LookupClientAddress = [] {};
        ResetUserInfo();
        AuthService().SetToken(QString());
    }
    void TearDown() override {
        StopClient();
        TCacheLib::SetClock(nullptr);
        StartupHooks() = FSavedHooks;
        ProjectListHost() = FSavedHost;
        qunsetenv("KV_APP_PATH");
        qunsetenv("KV_CACHE_KEY_FILE");
        AuthService().SetToken(QString());
        CloudWorldTest::TearDown();
    }
    QString AppDir() const { return FAppDir.path() + QLatin1Char('/'); }
    QString CacheFile() const { return AppDir() + QStringLiteral("Assets/cms.db"); }
    // Opens the client's cache before the client starts, to seed it.
    void OpenClientCache() {
        QDir().mkpath(AppDir() + QStringLiteral("Assets"));
        TCacheLib::Init(CacheFile(), FAppDir.filePath(QStringLiteral("cms.key")));
    }
    // The cloud answers nobody: every probe fails at once.
    void StopCloud() {
        Adjust([](TCloudSettings& s) {
            s.InternetProbePort = 1;
            s.AuthBaseUrl = QStringLiteral("http://127.0.0.1:1/kavrenaservice/auth/");
            s.QueryBaseUrl = QStringLiteral("http://127.0.0.1:1/kavrenaservice/api/");
            s.MediaBaseUrl = QStringLiteral("http://127.0.0.1:1");
            s.ProductSiteUrl = QStringLiteral("http://127.0.0.1:1");
        });
    }
    TFrmMain* StartClient() {
        Main = TCommonCustomForm::Create<TFrmMain>(Application());
        Main->Show();
        return Main;
    }
    // Closes the main form as "Close Kavrena" does, and frees the forms.
    void StopClient() {
        if (!Main) return;
        // Pictures still on their way from the pool land before the next step.
        TaskPool().waitForDone(30000);
        Main->CloseQuery();
        if (FrmBaseLogin()) TObject::Free(FrmBaseLogin());
        FrmBaseLogin() = nullptr;
        TObject::Free(Main); // frees the project list it owns
        FrmProjectList() = nullptr;
        Main = nullptr;
        TCacheLib::Close();
    }
    // Runs the event loop (where queued steps and pool results arrive)
    // until done() holds; false when it did not come within a minute.
    template <class F> static bool WaitFor(F done) {
        return SpinUntil([&] {
            CheckSynchronize();
            return done();
        }, 60000);
    }
    // Until the client's tasks and picture downloads have ended and what
    // they handed to this thread has run.
    static bool WaitForClientIdle() {
        return WaitFor([] { return TaskPool().activeThreadCount() == 0 && BackgroundDownloadsRunning() == 0; }) &&
               SpinUntilHandedOverRan();
    }
    void SignIn(const QString& mail, const QString& password, bool remember = false) {
        TFrmBaseLogin* login = FrmBaseLogin();
        ASSERT_NE(login, nullptr);
        login->EditUsername->SetText(mail);
        login->editPassword->SetText(password);
        login->CheckRemindMe->SetIsChecked(remember);
        login->CheckBoxLabel->SetIsChecked(true);
        login->btnLogin->Click();
    }

    TFrmMain* Main = nullptr;
    TAnsweringDialogs Dialogs;

private:
    QTemporaryDir FAppDir;
    TStartupHooks FSavedHooks;
    TProjectListHost FSavedHost;
};

} // namespace kv::test
