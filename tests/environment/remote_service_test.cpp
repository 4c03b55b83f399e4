// The remote script service from a script, against the stand-in's service
// (which decodes with a codec of its own): connecting and running commands
// under each option, the failures Connect reports, and what never leaves
// the client or never reaches a report.

#include "app/script_classes.h"
#include "cloud/catalogue.h"
#include "cloud/script_cloud_forwarder.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/script_cloud.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "environment/web_service_settings.h"
#include "languages/product_scripter.h"
#include "tests/cloud/cloud_test_support.h"

#include <QTemporaryDir>

using namespace kv;
using namespace kv::test;

namespace {

// Global because RemoteMark is a plain function and gets no pointer to the fixture. SetUp empties
// it, and a test that runs several scripts clears it in between.
QStringList gRemoteMarks;
// Records its argument as text in call order, so a Boolean shows up as True or False in the
// expected lists.
void RemoteMark(TsxVirtualMachine& m, void*) {
    gRemoteMarks << ScriptValueToString(m.GetInputArg(0));
}

constexpr char kLoginName[] = "kvTests";
constexpr char kMasterKey[] = "kvTestsPass";

// Signs in through the base class, then prepares the application's main scripter with the service
// settings and the project's parameters. Scripts hand their results out through Mark, failures
// collect in Reports, and the calls the service received are read back with CallsOf.
class RemoteService_ : public SignedInCloudTest {
protected:
    QString Fixture() const override { return QStringLiteral("remote"); }
    void SetUp() override {
        // The base class goes first, as the project parameters fetched further down come through
        // the signed-in session. TearDown calls it last for the same reason.
        SignedInCloudTest::SetUp();
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        // Stores a report as "message @ place", which is the form the tests compare. A null
        // exception leaves the message part empty.
        SetScriptExceptionReporter([this](const Exception* E, TObject*, const QString& text) {
            Reports << (E ? E->Message() : QString()) + " @ " + text;
        });
        TWebServiceSettings settings;
        settings.RemoteLoginName = QLatin1String(kLoginName);
        settings.RemoteMasterKey = QLatin1String(kMasterKey);
        SetWebServiceSettingsForTest(&settings);
        ResetScriptEnvironment();
        InstallScriptCloudForwarder();
        TKvaApp* app = AppObject();
        // Fetched after the forwarder is installed. The service object takes its address from this
        // text, so a test can redirect it by editing the field.
        app->Global_ProjectParamJSON = GetProjectParamsJson();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        // Added after the scripter is prepared, as a procedure with one argument and no result.
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&RemoteMark, nullptr});
        gRemoteMarks.clear();
    }
    void TearDown() override {
        SetScriptCloudServices(nullptr);
        FreeScriptEnvironment();
        SetWebServiceSettingsForTest(nullptr);
        SetScriptExceptionReporter(nullptr);
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
        SignedInCloudTest::TearDown();
    }
    // Runs the statements with r, a remote service object for the parameter.
    void Run(const QString& param, const QString& statements) {
        NXOScripter* s = AppObject()->MainScripter;
        // The parameter name is pasted into a Pascal string literal, so it must not contain a
        // quote. A new service object is created on every call, so no connection state carries
        // over from one Run to the next.
        s->CurrentScript()->SetSourceText("var r: TkvRemoteService;\r\nbegin r := TkvRemoteService.Create; "
                                          "r.RemoteServiceName := '" +
                                          param + "';\r\n" + statements + "\r\nr.Free end.");
        s->Execute();
    }
    // Counts both logins and commands, so zero means that nothing at all reached the service.
    std::size_t Hits() const { return CallsOf("KvRemoteLogin").size() + CallsOf("KvRemoteExec").size(); }
    // No report holds a token, a credential or the payload.
    void ExpectNoSecretIn(const QStringList& texts) const {
        // Looks for fragments rather than whole values, so a report quoting part of a token fails
        // as well.
        for (const QString& t : texts)
            for (const char* secret : {kLoginName, kMasterKey, "0123456789", "AT-", "payload"})
                EXPECT_FALSE(t.contains(QLatin1String(secret))) << t.toStdString();
    }

    QStringList Reports;
    QTemporaryDir FRoot;
};

} // namespace

