// The firm and project catalogue: the member-list replies and their cached
// JSON forms, the lists fetched, cached and read back with the cloud gone,
// the launch address, the client descriptor, the server values and the
// asset folders.

#include "cloud/asset_folders.h"
#include "cloud/catalogue.h"
#include "cloud/catalogue_cache.h"
#include "cloud/client_descriptor.h"
#include "cloud/launch_address.h"
#include "cloud/login_descriptor.h"
#include "cloud/query_trace.h"
#include "cloud/server_values.h"
#include "cloud_test_support.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/json.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::test;

namespace {

// Signed-in fixture whose Reply lets a test choose the exact body that a procedure answers with.
class CatalogueReplies : public SignedInCloudTest {
protected:
    void Reply(const char* procedure, const QByteArray& body) {
        World->Faults("[{\"match\":\"" + QByteArray(procedure) +
                      "\",\"body\":" + QByteArray::fromStdString(nlohmann::json(body.toStdString()).dump()) +
                      ",\"times\":1}]");
    }
};

TEST_F(CatalogueReplies, MemberListsFromTheStandIn) {
    const TFirmInfoList firms = GetMemberFirms();
    ASSERT_EQ(firms.size(), 1u);
    EXPECT_EQ(firms[0].Firm_GUID, QString::fromLatin1(kDemoFirm));
    EXPECT_EQ(firms[0].Firm_Name, QStringLiteral("Kavrena Demo Firm"));
    EXPECT_EQ(firms[0].Firm_Activation_Code, QStringLiteral("DEMO1"));
    EXPECT_EQ(firms[0].Firm_Package_Type, 1);

    const TProjectInfoList projects = GetMemberProjects();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].Project_GUID, QString::fromLatin1(kHelloProject));
    EXPECT_EQ(projects[0].Project_Name, QStringLiteral("Hello Project"));
    EXPECT_EQ(projects[0].Project_Title, QStringLiteral("Hello Project")) << "the title is the name";
    EXPECT_EQ(projects[0].Project_Logo_URL, World->Url(QStringLiteral("/static/hello-logo.png")));
    EXPECT_EQ(projects[0].OrderID, 0);
}

TEST_F(CatalogueReplies, ReplyColumnsAreOptionalAndFailuresEmpty) {
    // The first record lacks the activation code and the package type, the second has nothing but
    // an empty package type. Absent and empty both read as "" or 0.
    Reply("ListOfMemberFirms", R"([{"FIRM_GUID":"F","Firm_Name":"N"},{"Firm_Package_Type":""}])");
    TFirmInfoList firms = GetMemberFirms();
    ASSERT_EQ(firms.size(), 2u);
    EXPECT_EQ(firms[0].Firm_GUID, QStringLiteral("F")) << "columns match in any letter case";
    EXPECT_EQ(firms[0].Firm_Activation_Code, QString());
    EXPECT_EQ(firms[0].Firm_Package_Type, 0);
    EXPECT_EQ(firms[1].Firm_Package_Type, 0) << "an empty package type";

    Reply("ListOfMemberFirms", R"([{"Firm_GUID":"F","Firm_Package_Type":"x"}])");
    // An empty package type is 0, but text that is no number raises; it is not quietly turned into
    // a default.
    EXPECT_THROW(GetMemberFirms(), EConvertError);

    // The trace is shared and already holds entries, so the empty list is judged by its growth and
    // not by its contents.
    const int traced = QueryTraceEntries().size();
    Reply("ListOfMemberFirms", "[]");
    EXPECT_TRUE(GetMemberFirms().empty());
    EXPECT_EQ(QueryTraceEntries().size(), traced) << "an empty list is no failure";

    Reply("ListOfMemberProjects", R"([{"Result_ID":0,"Result_Message":"no"}])");
    EXPECT_TRUE(GetMemberProjects().empty());
    const QStringList trace = QueryTraceEntries();
    ASSERT_GE(trace.size(), 2);
    // A failure leaves two entries: first the raw reply from the success check, then the line
    // naming the statement, so the raw one is last but one.
    EXPECT_TRUE(trace[trace.size() - 2].startsWith(QStringLiteral("ERROR -> ")));
    // The statement's session GUID is masked in the line the console shows.
    EXPECT_EQ(trace.last(), QStringLiteral("Error during loading projects: _[_ListOfMemberProjects] '','***'"));
    EXPECT_FALSE(trace.last().contains(AuthService().GetSessionGUIDWithoutTrnk()));
    EXPECT_TRUE(Boxes.isEmpty()) << "nothing is shown";
}

