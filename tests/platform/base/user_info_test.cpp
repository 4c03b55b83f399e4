/*
 * Checks how the signed-in user's record is turned into JSON and back, how its password is
 * protected on the way, and how the device identity is put together. The user record and the key
 * file path are process-wide, so the fixture points the key into the test's temporary folder and
 * resets the record around a test. Most tests fill the shared record, write it, reset it and read
 * the JSON back. The reset in between matters, because otherwise old values could pass for values
 * that were read.
 */
#include "platform/base/user_info.h"

#include "log_fixture.h"
#include "platform/rtl/exceptions.h"
#include "platform/base/device_info.h"
#include "platform/base/secret_protector.h"

#include <QFileInfo>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace kv;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class UserRecord : public kv::test::TLogFixture {
protected:
    // The base fixture goes first. The old key path is saved before it is replaced, and TearDown
    // undoes the steps in reverse order.
    void SetUp() override {
        TLogFixture::SetUp();
        FSavedKeyFile = SecretKeyFile();
        SetSecretKeyFile(KeyFile());
        ResetUserInfo();
    }
    void TearDown() override {
        ResetUserInfo();
        SetSecretKeyFile(FSavedKeyFile);
        TLogFixture::TearDown();
    }
    // The config folder is not created here, so protecting a secret has to work when the key's
    // folder does not exist yet.
    QString KeyFile() const { return Dir().filePath("config/account.key"); }
    // The JSON text of one member's value as UserInfoToJson wrote it.
    static QString MemberText(const QString& json, const char* key) {
        // Looks for the quoted key, the colon and the opening quote, then runs to the next quote
        // that is not escaped; a backslash skips two characters, so \" does not end the value. The
        // result keeps its escapes. The key must be present and hold a text.
        const QString start = QStringLiteral("\"%1\":\"").arg(QLatin1String(key));
        qsizetype from = json.indexOf(start) + start.size();
        qsizetype to = from;
        while (to < json.size() && json[to] != u'"') to += json[to] == u'\\' ? 2 : 1;
        return json.mid(from, to - from);
    }

private:
    QString FSavedKeyFile;
};

} // namespace

TEST_F(UserRecord, AResetRecordGivesFourEmptyTextsAndZero) {
    UserInfo().IsLoggedIn = true;
    UserInfo().UserName = "someone";
    UserInfo().AutoLoginEnabled = 1;
    ResetUserInfo();
    EXPECT_FALSE(UserInfo().IsLoggedIn);
    EXPECT_EQ(UserInfoToJson(),
              R"({"UserGUID":"","UserName":"","UserPassword":"","UserDisplayName":"","AutoLoginEnabled":0})");
}