TEST_F(RemoteService_, ConnectsThenRunsCommandsEncodedUnderTheActiveToken) {
    Run("Main", "Mark(r.Connect); Mark(r.RemoteConnected); Mark(r.RemoteServiceAddr);\r\n"
                "Mark(r.RemoteServiceIsRegistered); Mark(r.RemoteServiceRegisterDate); "
                "Mark(r.RemoteServiceUseCryption); Mark(r.RemoteServiceUseZipCompress);\r\n"
                "Mark(r.RemoteExec('SELECT * FROM Orders', 'payload çğış 😀')); Mark(r.RemoteResult);");
    // Must be an ASSERT, since the checks below index the marks up to 8.
    ASSERT_EQ(gRemoteMarks.size(), 9) << gRemoteMarks.join(" | ").toStdString();
    EXPECT_EQ(gRemoteMarks[0], "True");
    EXPECT_EQ(gRemoteMarks[1], "True");
    EXPECT_EQ(gRemoteMarks[2], World->Url("/kvremote/main/soap/IKvRemoteService"))
        << "the option's address, not Value_Str";
    // Marks 3 to 6 are the registered flag, the register date and the encryption and compression
    // options, in the order the script wrote them.
    EXPECT_EQ(gRemoteMarks.mid(3, 4), (QStringList{"True", "2026-01-15", "True", "True"}));
    EXPECT_EQ(gRemoteMarks[7], "echo:SELECT * FROM Orders|payload çğış 😀");
    // RemoteResult keeps the answer of the last command, so it equals what RemoteExec returned.
    EXPECT_EQ(gRemoteMarks[8], gRemoteMarks[7]);

    const auto login = CallsOf("KvRemoteLogin");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].value("login", ""), "ok") << "the service decoded the fixture's credentials";
    const auto exec = CallsOf("KvRemoteExec");
    ASSERT_EQ(exec.size(), 1u);
    EXPECT_EQ(exec[0].value("command", ""), "SELECT * FROM Orders");
    // sent_command is the text as it arrived and command is what the service decoded from it.
    // Comparing both shows that the command was encoded and could still be read.
    EXPECT_NE(exec[0].value("sent_command", ""), "SELECT * FROM Orders") << "sent encoded";
    EXPECT_TRUE(Reports.isEmpty()) << Reports.join("\n").toStdString();
}

TEST_F(RemoteService_, WithoutEncryptionCommandsTravelInClearWhileTheLoginIsStillEncoded) {
    // The angle brackets and the ampersand are special in XML, so they have to survive the SOAP
    // message unchanged.
    Run("ClearExec", "Mark(r.Connect); Mark(r.RemoteExec('cmd <1>', 'd&a'));");
    EXPECT_EQ(gRemoteMarks, (QStringList{"True", "echo:cmd <1>|d&a"}));
    const auto login = CallsOf("KvRemoteLogin");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].value("login", ""), "ok");
    // The parameter's option covers commands alone: the login name must not arrive as plain text
    // even here.
    EXPECT_NE(login[0].value("encoded_command", ""), kLoginName);
    const auto exec = CallsOf("KvRemoteExec");
    ASSERT_EQ(exec.size(), 1u);
    EXPECT_EQ(exec[0].value("sent_command", ""), "cmd <1>");

    // Encryption without compression runs as well.
    gRemoteMarks.clear();
    Run("CryptOnly", "Mark(r.Connect); Mark(r.RemoteExec('x', ''));");
    // Empty data is allowed with a command; the echo then ends right after the bar.
    EXPECT_EQ(gRemoteMarks, (QStringList{"True", "echo:x|"}));
}

TEST_F(RemoteService_, AnEmptyTokenAnswersFalseUnreportedAndExecSendsNothing) {
    // Makes the login succeed as a call but return no token. That counts as a refusal and not an
    // error, hence False with no report.
    World->Faults(R"([{"match":"KvRemoteLogin","empty_token":true}])");
    Run("Main", "Mark(r.Connect); Mark(r.RemoteConnected); Mark(r.RemoteExec('c', 'd'));");
    EXPECT_EQ(gRemoteMarks, (QStringList{"False", "False", ""}));
    EXPECT_TRUE(Reports.isEmpty());
    EXPECT_EQ(CallsOf("KvRemoteLogin").size(), 1u);
    // RemoteExec checks the connection first and returns an empty text without calling the
    // service.
    EXPECT_TRUE(CallsOf("KvRemoteExec").empty());
}

