// The client's start-up: where the first window sends the user, the log's
// first and last lines, the remembered account, the exception handler and
// what the client gives its scripts.
#include "tests/app/road_support.h"
#include "tests/support/ui_environment.h"

#include "app/app_main_form.h"
#include "app/script_run_watch.h"
#include "environment/app_screen_hooks.h"
#include "environment/application_object.h"
#include "environment/prepare_scripter.h"
#include "environment/script_class_catalogue.h"
#include "environment/script_cloud.h"
#include "environment/script_environment.h"
#include "engine/script.h"
#include "languages/product_scripter.h"
#include "platform/packs/map_image_loader.h"
#include "platform/base/lifecycle.h"
#include "platform/base/localization.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/float_format.h"
#include "platform/ui/application.h"
#include "platform/ui/timer.h"
#include "shell/forms/basis_form.h"
#include "wrappers/services/location_manager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QNmeaPositionInfoSource>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <unistd.h>

namespace kv::test {
namespace {

// The time the cache's clock gives throughout these tests, so that a token can expire exactly now
// or one second later without depending on the real time.
constexpr std::int64_t kNow = 1'900'000'000;

// Empty pieces are skipped, so the line break at the end of the log adds no blank last line and
// last() is the last line written. A file that can't be opened gives an empty list.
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
        // The hook reads Reachable when it is called, so a test can change the answer between two
        // starts without installing the hook again.
        StartupHooks().IsAccountServiceReachable = [this] { return Reachable; };
        StartupHooks().CheckMemberSession = [this] {
            ++Checks;
            return true;
        };
        // The project list has its own reachability hook, separate from Reachable. It says no here
        // and the catalogue is empty, whatever the start-up hooks answer.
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
        // Seconds from kNow to the token's expiry: 0 gives a token that expires at kNow itself, 1
        // one that is still good.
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
        // The session is cleared first, so a row without a session doesn't pick up the one saved
        // by the row before it.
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
        // Exactly one of the two windows may be visible: the list where the row expects it, the
        // login otherwise. The main form stays hidden in both cases.
        EXPECT_EQ(FrmProjectList() != nullptr && FrmProjectList()->Visible(), c.list);
        EXPECT_EQ(FrmBaseLogin() != nullptr && FrmBaseLogin()->Visible(), !c.list);
        EXPECT_FALSE(Main->Visible());
        EXPECT_EQ(UserInfo().IsLoggedIn, c.list);
        // Tells the checked list from the unchecked one, which look the same on screen: with the
        // service unreachable the list still opens, but the count stays 0.
        EXPECT_EQ(Checks, c.checks);
        if (c.list) {
            EXPECT_EQ(AuthService().GetToken(), token);
        }
        // Showing the login is not enough for such an account. The session saved above must also
        // have been deleted, or it would still be there for a later start.
        if (!c.remembered) {
            OpenClientCache();
            TSessionInfo left;
            EXPECT_FALSE(TCacheLib::LoadSession(left)) << "the session is gone";
        }
        StopClient();
    }
}

TEST_F(StartupTest, ARememberedAccountStartsTheLifecycleOnceWithTheRecordFilled) {
    // Static because the handler is built on the address of onEvent, and a lambda without captures
    // can use only a static list. A static keeps its contents when the test is repeated in one
    // process, hence the clear.
    static QStringList starts;
    starts.clear();
    static auto onEvent = [](TAppLifecycleEvent event) {
        // The name is taken at the moment of the event, so the list shows both how often the event
        // came and whether the user record was already filled by then.
        if (event == alStart) starts.append(UserInfo().UserName);
    };
    const TAppLifecycleHandler handler = TAppLifecycleHandler::Callable(&onEvent);
    RegisterLifecycleHandler(handler);

    StartClient(); // nothing remembered yet
    StopClient();
    EXPECT_TRUE(starts.isEmpty());

    OpenClientCache();
    // The global user record is filled only to be turned into the JSON saved for the account. It
    // is reset before the start, so a name seen by the handler must have been read back from the
    // cache.
    UserInfo().UserName = QString::fromLatin1(kDemoMail);
    UserInfo().UserGUID = QStringLiteral("5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F1A01");
    UserInfo().UserPassword = AuthService().HashWithSHA256(QString::fromLatin1(kDemoPassword));
    TCacheLib::SaveAccount(QString::fromLatin1(kDemoMail), UserInfoToJson());
    ResetUserInfo();
    StartClient();
    UnregisterLifecycleHandler(handler);
    // Equal to a one-item list: a second start event, or one with an empty name, would fail here.
    EXPECT_EQ(starts, QStringList{QString::fromLatin1(kDemoMail)});
}