TEST_F(CatalogueReplies, FailedFetchesLeaveTheCachedCopy) {
    const QString user = QString::fromLatin1(kDemoMail);
    // Fills the cache from a good fetch; the texts read next are the reference for every fault in
    // the loop.
    const TMemberCatalogue online = LoadMemberCatalogue(user, true);
    ASSERT_FALSE(online.FromCache);
    const QString firms = TCacheLib::LoadFirms(user);
    const QString projects = TCacheLib::LoadProjects(user);
    ASSERT_EQ(projects, ProjectListToJson(online.Projects));

    // Four ways to fail: a transport error, a failure record for either list, and JSON that breaks
    // off in the middle.
    const char* const faults[] = {
        R"([{"match":"ListOfMemberProjects","status":500,"times":1}])",
        R"([{"match":"ListOfMemberProjects","result_id":0,"times":1}])",
        R"([{"match":"ListOfMemberFirms","result_id":0,"times":1}])",
        R"([{"match":"ListOfMemberProjects","body":"[{\"Project_GUID\":","times":1}])",
    };
    for (const char* fault : faults) {
        World->Faults(fault);
        const TMemberCatalogue failed = LoadMemberCatalogue(user, true);
        // One flag covers both lists. If just one of them fails, both come from the cache and
        // neither stored text is replaced, so firms and projects of different fetches are not
        // mixed.
        EXPECT_TRUE(failed.FromCache) << fault;
        EXPECT_EQ(ProjectListToJson(failed.Projects), projects) << fault;
        EXPECT_EQ(TCacheLib::LoadFirms(user), firms) << fault;
        EXPECT_EQ(TCacheLib::LoadProjects(user), projects) << fault;
    }
    GoOffline();
    // The true asks for a fetch, but the connection probe has the last word; when it fails, the
    // call turns to the cache.
    EXPECT_EQ(ProjectListToJson(LoadMemberCatalogue(user, true).Projects), projects) << "the probe fails";
    EXPECT_EQ(TCacheLib::LoadProjects(user), projects);
}

// The reply's own list is put into one more pair of brackets without being judged, so the caller
// gets a failure record as well. IsQueryResultOk reads this double form, so the text can be handed
// to it as it is.
TEST_F(CatalogueReplies, ParameterTextWrappedEvenForAFailure) {
    const QString params = GetProjectParamsJson();
    EXPECT_TRUE(params.startsWith(QStringLiteral("[[{"))) << params.left(40).toStdString();
    EXPECT_TRUE(params.endsWith(QStringLiteral("}]]")));
    Reply("ListOfFirmProjectParams", R"([{"Result_ID":0}])");
    EXPECT_EQ(GetProjectParamsJson(), QStringLiteral(R"([[{"Result_ID":0}]])"));
}