TEST_F(RemoteService_, AFaultIsReportedAndKeptInRemoteResultLeavingTheConnectionAsItWas) {
    Run("Main", "Mark(r.Connect); Kavrena.ProcessMessages;");
    // Shows that the login works before the fault is set up, so the failure below comes from the
    // fault.
    ASSERT_EQ(gRemoteMarks, QStringList{"True"});
    World->Faults(R"([{"match":"KvRemoteLogin","soap_fault":"Service is down"}])");
    gRemoteMarks.clear();
    // RemoteConnected is set by hand because this run has a new object. If Connect cleared the
    // flag on a fault, the last mark would be False.
    Run("Main", "r.RemoteConnected := True; Mark(r.Connect); Mark(r.RemoteResult); Mark(r.RemoteConnected);");
    EXPECT_EQ(gRemoteMarks, (QStringList{"False", "Service is down", "True"}));
    EXPECT_EQ(Reports, QStringList{"Service is down @ RemoteService.Connect"});
}

TEST_F(RemoteService_, ParametersThatDoNotServeAreReportedAndNothingIsSent) {
    // Parameters that fail before any call can be made, with the reason shown when a check fails.
    const struct {
        const char* Param;
        const char* Why;
    } cases[] = {
        {"Missing", "no such parameter"},
        {"BadOptions", "options that are not JSON"},
        {"NoAddress", "no ServiceAddress member"},
        {"ShortToken", "a token too short for a key"},
    };
    for (const auto& c : cases) {
        // Both lists are emptied for each case, as the fixture's SetUp runs once for the whole
        // loop.
        gRemoteMarks.clear();
        Reports.clear();
        Run(c.Param, "Mark(r.Connect); Mark(r.RemoteConnected); Mark(r.RemoteExec('c', 'd'));");
        EXPECT_EQ(gRemoteMarks, (QStringList{"False", "False", ""})) << c.Why;
        // Just Connect reports. The RemoteExec that follows without a connection returns an empty
        // text and adds no second report.
        ASSERT_EQ(Reports.size(), 1) << c.Why;
        EXPECT_TRUE(Reports[0].endsWith(" @ RemoteService.Connect")) << Reports[0].toStdString();
        ExpectNoSecretIn(Reports);
    }
    // Checked after the loop, so it covers all four cases together.
    EXPECT_EQ(Hits(), 0u);
}

TEST_F(RemoteService_, WithoutCredentialsNothingIsSent) {
    // Default settings carry neither a login name nor a master key.
    TWebServiceSettings none;
    SetWebServiceSettingsForTest(&none);
    Run("Main", "Mark(r.RemoteExec('before', 'connect')); Mark(r.Connect); Mark(r.RemoteResult);");
    EXPECT_EQ(gRemoteMarks, (QStringList{"", "False", "The remote service's login name and master key are not set"}));
    // The single report belongs to Connect. The RemoteExec before it gives an empty text quietly.
    EXPECT_EQ(Reports.size(), 1);
    EXPECT_EQ(Hits(), 0u);
}

TEST_F(RemoteService_, PlainHttpToAnotherMachineIsRefusedUnlessASettingAllowsIt) {
    // The address of the parameter names a host that is not this machine.
    AppObject()->Global_ProjectParamJSON.replace(QStringLiteral("http://127.0.0.1:"),
                                                 QStringLiteral("http://remote.example.invalid:"));
    // The replacement stops at the colon, so the port is kept and just the host changes. Names
    // under .invalid are reserved and do not resolve, so even a call that went out would reach no
    // machine.
    Run("Main", "Mark(r.Connect); Mark(r.RemoteResult);");
    ASSERT_EQ(gRemoteMarks.size(), 2);
    EXPECT_EQ(gRemoteMarks[0], "False");
    // Compares the beginning, since the message goes on after these words. The refusal reaches the
    // script through RemoteResult.
    EXPECT_TRUE(gRemoteMarks[1].startsWith("IKvRemoteService is not called over plain http outside this machine"))
        << gRemoteMarks[1].toStdString();
    ExpectNoSecretIn(Reports);
}