TEST_F(StartupTest, EachRunLogsFromApplicationStartingToLoggingClosed) {
    // The second run is what proves that the log is emptied: if it were appended to, "Application
    // starting" would be found twice.
    for (int run = 0; run < 2; ++run) {
        StartClient();
        Main->MnuKavrenaCloseClick(nullptr); // not the application's main form here: close by hand
        StopClient();
        const QStringList lines = LogLines(LogFile());
        // Must stop the test when it fails, since first() and last() may not be called on an empty
        // list.
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines.first().endsWith(QStringLiteral("[INFO] [App] Application starting")))
            << lines.first().toStdString();
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Logging closed"))) << lines.last().toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("Application starting")).size(), 1)
            << "a new run empties the log";
        // Chromium's sandbox is off for the root user only, and then the log says so.
        const qsizetype sandboxLines = lines.filter(QStringLiteral("without Chromium's sandbox")).size();
        if (geteuid() == 0) {
            EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
            EXPECT_EQ(sandboxLines, 1);
        } else {
            EXPECT_EQ(sandboxLines, 0);
        }
    }
}

TEST_F(StartupTest, MapsLoadFromTheSettingsTileServerAndKeepTilesInTheAssetsFolder) {
    const QString tiles = World->Url(QStringLiteral("/tiles/{z}/{x}/{y}.png"));
    // The settings are changed before StartClient, because the map sources are set up from them
    // during the start.
    Adjust([&](TCloudSettings& s) { s.MapTileUrlTemplate = tiles; });
    StartClient();
    const TMapSources sources = MapSources();
    EXPECT_EQ(sources.TileUrlTemplate, tiles);
    EXPECT_EQ(sources.CacheFolder, AppDir() + QStringLiteral("Assets/MapTiles/"));
    EXPECT_EQ(sources.Attribution, QStringLiteral("\u00A9 OpenStreetMap contributors"));
    ASSERT_TRUE(sources.Fetch);
    // Really fetches tile 0/0/0 from the test's server and looks for the first four bytes of the
    // PNG signature. The escape \x89 ends at the P, which is not a hexadecimal digit.
    EXPECT_TRUE(sources.Fetch(MapTileUrl(sources, 0, 0, 0)).startsWith("\x89PNG"));
    Main->MnuKavrenaCloseClick(nullptr);
    StopClient();
    // The sources outlive the client, so they are emptied here to keep this test's server address
    // out of later tests.
    SetMapSources(TMapSources());
}

TEST_F(StartupTest, AnExceptionInAnEventIsLoggedAsFatalAndReportedAndTheProgramGoesOn) {
    QStringList reports;
    // Replaced before the start, so the report ends up in this list.
    StartupHooks().ReportException = [&](Exception* e, TObject*) { reports.append(e->Message()); };
    StartClient();
    EConvertError error(QStringLiteral("'x' is not a valid integer value"));
    ASSERT_TRUE(bool(Application()->OnException));
    // The handler is called directly with an exception that was never thrown. The object lives on
    // the stack, so it stays the test's own and its message can be compared afterwards.
    Application()->OnException(Main, &error);
    EXPECT_EQ(reports, QStringList{error.Message()});
    StopClient();
    EXPECT_FALSE(
        LogLines(LogFile())
            .filter(QStringLiteral("[FATAL] [Exception] EConvertError: 'x' is not a valid integer value"))
            .isEmpty());
}