TEST_F(UserRecord, TextsOutsidePrintableAsciiAreEscapedAndReadBack) {
    TUserInfo& user = UserInfo();
    user.UserGUID = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    user.UserName = "ayse@example.com";
    user.UserDisplayName = U("Ayşe Çelik\t\"Q\"\\ 😀\x7F");
    user.AutoLoginEnabled = 1;
    const QString json = UserInfoToJson();
    EXPECT_TRUE(json.startsWith(
        R"({"UserGUID":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}","UserName":"ayse@example.com","UserPassword":"","UserDisplayName":)"))
        << json.toStdString();
    EXPECT_TRUE(
        json.endsWith(QStringLiteral(R"("UserDisplayName":"Ay\u015Fe \u00C7elik\u0009\"Q\"\\ \uD83D\uDE00)") +
                      QChar(0x7F) + QStringLiteral(R"(","AutoLoginEnabled":1})")))
        << json.toStdString();

    // A copy is needed here: user refers to the shared record, which the next line empties.
    const TUserInfo written = user;
    ResetUserInfo();
    user.IsLoggedIn = true;
    UserInfoFromJson(json);
    EXPECT_TRUE(user.IsLoggedIn); // not the reader's business
    EXPECT_EQ(user.UserGUID, written.UserGUID);
    EXPECT_EQ(user.UserName, written.UserName);
    EXPECT_EQ(user.UserDisplayName, written.UserDisplayName);
    EXPECT_EQ(user.AutoLoginEnabled, 1);
}

TEST_F(UserRecord, ThePasswordIsStoredProtectedAndReadBackClear) {
    const QString digest = "9f8f60264a92a01d2fe69c38d4d41e0760795e47a187fcc9762d21e1f6ef75f2";
    UserInfo().UserPassword = digest;
    UserInfo().AutoLoginEnabled = 1;
    const QString json = UserInfoToJson();
    EXPECT_FALSE(json.contains(digest));
    EXPECT_TRUE(MemberText(json, "UserPassword").startsWith("kvp1:")) << json.toStdString();
    // Masks out the owner's read and write bits; what remains must be nothing, so group and others
    // have no access to the key and no execute bit is set. Qt reports the current user's rights in
    // separate bits, hence both Owner and User.
    EXPECT_EQ(QFileInfo(KeyFile()).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());

    ResetUserInfo();
    UserInfoFromJson(json);
    EXPECT_EQ(UserInfo().UserPassword, digest);
}

// A stored password without the "kvp1:" prefix is taken as clear text. The next write protects it,
// so old data is converted without a separate step.
TEST_F(UserRecord, AClearPasswordOfAnEarlierVersionLoadsAndIsProtectedNextTime) {
    UserInfoFromJson(R"({"UserGUID":"g","UserName":"n","UserPassword":"clear-digest","UserDisplayName":"d",)"
                     R"("AutoLoginEnabled":1})");
    EXPECT_EQ(UserInfo().UserPassword, "clear-digest");
    const QString json = UserInfoToJson();
    EXPECT_FALSE(json.contains("clear-digest"));
    QString plain;
    EXPECT_TRUE(UnprotectSecret(MemberText(json, "UserPassword"), plain));
    EXPECT_EQ(plain, "clear-digest");
}

TEST_F(UserRecord, AProtectedTextThatWasChangedDoesNotUnprotect) {
    const QString text = ProtectSecret("abc");
    QString plain;
    // Stops the test if the untouched text cannot be read, since the failures expected below would
    // then prove nothing.
    ASSERT_TRUE(UnprotectSecret(text, plain));
    // One bit of the cipher text flipped.
    QByteArray bytes = QByteArray::fromBase64(text.mid(5).toLatin1());
    // The five characters of "kvp1:" were cut off before decoding and are put back below, so only
    // this bit differs from the valid text.
    bytes[13] = char(bytes[13] ^ 1);
    EXPECT_FALSE(UnprotectSecret("kvp1:" + QString::fromLatin1(bytes.toBase64()), plain));
    EXPECT_FALSE(UnprotectSecret("kvp1:not base64!", plain));
    // Another key cannot read it either.
    const QString fromFirstKey = ProtectSecret("abc");
    SetSecretKeyFile(Dir().filePath("other/account.key"));
    EXPECT_FALSE(UnprotectSecret(fromFirstKey, plain));
}

TEST_F(UserRecord, WithoutAKeyThePasswordIsLeftOutNotWrittenClear) {
    // An ordinary file takes the name that the key path needs as a folder, so no key can be
    // created below it, whatever rights the test runs with.
    QFile blocker(Dir().filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetSecretKeyFile(Dir().filePath("file/account.key"));
    // The log has to be open before the JSON is written, because the error checked below is logged
    // during that call.
    OpenAndClear();
    UserInfo().UserName = "n";
    UserInfo().UserPassword = "secret-digest";
    UserInfo().AutoLoginEnabled = 1;
    const QString json = UserInfoToJson();
    EXPECT_EQ(MemberText(json, "UserPassword"), "");
    EXPECT_TRUE(json.contains(R"("UserName":"n")"));
    const QByteArray log = ReadLog();
    EXPECT_TRUE(log.contains("[ERROR] [Account] Password not remembered")) << log.toStdString();
    EXPECT_FALSE(log.contains("secret-digest"));
}

// Members are stored one by one as they are read, so an error keeps the earlier ones. With
// UserName given as the number 5, the GUID is already "g" while the name stays "old" and the
// auto-login value stays 7.
TEST_F(UserRecord, MalformedTextsRaiseAndKeepWhatWasReadBefore) {
    struct Case {
        const char* text;
        const char* guid; // expected after the error
        const char* name;
        int autoLogin;
        const char* why;
    } cases[] = {
        {"not json", "old", "old", 7, "no JSON at all"},
        {"[1,2]", "old", "old", 7, "an array"},
        {"", "old", "old", 7, "empty"},
        {R"({"UserGUID":"g","UserName":"n"})", "g", "n", 7, "members missing"},
        {R"({"UserGUID":"g","UserName":5,"UserPassword":"","UserDisplayName":"","AutoLoginEnabled":1})", "g",
         "old", 7, "number for a text"},
        {R"({"UserGUID":"g","UserName":"n","UserPassword":"","UserDisplayName":"","AutoLoginEnabled":"1"})",
         "g", "n", 7, "text for the number"},
        {R"({"UserGUID":"g","UserName":"n","UserPassword":"","UserDisplayName":"","AutoLoginEnabled":1.5})",
         "g", "n", 7, "not a whole number"},
    };
    for (const Case& c : cases) {
        TUserInfo& user = UserInfo();
        // Start values that no case supplies, so a member that was not reached can be told from
        // one that was read.
        user.UserGUID = user.UserName = "old";
        user.AutoLoginEnabled = 7;
        try {
            UserInfoFromJson(QString::fromUtf8(c.text));
            // Records the failure without throwing, so the value checks after the catch still run.
            ADD_FAILURE() << "no error: " << c.why;
        } catch (const Exception& e) {
            EXPECT_EQ(e.ClassName(), "EJSONException") << c.why;
        }
        EXPECT_EQ(user.UserGUID, c.guid) << c.why;
        EXPECT_EQ(user.UserName, c.name) << c.why;
        EXPECT_EQ(user.AutoLoginEnabled, c.autoLogin) << c.why;
    }
}

TEST(DeviceRecord, LinuxIdentityWithTwoBars) {
    const QByteArray saved = qgetenv("COMPUTERNAME");
    // Tells a variable that is set but empty from one that is missing, which the saved bytes alone
    // cannot.
    const bool wasSet = qEnvironmentVariableIsSet("COMPUTERNAME");

    qputenv("COMPUTERNAME", "WORKSTATION-7");
    BuildAppId();
    const TDeviceInfo& info = DeviceInfo();
    EXPECT_EQ(info.Model, "Linux PC");
    EXPECT_EQ(info.Platform, "Linux64");
    EXPECT_EQ(info.DeviceID, "WORKSTATION-7");
    EXPECT_FALSE(info.OSVersion.isEmpty());
    EXPECT_EQ(AppIdentity(), "Linux PC|" + info.OSVersion + "|WORKSTATION-7");
    // The system version may contain bars of its own, so they are added to the two that separate
    // the three parts.
    EXPECT_EQ(AppIdentity().count(u'|'), 2 + info.OSVersion.count(u'|'));

    qunsetenv("COMPUTERNAME");
    BuildAppId();
    // Without COMPUTERNAME, a new BuildAppId call falls back to the host name.
    EXPECT_EQ(DeviceInfo().DeviceID, QSysInfo::machineHostName());
    EXPECT_TRUE(AppIdentity().endsWith(u'|' + QSysInfo::machineHostName()));

    wasSet ? (void)qputenv("COMPUTERNAME", saved) : (void)qunsetenv("COMPUTERNAME");
}

// With auto-login off, the password is left out of the JSON only; the record in memory is not
// changed by writing it.
TEST_F(UserRecord, AUserWhoIsNotRememberedLeavesNoPassword) {
    UserInfo().UserName = "n";
    UserInfo().UserPassword = "9f8f60264a92a01d2fe69c38d4d41e0760795e47a187fcc9762d21e1f6ef75f2";
    UserInfo().AutoLoginEnabled = 0;
    const QString json = UserInfoToJson();
    EXPECT_EQ(MemberText(json, "UserPassword"), "");
    EXPECT_TRUE(json.endsWith(R"("AutoLoginEnabled":0})")) << json.toStdString();
    EXPECT_FALSE(UserInfo().UserPassword.isEmpty()) << "the running session keeps its digest";
}