TEST_F(CatalogueReplies, MembershipRequestAndSigningInAgain) {
    EXPECT_FALSE(RequestProjectMembership(QStringLiteral("NOPE1-NOPE1")));
    // Accepted with blanks around it, so the code is trimmed before it is sent.
    EXPECT_TRUE(RequestProjectMembership(QStringLiteral(" DEMO1-HELLO ")));

    // Drops the fixture's session, so that the login that follows cannot lean on it.
    AuthService().SetToken(QString());
    // LoginUser trims the password as well as the address, before the password is hashed; a blank
    // at either end would otherwise give another digest.
    EXPECT_TRUE(LoginUser(QStringLiteral(" demo@kavrena.test "), QStringLiteral(" demo1234 "), 0));
    const QString digest = TAuthService::HashWithSHA256(QString::fromLatin1(kDemoPassword));
    EXPECT_TRUE(LoginUser(QString::fromLatin1(kDemoMail), digest, 2, true)) << "any type but 1 is e-mail";
    EXPECT_FALSE(LoginUser(QString::fromLatin1(kDemoMail), QStringLiteral("wrong!"), 0));
}

TEST(CatalogueJson, ListsRoundTripInTheirFixedForm) {
    TFirmInfoList firms{{QStringLiteral("F1"), QStringLiteral("Işık \"Ltd\"\n"), QStringLiteral("AC"), 3}};
    const QString firmJson = FirmListToJson(firms);
    EXPECT_EQ(firmJson, QStringLiteral(R"([{"Firm_GUID":"F1","Firm_Name":"I\u015F\u0131k \"Ltd\"\u000A",)"
                                       R"("Firm_Activation_Code":"AC","Firm_Package_Type":3}])"));
    const TFirmInfoList back = JsonToFirmList(firmJson);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Firm_Name, firms[0].Firm_Name);
    EXPECT_EQ(back[0].Firm_Package_Type, 3);

    TProjectInfo p;
    // Set to something other than 0 to show that the order number is left out of the text and
    // reads back as 0.
    p.OrderID = 4;
    p.Firm_GUID = QStringLiteral("F1");
    p.Project_GUID = QStringLiteral("P1");
    p.Project_Name = QStringLiteral("Şube 😀");
    p.Project_Title = QStringLiteral("T");
    p.Project_Logo_URL = QStringLiteral("http://x/y.png");
    const QString projectJson = ProjectListToJson({p});
    // The emoji lies beyond the 16-bit range and is written as its two surrogates, D83D and DE00;
    // reading back has to join them again. Slashes are escaped too.
    EXPECT_EQ(projectJson, QStringLiteral(R"([{"Firm_GUID":"F1","Project_GUID":"P1","Project_Name":)"
                                          R"("\u015Eube \uD83D\uDE00","Project_Title":"T",)"
                                          R"("Project_Logo_URL":"http:\/\/x\/y.png"}])"));
    const TProjectInfoList projects = JsonToProjectList(projectJson);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].Project_Name, p.Project_Name);
    EXPECT_EQ(projects[0].OrderID, 0) << "not kept";

    EXPECT_EQ(FirmListToJson({}), QStringLiteral("[]"));
    EXPECT_TRUE(JsonToFirmList(QStringLiteral("[]")).empty());
    // From empty text to a JSON string that merely contains brackets: whatever is not an array
    // gives the same message. The try block is there because the message is checked, not just the
    // type.
    for (const char* bad : {"", "{}", "[", "null", "\"[]\""}) {
        try {
            JsonToFirmList(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid JSON Array")) << bad;
        }
    }
    // The cached form is stricter than a server reply: columns may be missing from a reply, but
    // each member must be present here, as this text is written by ProjectListToJson itself.
    EXPECT_ANY_THROW(JsonToProjectList(QStringLiteral(R"([{"Firm_GUID":"F1"}])"))) << "a missing member";
}

// A stand-in of its own, so that the test can stop it.
class TPrivateCloudSim {
public:
    // Port 0 lets the system choose a free port, which the program prints as its first line. If it
    // does not start or stays silent for 20 seconds, the port remains 0 and the test stops at its
    // check.
    TPrivateCloudSim() {
        FProcess.start(QStringLiteral("/usr/bin/python3"),
                       {kv::test::SourcePath(QStringLiteral("tools/cloudsim/cloudsim")), QStringLiteral("--port"),
                        QStringLiteral("0")});
        if (FProcess.waitForReadyRead(20000)) FPort = FProcess.readLine().trimmed().toInt();
    }
    ~TPrivateCloudSim() { Stop(); }
    // May be called more than once: the test stops the process in the middle and the destructor
    // calls it again. The wait makes sure that the process is gone before the offline part begins.
    void Stop() {
        if (FProcess.state() == QProcess::NotRunning) return;
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    int Port() const { return FPort; }
    QString Url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(QString::fromLatin1(path));
    }

private:
    QProcess FProcess;
    int FPort = 0;
};

