// Pictures sent to the media host (the cloud stand-in checks the session
// and token of the address, the form part, the file name and the JPEG).

#include "cloud/media_upload.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "platform/base/app_log.h"
#include "platform/ui/bitmap.h"
#include "tests/cloud/cloud_test_support.h"

#include <QDir>
#include <QFile>

namespace kv::test {
namespace {

class MediaUploadTest : public CloudWorldTest {
protected:
    void SetUp() override {
        CloudWorldTest::SetUp();
        // Needs the base SetUp first, because World does not exist before it. The root address is
        // enough here: the upload path is added when the address is built.
        Adjust([this](TCloudSettings& s) { s.MediaBaseUrl = World->Url(QString()); });
        ResetScriptEnvironment();
        AppObject()->FAppBasePath = FBase.path() + QLatin1Char('/');
        // A failed sign-in ends SetUp here, and the test framework then skips the test body but
        // still runs TearDown.
        ASSERT_TRUE(AuthService().UserLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword),
                                            kvtNormal, false, false));
        SetCurrentFirmGuid(QString::fromLatin1(kDemoFirm));
        SetCurrentProjectGuid(QString::fromLatin1(kHelloProject));
        Picture.Clear(AlphaColor(0xFF3366CC));
    }
    void TearDown() override {
        // The token is cleared while the test's cloud context is still in scope; the base TearDown
        // removes that scope.
        AuthService().SetToken(QString());
        FreeScriptEnvironment();
        CloudWorldTest::TearDown();
    }
    // A missing folder also lists as empty, so tests that care whether the folder was made check
    // exists() separately.
    QStringList TemporaryFiles() const {
        return QDir(FBase.filePath("Temporary")).entryList(QDir::Files);
    }
    // The log grows for the whole test, so a count taken here covers all uploads made up to that
    // moment.
    nlohmann::json Uploads() const {
        nlohmann::json found = nlohmann::json::array();
        for (const auto& call : World->Calls())
            if (call.value("op", "") == "upload") found.push_back(call);
        return found;
    }
    QTemporaryDir FBase;
    TBitmap Picture{16, 12};
};

TEST_F(MediaUploadTest, SendsAJpegAndAnswersTheStoredNameLeavingNoFileBehind) {
    const QString name = UploadBitmap(&Picture);
    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // The name returned is the one the host stored the picture under, taken from the reply, not
    // the local file name that was sent.
    EXPECT_EQ(name, QString::fromStdString(uploads[0]["stored"].get<std::string>()));
    EXPECT_EQ(uploads[0]["part"], "upload");
    // The firm follows "1.", the project follows "2.", and with no suffix given nothing follows
    // "3.".
    EXPECT_EQ(uploads[0]["target"], std::string("KAVRENA.TH:1.") + kDemoFirm + ",2." + kHelloProject + ",3.");
    const std::string file = uploads[0]["file"];
    EXPECT_EQ(file.size(), 11u) << "seven characters and .jpg";
    EXPECT_TRUE(QString::fromStdString(file).endsWith(QStringLiteral(".jpg")));
    EXPECT_TRUE(QDir(FBase.filePath("Temporary")).exists()) << "made when missing";
    EXPECT_TRUE(TemporaryFiles().isEmpty());
    // No bitmap gives an empty name and no exception.
    EXPECT_EQ(UploadBitmap(nullptr), QString());
}

TEST_F(MediaUploadTest, TheReplyUpToItsFirstMarkAndNothingForAFailingStatus) {
    // Each rule serves a single upload, so it is set right before the call it is meant for.
    World->Faults(R"([{"match":"upload","times":1,"body":"no-mark-here"}])");
    EXPECT_EQ(UploadBitmap(&Picture), QStringLiteral("no-mark-here")) << "a reply without \";1\" whole";
    // Cutting at the first ";1" leaves "a.jpg"; cutting at the last one would leave "a.jpg;1".
    World->Faults(R"([{"match":"upload","times":1,"body":"a.jpg;1;1"}])");
    EXPECT_EQ(UploadBitmap(&Picture), QStringLiteral("a.jpg"));
    // A failing status gives an empty name, whereas a redirect or a failed connection raises
    // ECloudUploadError.
    World->Faults(R"([{"match":"upload","times":1,"status":500}])");
    EXPECT_EQ(UploadBitmap(&Picture), QString());
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

TEST_F(MediaUploadTest, ACallerNamesTheTemporaryFolderAndTheTargetsSuffix) {
    // Two levels deep in a fresh base folder, so the parent has to be made as well.
    const QString folder = FBase.filePath("Assets/Temp");
    EXPECT_FALSE(UploadBitmap(&Picture, folder, QStringLiteral("BOS")).isEmpty());
    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["target"], std::string("KAVRENA.TH:1.") + kDemoFirm + ",2." + kHelloProject + ",3.BOS");
    EXPECT_TRUE(QDir(folder).exists()) << "made when missing";
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    // A folder named by the caller replaces the default one, which is then not even created.
    EXPECT_FALSE(QDir(FBase.filePath("Temporary")).exists());
}

