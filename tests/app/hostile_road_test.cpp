// The client started as a user starts it, against a stand-in that answers
// badly on purpose (its hostile modes): a session the cloud refuses, a
// session check that trickles, sign-in replies that cannot be read, and
// signing out while a project's screens are open. What the user sees, and
// what stays in the offline cache.
#include "tests/app/road_support.h"
#include "tests/app/test_screens.h"

#include "app/project_open_host.h"
#include "cloud/forms/member_sign_out.h"
#include "cloud/forms/profile_frame.h"
#include "cloud/forms/project_list_item.h"
#include "environment/application_object.h"
#include "languages/product_scripter.h"
#include "platform/base/localization.h"
#include "platform/packs/ux_task_dialog.h"
#include "platform/ui/screen.h"
#include "platform/ui/shapes.h"
#include "shell/loading_screen.h"

namespace kv::test {
namespace {

const char* const kMember = "shop@kavrena.test"; // of the business world: one project, the shop
const char* const kMemberPassword = "shop1234";

// The shown forms, by class name.
QStringList ShownForms() {
    QStringList shown;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (Screen()->Forms(i)->Visible()) shown << Screen()->Forms(i)->ClassName();
    return shown;
}

class HostileRoadTest : public RoadTest {
protected:
    QString Fixture() const override { return QStringLiteral("business"); }
    void SetUp() override {
        RoadTest::SetUp();
        SetPlatformLanguageOverride(QStringLiteral("en"));
        // The opening's pause passes at once.
        FSleep = SetSleepProc([](int) {});
        StartupHooks().ReportException = [this](Exception* e, TObject*) { Reported << e->Message(); };
    }
    void TearDown() override {
        WaitForClientIdle();
        RoadTest::TearDown();
        SetSleepProc(FSleep);
        SetPlatformLanguageOverride(QString());
    }
    void Mode(const char* name) const {
        World->Admin("POST", QStringLiteral("/admin/faults"), QByteArray("{\"mode\":\"") + name + "\"}");
    }
    void NoFaults() const { World->Faults("[]"); }
    // Signs the member in (remembered) and lets the list open its only
    // project; the client is left running.
    void SignInAndOpen() {
        StartClient();
        SignIn(QString::fromLatin1(kMember), QString::fromLatin1(kMemberPassword), true);
        ASSERT_NE(FrmProjectList(), nullptr);
        ASSERT_TRUE(WaitFor([] { return ClientProjectOpening().ProjectIsOpen(); }));
        ProjectGuid = FrmProjectList()->ProjectList.at(0).Project_GUID;
    }
    // The session the cache holds, or an empty token.
    static QString CachedToken() {
        TSessionInfo session;
        return TCacheLib::IsOpen() && TCacheLib::LoadSession(session) ? session.Jwt : QString();
    }
    // The next start finds this session in the cache.
    void SeedSession(const QString& token) {
        OpenClientCache();
        TCacheLib::SaveSession(QString::fromLatin1(kMember), token);
        TCacheLib::Close();
    }
    static TFrmLoadingScreen* LoadingScreen() {
        return FrmProjectList() ? dynamic_cast<TFrmLoadingScreen*>(
                                      FrmProjectList()->FindComponent(QStringLiteral("FrmLoadingScreen")))
                                : nullptr;
    }