TEST(MemberCatalogue, ListsFetchedAreCachedAndReadBackWithTheCloudStopped) {
    TCloudContext context;
    const TCloudContextScope own(context);
    QTemporaryDir dir;
    // Both files lie in the temporary folder, so the test starts with an empty cache and leaves
    // the user's alone.
    TCacheLib::Init(dir.filePath(QStringLiteral("cms.db")), dir.filePath(QStringLiteral("cms.key")));
    TPrivateCloudSim sim;
    ASSERT_GT(sim.Port(), 0);
    TCloudSettings s;
    s.AuthBaseUrl = sim.Url("/kavrenaservice/auth/");
    s.QueryBaseUrl = sim.Url("/kavrenaservice/api/");
    s.InternetProbeHost = QStringLiteral("127.0.0.1");
    s.InternetProbePort = sim.Port();
    SetCloudSettings(s);
    // The lists are asked for with the session's GUID, so a login has to come first.
    ASSERT_TRUE(AuthService().DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)));
    const QString user = QString::fromLatin1(kDemoMail);

    const TMemberCatalogue online = LoadMemberCatalogue(user, true);
    EXPECT_FALSE(online.FromCache);
    ASSERT_EQ(online.Firms.size(), 1u);
    ASSERT_EQ(online.Projects.size(), 2u);
    EXPECT_EQ(TCacheLib::LoadProjects(user), ProjectListToJson(online.Projects));

    // The cloud goes away; the client starts again with the cache alone.
    sim.Stop();
    // Closing and opening the same two files shows that the lists come from disk and not from what
    // the first run still had in memory.
    TCacheLib::Close();
    TCacheLib::Init(dir.filePath(QStringLiteral("cms.db")), dir.filePath(QStringLiteral("cms.key")));
    const TMemberCatalogue offline = LoadMemberCatalogue(user, false);
    EXPECT_TRUE(offline.FromCache);
    ASSERT_EQ(offline.Projects.size(), 2u);
    EXPECT_EQ(offline.Projects[1].Project_Name, QStringLiteral("Click Demo"));
    EXPECT_EQ(offline.Firms[0].Firm_Name, QStringLiteral("Kavrena Demo Firm"));
    EXPECT_TRUE(LoadMemberCatalogue(QStringLiteral("nobody@x"), false).Projects.empty()) << "nothing cached";

    AuthService().SetToken(QString());
    // Closed while the temporary folder still exists; dir removes its files when it goes out of
    // scope.
    TCacheLib::Close();
}