TEST_F(MediaUploadTest, ARedirectToAnotherHostIsRefusedBeforeTheTokenTravels) {
    const QString token = AuthService().GetToken();
    // The same stand-in under another host name: a followed redirect would reach it.
    const QString elsewhere = World->Url(QStringLiteral("/echo/elsewhere")).replace(
        QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    // A 307 asks the client to repeat the request with the same method and body, so following it
    // would send the picture along too.
    World->Faults(QStringLiteral(R"([{"match":"upload","times":1,"status":307,"body":"",)"
                                 R"("headers":{"Location":"%1"}}])")
                      .arg(elsewhere)
                      .toUtf8());
    try {
        UploadBitmap(&Picture);
        ADD_FAILURE() << "no error";
    } catch (const ECloudUploadError& e) {
        EXPECT_FALSE(e.Message().contains(token)) << e.Message().toStdString();
        // The error must not repeat the path of the redirect's target either.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("elsewhere"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(CallsOf("echo").empty()) << "nothing went to the other host";
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

TEST_F(MediaUploadTest, TheAddressHoldsTheSessionWithoutApostrophesAndNeverReachesALogOrAnError) {
    const QString token = AuthService().GetToken();
    const QString address = MediaUploadAddress(QStringLiteral("BOS"));
    EXPECT_TRUE(address.startsWith(World->Url(QStringLiteral("/upload/"))));
    // The session stands before the first semicolon, then the token, then the fixed fields and the
    // target.
    EXPECT_TRUE(address.contains(QLatin1Char(';') + token + QStringLiteral(";P;;;KAVRENA.TH:1.")));
    EXPECT_TRUE(address.endsWith(QStringLiteral(",3.BOS")));
    // A session with apostrophes travels without them.
    const auto part = [](const QByteArray& json) {
        // Token parts are base64url without padding, so the trailing equals signs are dropped.
        return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // The User value has apostrophes at both ends and in the middle: 'AB'CD' has to come out as
    // ABCD.
    AuthService().SetToken(part(R"({"alg":"HS256","typ":"JWT"})") + QLatin1Char('.') +
                           part(R"({"User":"'AB'CD'","exp":4102444800})") + QStringLiteral(".c2ln"));
    EXPECT_TRUE(MediaUploadAddress().contains(QStringLiteral("/upload/ABCD;"))) << MediaUploadAddress().toStdString();
    // The real token returns before the failing uploads, since the error and log checks below
    // search for that one.
    AuthService().SetToken(token);

    QTemporaryDir logDir;
    OpenLogFile(logDir.filePath("app.log"));
    // Nobody listens on port 1, so the connection fails; the error may name the host but not the
    // token.
    Adjust([](TCloudSettings& s) { s.MediaBaseUrl = QStringLiteral("http://127.0.0.1:1"); });
    try {
        UploadBitmap(&Picture);
        ADD_FAILURE() << "no error";
    } catch (const ECloudUploadError& e) {
        EXPECT_FALSE(e.Message().contains(token)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("127.0.0.1")));
    }
    Adjust([](TCloudSettings& s) { s.MediaBaseUrl = QStringLiteral("http://media.example.com"); });
    EXPECT_THROW(UploadBitmap(&Picture), ECloudUploadError) << "plain http to another host is refused";
    // Closed before reading, so that what both failed uploads logged is in the file.
    CloseLogFile();
    QFile log(logDir.filePath("app.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains(token.toUtf8()));
    EXPECT_TRUE(TemporaryFiles().isEmpty()) << "gone after a failure too";
}

} // namespace
} // namespace kv::test