    QString ProjectGuid;
    QStringList Reported;

private:
    TSleepProc FSleep = nullptr;
};

TEST_F(HostileRoadTest, TheListsOwnOpeningOfItsOnlyProjectShowsTheLoadingScreen) {
    StartClient();
    SignIn(QString::fromLatin1(kMember), QString::fromLatin1(kMemberPassword), true);
    // The list opened its project while it was being made; the start step
    // has not run yet.
    ASSERT_NE(LoadingScreen(), nullptr);
    EXPECT_TRUE(LoadingScreen()->Visible());
    EXPECT_TRUE(FrmProjectList()->RecCurtain->Visible());
    EXPECT_TRUE(WaitFor([] { return ClientProjectOpening().ProjectIsOpen(); }));
    EXPECT_FALSE(LoadingScreen()->Visible());
}

TEST_F(HostileRoadTest, ARefusedSessionAtStartUpReturnsToTheLoginSaysWhyAndKeepsTheOfflineCache) {
    SignInAndOpen();
    const QString token = CachedToken();
    ASSERT_FALSE(token.isEmpty());
    StopClient();
    const QString member = QString::fromLatin1(kMember);
    for (const char* mode : {"session-401", "session-html", "session-nested", "session-refused"}) {
        SCOPED_TRACE(mode);
        SeedSession(token);
        Mode(mode);
        Dialogs.Clear();
        StartClient();
        EXPECT_EQ(ShownForms(), QStringList{QStringLiteral("TFrmBaseLogin")});
        ASSERT_NE(FrmBaseLogin(), nullptr);
        EXPECT_EQ(FrmProjectList(), nullptr);
        EXPECT_FALSE(ClientProjectOpening().ProjectIsOpen());
        EXPECT_TRUE(Dialogs.Texts().contains(QStringLiteral("Your session has ended. Please sign in again.")))
            << Dialogs.Texts().join('|').toStdString();
        EXPECT_TRUE(CachedToken().isEmpty()) << "the session is cleared";
        EXPECT_TRUE(AuthService().GetToken().isEmpty());
        EXPECT_TRUE(UserInfo().UserName.isEmpty()) << "nothing of the member in memory";
        // Only the session goes: the lists and the project stay for offline use.
        EXPECT_FALSE(TCacheLib::LoadAccount(member).isEmpty());
        EXPECT_FALSE(TCacheLib::LoadProjects(member).isEmpty());
        EXPECT_TRUE(TCacheLib::HasParams(ProjectGuid, member));
        EXPECT_TRUE(TCacheLib::HasProjectMembers(ProjectGuid, member));
        EXPECT_TRUE(Reported.isEmpty()) << Reported.join('|').toStdString();
        StopClient();
        NoFaults();
    }
}

TEST_F(HostileRoadTest, ATricklingSessionCheckHoldsStartUpOnlyForItsDeadline) {
    EXPECT_EQ(TCloudSettings().SessionCheckDeadline, 15000) << "the default";
    SignInAndOpen();
    StopClient();
    Adjust([](TCloudSettings& s) { s.SessionCheckDeadline = 4000; });
    Mode("session-trickle");
    Dialogs.Clear();
    QElapsedTimer clock;
    clock.start();
    StartClient();
    // The start's check gives up at its deadline; the opening's takes its
    // verdict rather than waiting out a second one.
    EXPECT_GE(clock.elapsed(), 4000);
    EXPECT_LT(clock.elapsed(), 2 * 4000);
    // Then the offline behaviour: the session stays, the user is told, the
    // project opens.
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_EQ(FrmBaseLogin(), nullptr);
    EXPECT_TRUE(Dialogs.Texts().contains(QStringLiteral("Please check your internet connection")))
        << Dialogs.Texts().join('|').toStdString();
    EXPECT_FALSE(CachedToken().isEmpty());
    EXPECT_TRUE(WaitFor([] { return ClientProjectOpening().ProjectIsOpen(); }));
}

TEST_F(HostileRoadTest, ASignInReplyThatCannotBeReadIsAMessageOnTheLoginForm) {
    StartClient();
    TFrmBaseLogin* login = FrmBaseLogin();
    ASSERT_NE(login, nullptr);
    for (const char* mode : {"login-cut", "login-html", "login-500", "login-nul", "login-wrong-type"}) {
        SCOPED_TRACE(mode);
        Mode(mode);
        Dialogs.Clear();
        EXPECT_NO_THROW(SignIn(QString::fromLatin1(kMember), QString::fromLatin1(kMemberPassword), true));
        EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("The service did not answer as expected")});
        EXPECT_EQ(FrmBaseLogin(), login);
        EXPECT_EQ(ShownForms(), QStringList{QStringLiteral("TFrmBaseLogin")});
        EXPECT_TRUE(login->btnLogin->Enabled()) << "ready for another try";
        EXPECT_FALSE(UserInfo().IsLoggedIn);
        EXPECT_TRUE(AuthService().GetToken().isEmpty());
        EXPECT_TRUE(CachedToken().isEmpty());
        EXPECT_TRUE(Reported.isEmpty()) << "not the scripts' console: " << Reported.join('|').toStdString();
    }
    NoFaults();
    Dialogs.Clear();
    SignIn(QString::fromLatin1(kMember), QString::fromLatin1(kMemberPassword), true);
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join('|').toStdString();
}

