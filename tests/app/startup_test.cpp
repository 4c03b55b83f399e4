// The client's start-up: where the first window sends the user, the log's
// first and last lines, the remembered account and the exception handler.
#include "tests/app/road_support.h"
#include "tests/support/ui_environment.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/base/lifecycle.h"
#include "platform/base/localization.h"

#include <QFile>

namespace kv::test {
namespace {

constexpr std::int64_t kNow = 1'900'000'000;

QStringList LogLines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

class StartupTest : public RoadTest {
protected:
    void SetUp() override {
        RoadTest::SetUp();
        SetPlatformLanguageOverride(QStringLiteral("en"));
        TCacheLib::SetClock([] { return kNow; });
        StartupHooks().IsAccountServiceReachable = [this] { return Reachable; };
        StartupHooks().CheckMemberSession = [this] {
            ++Checks;
            return true;
        };
        ProjectListHost().IsServiceReachable = [] { return false; };
        ProjectListHost().LoadCatalogue = [](const QString&, bool) { return TMemberCatalogue{}; };
    }
    QString LogFile() const { return AppDir() + QStringLiteral("Assets/app.log"); }

    bool Reachable = true;
    int Checks = 0;
};

TEST_F(StartupTest, TheCachedSessionDecidesBetweenLoginAndProjectList) {
    struct Case {
        const char* why;
        bool session;
        std::int64_t expiresIn;
        bool reachable;
        bool list;
        int checks;
        int remembered = 1; // the account's AutoLoginEnabled
    };
    const Case cases[] = {
        {"no session row: the login", false, 0, true, false, 0},
        {"an expiry equal to now has passed: the login", true, 0, true, false, 0},
        {"one second ahead: the list, checked with the server", true, 1, true, true, 1},
        {"the account service unreachable: the list, unchecked", true, 1, false, true, 0},
        {"an account that asked not to be remembered: the login", true, 3600, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OpenClientCache();
        TCacheLib::ClearSession();
        TCacheLib::SaveAccount(QString::fromLatin1(kDemoMail),
                               QStringLiteral(R"({"UserGUID":"g","UserName":"%1","UserPassword":"",)"
                                              R"("UserDisplayName":"d","AutoLoginEnabled":%2})")
                                   .arg(QString::fromLatin1(kDemoMail))
                                   .arg(c.remembered));
        const QString token = TokenExpiringAt(kNow + c.expiresIn);
        if (c.session) TCacheLib::SaveSession(QString::fromLatin1(kDemoMail), token);
        Reachable = c.reachable;
        Checks = 0;
        StartClient();
        EXPECT_EQ(FrmProjectList() != nullptr && FrmProjectList()->Visible(), c.list);
        EXPECT_EQ(FrmBaseLogin() != nullptr && FrmBaseLogin()->Visible(), !c.list);
        EXPECT_FALSE(Main->Visible());
        EXPECT_EQ(UserInfo().IsLoggedIn, c.list);
        EXPECT_EQ(Checks, c.checks);
        if (c.list) {
            EXPECT_EQ(AuthService().GetToken(), token);
        }
        if (!c.remembered) {
            OpenClientCache();
            TSessionInfo left;
            EXPECT_FALSE(TCacheLib::LoadSession(left)) << "the session is gone";
        }
        StopClient();
    }
}

TEST_F(StartupTest, ARememberedAccountStartsTheLifecycleOnceWithTheRecordFilled) {
    static QStringList starts;
    starts.clear();
    static auto onEvent = [](TAppLifecycleEvent event) {
        if (event == alStart) starts.append(UserInfo().UserName);
    };
    const TAppLifecycleHandler handler = TAppLifecycleHandler::Callable(&onEvent);
    RegisterLifecycleHandler(handler);

    StartClient(); // nothing remembered yet
    StopClient();
    EXPECT_TRUE(starts.isEmpty());

    OpenClientCache();
    UserInfo().UserName = QString::fromLatin1(kDemoMail);
    UserInfo().UserGUID = QStringLiteral("5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F1A01");
    UserInfo().UserPassword = AuthService().HashWithSHA256(QString::fromLatin1(kDemoPassword));
    TCacheLib::SaveAccount(QString::fromLatin1(kDemoMail), UserInfoToJson());
    ResetUserInfo();
    StartClient();
    UnregisterLifecycleHandler(handler);
    EXPECT_EQ(starts, QStringList{QString::fromLatin1(kDemoMail)});
}

TEST_F(StartupTest, EachRunLogsFromApplicationStartingToLoggingClosed) {
    for (int run = 0; run < 2; ++run) {
        StartClient();
        Main->MnuKavrenaCloseClick(nullptr); // not the application's main form here: close by hand
        StopClient();
        const QStringList lines = LogLines(LogFile());
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines.first().endsWith(QStringLiteral("[INFO] [App] Application starting")))
            << lines.first().toStdString();
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Logging closed"))) << lines.last().toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("Application starting")).size(), 1)
            << "a new run empties the log";
    }
}

TEST_F(StartupTest, AnExceptionInAnEventIsLoggedAsFatalAndReportedAndTheProgramGoesOn) {
    QStringList reports;
    StartupHooks().ReportException = [&](Exception* e, TObject*) { reports.append(e->Message()); };
    StartClient();
    EConvertError error(QStringLiteral("'x' is not a valid integer value"));
    ASSERT_TRUE(bool(Application()->OnException));
    Application()->OnException(Main, &error);
    EXPECT_EQ(reports, QStringList{error.Message()});
    StopClient();
    EXPECT_FALSE(
        LogLines(LogFile())
            .filter(QStringLiteral("[FATAL] [Exception] EConvertError: 'x' is not a valid integer value"))
            .isEmpty());
}

} // namespace
} // namespace kv::test