TEST(LaunchAddress, TheFirstAddressOfTheSchemeNamesTheProject) {
    const struct {
        QStringList Arguments;
        const char* Guid;
        const char* Why;
    } rows[] = {
        {{"--verbose", "KAVRENA://open?PROJECT=P1&x=2"}, "P1", "scheme and name in any letter case"},
        {{"kavrena://open?other=1&project=P2&project=P3"}, "P2", "the first parameter of the name"},
        {{"kavrena://a?project=P4", "kavrena://b?project=P5"}, "P4", "a second address is ignored"},
        {{"kavrena://a", "kavrena://b?project=P5"}, "", "the first address decides"},
        {{"https://x/?project=P6", "project=P7"}, "", "no address of the scheme"},
        {{}, "", "no arguments"},
        {{"kavrena://open?project=%7BP8%7D"}, "{P8}", "decoded"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(GetLaunchProjectGuid(r.Arguments), QString::fromLatin1(r.Guid)) << r.Why;
    EXPECT_EQ(GetUriParam(QUrl(QStringLiteral("kavrena://x?a=1")), QStringLiteral("b")), QString());
}

TEST(ClientDescriptor, AddressAndProgramSize) {
    TCloudContext context;
    const TCloudContextScope own(context);
    // Without a size both the number and the closing " SS" are left out, so text ending in "XX"
    // means that the size is unknown.
    EXPECT_EQ(ClientDescriptorText(QStringLiteral("203.0.113.7"), 1843200),
              QStringLiteral("WNRE:[203.0.113.7] XX1843200 SS"));
    EXPECT_EQ(ClientDescriptorText(QString(), 0), QStringLiteral("WNRE:[] XX")) << "size unknown";

    // Replaces the real lookup, so the address is known and the test does not touch the network.
    SetPublicAddressLookup([] { return QStringLiteral("198.51.100.2"); });
    BuildClientDescriptor();
    EXPECT_EQ(ClientPublicAddress(), QStringLiteral("198.51.100.2"));
    // A pattern and not a fixed text, because the size is that of the running program and changes
    // with each build. The leading [1-9] rules out a size of 0.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^WNRE:\[198\.51\.100\.2\] XX[1-9][0-9]* SS$)"))
                    .match(LoginClientDescriptor())
                    .hasMatch())
        << LoginClientDescriptor().toStdString();

    SetPublicAddressLookup([]() -> QString { throw Exception(QStringLiteral("no network")); });
    BuildClientDescriptor();
    EXPECT_TRUE(LoginClientDescriptor().startsWith(QStringLiteral("WNRE:[] XX"))) << "a failed lookup";
    EXPECT_EQ(ClientPublicAddress(), QString());
}

TEST(ServerValues, DateTimeAndNumbersWithNoValue) {
    TFormatSettings& fs = FormatSettings();
    // The format settings are shared by the whole process. The copy is put back at the end, or
    // later tests would read and write numbers with a decimal comma.
    const TFormatSettings saved = fs;
    // Separators that would spoil the server's form if they were used: the first date would come
    // out as 2026/03/05 14.07.09.
    fs.DecimalSeparator = u',';
    fs.TimeSeparator = u'.';
    fs.DateSeparator = u'/';
    EXPECT_EQ(FormatServerDateTime(EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 0)),
              QStringLiteral("2026-03-05 14:07:09"))
        << "whatever the locale";
    // Midnight keeps its time part, so the text has the same length for any time of day.
    EXPECT_EQ(FormatServerDateTime(EncodeDate(2026, 12, 31) + EncodeTime(0, 0, 0, 0)),
              QStringLiteral("2026-12-31 00:00:00"));

    // Blank and "null" mean no value and give 0, while unreadable text gives the caller's default,
    // -1 here. The decimal sign follows the settings: with a comma set, "2,5" is 2.5 and "2.5" is
    // unreadable; as an integer both fall back to -1.
    const struct {
        const char* Text;
        double Float;
        int Int;
    } rows[] = {
        {"", 0, 0},       {"  ", 0, 0},    {"null", 0, 0}, {" NULL ", 0, 0}, {"abc", -1, -1},
        {"2,5", 2.5, -1}, {"2.5", -1, -1}, {"42", 42, 42}, {"-7", -7, -7},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(StrToFloatDefNull(QString::fromLatin1(r.Text), -1), r.Float) << r.Text;
        EXPECT_EQ(StrToIntDefNull(QString::fromLatin1(r.Text), -1), r.Int) << r.Text;
    }
    fs = saved;
}