// Signing out from the profile panel while the project's screens are open.
class SignOutRoadTest : public HostileRoadTest {
protected:
    // The panel over the form, and its log-out answered Yes.
    void LogOutOver(TCommonCustomForm* form) {
        AppObject()->CallUserProfile(form);
        TFrameProfile* panel = FrmProjectList()->profilePage;
        ASSERT_NE(panel, nullptr);
        Dialogs.Answer(FirstCustomButton);
        panel->RecLogout->Click();
    }
    // Nothing of the member is left once the event loop has run.
    void ExpectNothingOfTheMemberLeft(const std::vector<TObject*>& forms) {
        EXPECT_EQ(ShownForms(), QStringList{QStringLiteral("TFrmBaseLogin")});
        EXPECT_EQ(FrmProjectList(), nullptr);
        EXPECT_FALSE(ClientProjectOpening().ProjectIsOpen());
        EXPECT_TRUE(CachedToken().isEmpty());
        ASSERT_TRUE(WaitFor([&] {
            return std::none_of(forms.begin(), forms.end(), [](TObject* f) { return IsLiveObject(f); });
        })) << "the member's forms are freed";
        ASSERT_NE(AppObject(), nullptr);
        EXPECT_TRUE(AppObject()->FAppUserDisplayName.isEmpty()) << "a fresh application object";
        EXPECT_TRUE(AppObject()->FAppProjectName.isEmpty());
        EXPECT_TRUE(UserInfo().UserDisplayName.isEmpty());
    }
};

TEST_F(SignOutRoadTest, OverAProjectsFormEveryScreenOfTheMemberCloses) {
    SignInAndOpen();
    // A form of the project's own, shown in the list's place.
    auto* form = TCommonCustomForm::Create<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Project Form"));
    form->Show();
    FrmProjectList()->Hide();
    const std::vector<TObject*> forms{form, FrmProjectList()};
    LogOutOver(form);
    ExpectNothingOfTheMemberLeft(forms);

    // The next member's road is the whole road again.
    SignIn(QString::fromLatin1(kMember), QString::fromLatin1(kMemberPassword), true);
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_TRUE(WaitFor([] { return ClientProjectOpening().ProjectIsOpen(); }));
}

TEST_F(SignOutRoadTest, OverAListScreenTheScriptWaitingOnItStopsAndEverythingCloses) {
    SignInAndOpen();
    TTestScreen* shown = nullptr;
    const TTemplateScreenFactory saved =
        SetTemplateScreenFactory([&](TFormTemplate, TComponent* owner) -> TTemplateScreen* {
            auto* screen = TCommonCustomForm::Create<TFrmProduct>(owner);
            screen->Step = [&](TTestScreen* s) {
                shown = s;
                LogOutOver(s);
            };
            return screen;
        });
    const std::vector<TObject*> forms{FrmProjectList()};
    // The project's main script opens Products and waits on it.
    NXOScripter* scripter = AppObject()->FActiveScripter;
    ASSERT_NE(scripter, nullptr);
    scripter->Scripts(0)->SetSourceText(
        QStringLiteral("begin\r\n  Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter);\r\nend."));
    EXPECT_NO_THROW(scripter->Execute(TScriptValue()));
    SetTemplateScreenFactory(saved);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(IsLiveObject(shown)) << "the screen's run ended";
    ExpectNothingOfTheMemberLeft(forms);
    EXPECT_TRUE(Reported.isEmpty()) << Reported.join('|').toStdString();
}

TEST_F(SignOutRoadTest, OverTheShippedProductsScreenTheMainScriptEndsAndEverythingCloses) {
    SignInAndOpen();
    NXOScripter* scripter = AppObject()->FActiveScripter;
    ASSERT_NE(scripter, nullptr);
    const std::vector<TObject*> forms{FrmProjectList()};
    // The screen makes its own scripter the active one while it shows; the
    // main script waits in it.
    TCommonCustomForm* shown = nullptr;
    QTimer watch;
    watch.callOnTimeout([&] {
        for (int i = 0; i < Screen()->FormCount() && !shown; ++i)
            if (Screen()->Forms(i)->Visible() && Screen()->Forms(i)->ClassName() == QLatin1String("TFrmProduct"))
                shown = Screen()->Forms(i);
        if (!shown) return;
        watch.stop();
        LogOutOver(shown);
    });
    watch.start(50);
    scripter->Scripts(0)->SetSourceText(
        QStringLiteral("begin\r\n  Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter);\r\nend."));
    EXPECT_NO_THROW(scripter->Execute(TScriptValue()));
    ASSERT_NE(shown, nullptr);
    ExpectNothingOfTheMemberLeft(forms);
}

} // namespace
} // namespace kv::test