// The classes a scripter of the shipped client gets, after the client's
// own start-up and nothing else: every built class with its members (a
// description the linker dropped leaves a class without any), the base
// form under its three names, and the named objects that have a class.
TEST_F(StartupTest, TheClientsScripterHasEveryBuiltClassWithItsMembers) {
    StartClient();
    TKvaApp* app = AppObject();
    ASSERT_NE(app, nullptr);
    NXOScripter s(nullptr, slPascal);
    app->PrepareScripter(&s, nullptr, QString());

    const QStringList names = PreparedScriptClassNames();
    ASSERT_EQ(names.size(), 171);
    // Names are collected instead of failing at the first, so one run shows every class that is
    // missing or has no members.
    QStringList unknown, memberless;
    int built = 0;
    for (const QString& name : names) {
        const TClass cls = ScriptClassByName(name);
        // Both sides are needed: the class must be registered under the name, and the prepared
        // scripter must know it too.
        if (!cls || !s.ClassByName(name)) {
            unknown << name;
            continue;
        }
        ++built;
        const TClassReflection* own = GetReflection(cls);
        if (!own || own->Methods().size() + own->Properties().size() + own->Fields().size() +
                            own->IndexedProperties().size() ==
                        0)
            memberless << name;
    }
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(' ').toStdString();
    EXPECT_TRUE(memberless.isEmpty()) << memberless.join(' ').toStdString();
    EXPECT_EQ(built, 171) << "every class is a built one";

    // Classes whose description sits in a file nothing else refers to.
    EXPECT_FALSE(GetMethods(ScriptClassByName("TKvMath"), u"GenerateRandom").empty());
    EXPECT_FALSE(GetMethods(ScriptClassByName("TkvUnit"), u"Run").empty());
    // Three names for one class: each must give the very same class, not merely one derived from
    // it.
    for (const char* name : {"TFrmKavrenaBasisForm", "TBaseForm", "TkvForm"})
        EXPECT_EQ(ScriptClassByName(name), TFrmKavrenaBasisForm::StaticClass()) << name;
    EXPECT_EQ(s.ScriptFormClass(), TFrmKavrenaBasisForm::StaticClass()) << "form units come up as base forms";

    const TScriptEnvironment& e = ScriptEnvironment();
    EXPECT_NE(e.AlphaColor, nullptr) << "kvAlphaColor";
    EXPECT_NE(e.Math, nullptr);
    EXPECT_NE(e.ConsoleObject, nullptr);
    EXPECT_EQ(ApplicationObject(), Application()) << "Application";
    EXPECT_TRUE(ObjectAs<TAppMainForm>(app->FFormMain)) << "FormMain from the client's factory";

    // The product library and the scripts' way to the cloud.
    EXPECT_NE(e.Utils, nullptr) << "kvUtils";
    EXPECT_NE(e.ProLVObjects, nullptr) << "kvProLVObjects";
    EXPECT_TRUE(ScriptCloudInstalled());
    // With English set, kvStrToLan picks "Yes" out of 'Yes|Evet', and replacing 'Y' by 'n' makes
    // it "nes". One result thus covers both the language choice and the product library's call.
    s.CurrentScript()->SetSourceText("begin Result := kvGetStringReplace(kvStrToLan('Yes|Evet'), 'Y', 'n') end.");
    EXPECT_EQ(s.Execute().AsString(), "nes");
}