// Each test works in a temporary folder of its own, and paths are given relative to it.
class AssetFolders : public ::testing::Test {
protected:
    QString Path(const QString& relative) const { return FDir.filePath(relative); }
    // Creates the parent folders first, as QFile does not. It returns nothing because ASSERT_TRUE
    // leaves the function with a plain return; a failed open ends this helper, not the test that
    // called it.
    void Write(const QString& relative, const QByteArray& content) const {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        QFile f(Path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray Read(const QString& relative) const {
        QFile f(Path(relative));
        // The marker keeps a missing file apart from an empty one, which reads as "".
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir FDir;
};

TEST_F(AssetFolders, FreshFolderGetsItsThreeFoldersAndASecondRunChangesNothing) {
    PrepareAssetFolders(FDir.path());
    for (const char* folder : {"Assets/Default", "Assets/Media", "Assets/Projects"})
        EXPECT_TRUE(QDir(Path(QString::fromLatin1(folder))).exists()) << folder;
    // A file put in between the two runs shows that the second one leaves contents alone and does
    // not set the folders up afresh.
    Write(QStringLiteral("Assets/Media/a.png"), "A");
    PrepareAssetFolders(FDir.path());
    EXPECT_EQ(Read(QStringLiteral("Assets/Media/a.png")), QByteArray("A"));
    // Nothing but Assets at the top: the preparation leaves no old-style folders behind.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Assets"});
}

TEST_F(AssetFolders, OlderFoldersMoveInWithTheirSubfolders) {
    Write(QStringLiteral("Media/logo.png"), "new logo");
    // The same name on both sides: the file from the old folder wins over the one already in
    // Assets/Media.
    Write(QStringLiteral("Assets/Media/logo.png"), "old logo");
    Write(QStringLiteral("Temporary/F1/P1/data/x.json"), "{}");
    Write(QStringLiteral("Temporary/F1/P2/y.txt"), "y");
    // Folders without files are not recreated at the target, because the move goes by files; they
    // disappear together with the old folder.
    QDir().mkpath(Path(QStringLiteral("Temporary/empty/inner")));
    PrepareAssetFolders(FDir.path());
    EXPECT_EQ(Read(QStringLiteral("Assets/Media/logo.png")), QByteArray("new logo")) << "replaced";
    EXPECT_EQ(Read(QStringLiteral("Assets/Projects/F1/P1/data/x.json")), QByteArray("{}"));
    EXPECT_EQ(Read(QStringLiteral("Assets/Projects/F1/P2/y.txt")), QByteArray("y"));
    EXPECT_FALSE(QDir(Path(QStringLiteral("Assets/Projects/empty"))).exists()) << "empty folders stay behind";
    EXPECT_FALSE(QDir(Path(QStringLiteral("Media"))).exists());
    EXPECT_FALSE(QDir(Path(QStringLiteral("Temporary"))).exists());
}

TEST_F(AssetFolders, FailingCopyStopsTheMoveAndKeepsTheOldFolder) {
    Write(QStringLiteral("Temporary/a.txt"), "a");
    Write(QStringLiteral("Temporary/b.txt"), "b");
    int copies = 0;
    // The first call really copies; from the second on, && stops before the copy and false reports
    // a failure. This breaks off the move halfway whatever order the two files come in.
    const TFileCopier failing = [&](const QString& from, const QString& to) {
        return ++copies == 1 && CopyFileReplacing(from, to);
    };
    EXPECT_THROW(MoveFolderContents(Path(QStringLiteral("Temporary")), Path(QStringLiteral("New")), failing),
                 EInOutError);
    EXPECT_EQ(copies, 2) << "stops at the failing file";
    // The file copied first is still in the old folder too. Originals are not removed one by one
    // after their copy, so a move that breaks off loses nothing and can be run again.
    EXPECT_EQ(Read(QStringLiteral("Temporary/a.txt")), QByteArray("a"));
    EXPECT_EQ(Read(QStringLiteral("Temporary/b.txt")), QByteArray("b"));
    // Without a third argument the normal copier is used. A missing old folder is no error, and
    // the target is not created for it either.
    MoveFolderContents(Path(QStringLiteral("Missing")), Path(QStringLiteral("Other")));
    EXPECT_FALSE(QDir(Path(QStringLiteral("Other"))).exists()) << "nothing when the old folder is missing";
}

} // namespace