// A script's GetCurrentLocation on the shipped client: the fix a replayed
// NMEA source gives, and "0|0" after the wait when there is no source.
TEST_F(StartupTest, AScriptsLocationQueryGetsTheManagersFixOrNoPosition) {
    StartClient();
    TKvaApp* app = AppObject();
    ASSERT_NE(app, nullptr);
    qputenv("KV_LOCATION_ENABLED", "true");
    TManualTimerService clock;
    // One RMC sentence at 41.5 N, 29.25 E.
    QByteArray body = "GPRMC,120000.00,A,4130.000,N,02915.000,E,0.0,0.0,010125,,,A";
    // An NMEA checksum is the XOR of the characters between "$" and "*", written as two
    // hexadecimal digits. The padding turns a sum of 0x0A into "0A". In the body, 4130.000 means
    // 41 degrees 30 minutes, so 41.5, and 02915.000 means 29 degrees 15 minutes, so 29.25.
    char sum = 0;
    for (char ch : body) sum ^= ch;
    const QByteArray sentence =
        "$" + body + "*" + QByteArray::number(uchar(sum), 16).toUpper().rightJustified(2, '0') + "\r\n";
    const struct {
        const char* why;
        bool source;
        // The expected fix is built with FloatToStr rather than written out, so its number format
        // comes from the platform's own conversion.
        QString value;
    } cases[] = {
        {"a replayed fix", true, FloatToStr(41.5) + u'|' + FloatToStr(29.25)},
        {"no source", false, QStringLiteral("0|0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The factory refers to the loop's c and to sentence, so it may not be called once they
        // are gone. Each round installs its own, and it is taken out after the loop.
        TKvLocationManager::SetSourceFactory([&]() -> QGeoPositionInfoSource* {
            if (!c.source) return nullptr;
            auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
            // The buffer is a child of the source and is deleted with it.
            auto* data = new QBuffer(source);
            data->setData(sentence + sentence);
            data->open(QIODevice::ReadOnly);
            source->setDevice(data);
            source->setUpdateInterval(10);
            return source;
        });
        app->FLocationManager.Release(); // a new location object, as after a project
        // A marker that neither row expects, so any change from it shows that the poll has written
        // its result.
        app->FLocationValue = QStringLiteral("1|1");
        NXOScripter s(nullptr, slPascal);
        app->PrepareScripter(&s, nullptr, QString());
        s.CurrentScript()->SetSourceText("begin Kavrena.GetCurrentLocation end.");
        s.Execute();
        ASSERT_NE(app->FLocationManager, nullptr);
        // The replayed fix reaches the manager in real time; then the poll,
        // on the test's clock, takes it (or gives up without one).
        if (c.source) {
            // Waits for the fix before the clock is moved at all; otherwise the poll could use up
            // its time first and give "0|0" in this row too.
            ASSERT_TRUE(SpinUntil([&] { return !AppScreenHooks().LocationFix(app->FLocationManager).isEmpty(); }));
        }
        // Each turn moves the test's clock on by 250 ms, so even the row without a source runs
        // through the whole wait without spending that time for real.
        EXPECT_TRUE(SpinUntil([&] {
            clock.Advance(250);
            return app->FLocationValue != u"1|1";
        }));
        EXPECT_EQ(app->FLocationValue, c.value);
    }
    TKvLocationManager::SetSourceFactory(nullptr);
    qunsetenv("KV_LOCATION_ENABLED");
}

// The prompt's budget: the environment first, then the settings file's
// "Client/ScriptPromptSeconds", and 10 s for anything else.
TEST(ScriptPromptSetting, TheEnvironmentThenTheSettingsFileThenTenSeconds) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kavrena.ini"));
    qputenv("KV_SETTINGS_FILE", ini.toUtf8());
    const struct {
        const char* why;
        const char* env; // nullptr: unset
        const char* file; // nullptr: no such key
        int ms;
    } cases[] = {
        {"nothing set", nullptr, nullptr, 10000},
        {"the settings file", nullptr, "3", 3000},
        {"the environment wins", "2", "3", 2000},
        {"not a number", nullptr, "soon", 10000},
        {"zero", nullptr, "0", 10000},
        {"past an hour", "3601", nullptr, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Without this, the value a previous row wrote would still be there for a row that expects
        // no key.
        QFile::remove(ini);
        if (c.file) {
            // The block matters: QSettings writes its changes to the file at the latest when it is
            // destroyed, which has to happen before the setting is read below.
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Client/ScriptPromptSeconds"), QString::fromLatin1(c.file));
        }
        if (c.env)
            qputenv("KV_SCRIPT_PROMPT_SECONDS", c.env);
        else
            qunsetenv("KV_SCRIPT_PROMPT_SECONDS");
        // With "2" in the environment and "3" in the file the result is 2 * 1000 = 2000. The value
        // 3601 is one second past the hour and gives 10000, as do zero and text that is not a
        // number.
        EXPECT_EQ(ScriptPromptMilliseconds(), c.ms);
    }
    qunsetenv("KV_SCRIPT_PROMPT_SECONDS");
    qunsetenv("KV_SETTINGS_FILE");
}

} // namespace
} // namespace kv::test
