// The account client against the stand-in: logins and refusals, the "-22"
// box, registration, validation and reset calls; the token's claims and the
// session key; the (token, key) pair under concurrent readers.

#include "cloud/auth_service.h"
#include "cloud/cloud_errors.h"
#include "cloud/login_descriptor.h"
#include "cloud/request_encoding.h"
#include "cloud/rz_mes.h"
#include "cloud_test_support.h"
#include "platform/net/service_contract_client.h"
#include "platform/base/device_info.h"
#include "platform/base/user_info.h"

#include <QDateTime>
#include <atomic>
#include <thread>

using namespace kv;
using namespace kv::test;

namespace {

// A token with the given payload (unsigned: the client never checks).
QString TokenWith(const QByteArray& payload) {
    // URL-safe alphabet without '=' padding, the form in which the client's Base64UrlDecode
    // expects each part.
    auto b64 = [](const QByteArray& b) {
        return QString::fromLatin1(
            b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // Three parts joined by dots. The last one is a constant and is not computed from the payload,
    // so two tokens made here differ in their claims alone.
    return b64(R"({"alg":"HS256","typ":"JWT"})") + QLatin1Char('.') + b64(payload) + QStringLiteral(".c2ln");
}

// Signed-out fixture that catches message boxes as text. A test can then tell a silent refusal
// (Boxes empty) from one shown to the user.
class AuthServiceTest : public CloudWorldTest {
protected:
    void SetUp() override {
        CloudWorldTest::SetUp();
        // SetRzMesPresenter hands back the presenter it replaces, kept for TearDown. The lambda
        // holds this fixture's address, so it must not stay installed after the test.
        FPrevious = SetRzMesPresenter([this](const QString& text) { Boxes.append(text); });
    }
    void TearDown() override {
        // Put back before the base fixture goes down, so that no later message reaches a Boxes
        // list that no longer exists.
        SetRzMesPresenter(FPrevious);
        CloudWorldTest::TearDown();
    }
    QStringList Boxes;

    std::string UserField(const QString& mail, const char* field) const {
        const nlohmann::json users = World->AdminJson("GET", QStringLiteral("/admin/users"))["users"];
        for (const auto& u : users)
            if (u["Email"] == mail.toStdString()) return u[field];
        return {};
    }

private:
    TMessagePresenter FPrevious;
};

TEST_F(AuthServiceTest, LoginSendsTheTrimmedLowerCaseAddressAndInstallsTheSession) {
    // The user record is shared by the whole process. Without the reset, IsLoggedIn could be left
    // from an earlier test and the check on it further down would prove nothing.
    ResetUserInfo();
    TAuthService auth;
    ASSERT_TRUE(auth.UserLogin(QStringLiteral("  DEMO@Kavrena.TEST "), QString::fromLatin1(kDemoPassword),
                               kvtNormal));
    const auto logins = CallsOf("cLogin");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["args"]["User"], kDemoMail);
    // An e-mail login sends the SHA-256 digest, not the clear password; compare
    // MobileLoginSendsTheClearArguments.
    EXPECT_EQ(QString::fromStdString(logins[0]["args"]["Password"]),
              AuthService().HashWithSHA256(kDemoPassword));
    EXPECT_TRUE(QString::fromStdString(logins[0]["args"]["ABrowser"])
                    .startsWith(QStringLiteral("App:KavrenaStudio;")));
    TSessionInfo cached;
    ASSERT_TRUE(TCacheLib::LoadSession(cached));
    EXPECT_EQ(cached.UserId, QStringLiteral("  DEMO@Kavrena.TEST ")) << "the cache keeps the name as passed";
    EXPECT_EQ(auth.GetToken(), cached.Jwt);
    // ExpUtc is the token's exp claim unchanged, in Unix seconds, so the cache can judge expiry
    // without decoding the token again.
    EXPECT_EQ(cached.ExpUtc, auth.TokenValue(QStringLiteral("exp")).toLongLong());
    EXPECT_TRUE(auth.IsLoginSuccess());
    EXPECT_TRUE(UserInfo().IsLoggedIn);
    EXPECT_EQ(auth.GetHashedPassword(), AuthService().HashWithSHA256(kDemoPassword));
    EXPECT_EQ(auth.GetSecretKey().size(), 32);
    // The session GUID is the User claim already in SQL quotes, ready to be put into an EXEC
    // statement.
    EXPECT_EQ(auth.GetSessionGUID(), QuotedStrW(auth.TokenValue(QStringLiteral("User"))));
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(AuthServiceTest, RefusalsAndTheAddressGroupBox) {
    TAuthService auth;
    EXPECT_FALSE(auth.DoLogin(QString::fromLatin1(kDemoMail), QStringLiteral("wrong")));
    EXPECT_FALSE(auth.IsLoginSuccess());
    // After a refusal the stored hash is the word "none", not an empty string; code that reads it
    // has to expect that value.
    EXPECT_EQ(auth.GetHashedPassword(), QStringLiteral("none"));
    EXPECT_TRUE(Boxes.isEmpty()) << "an ordinary refusal is silent";

    // A setting, unlike a fault with "times", stays in force, so both of the logins that follow
    // get the same reply.
    World->Settings(R"({"login_reply":"-22"})");
    EXPECT_FALSE(auth.DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Uygulama Izin Verilen IP Grubunda Calismiyor!")});
    // Shown on the user-interface thread also when the login runs elsewhere.
    std::thread([&] {
        auth.DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword));
    }).join();
    // One text from the direct login and one from the worker. The join comes first, so the list is
    // not read while the other thread may still add to it.
    EXPECT_EQ(Boxes.size(), 2);
}

// The shape alone is not enough: "a.b.c" has its two dots but five characters and is refused,
// while "ab.c.d" with six is taken as a token.
TEST_F(AuthServiceTest, AReplyOfSixCharactersInTheTokensShapeIsAToken) {
    TAuthService auth;
    // Each rule serves one call, in the order given: the first login gets the five-character
    // reply, the second the six-character one.
    World->Faults(R"([{"match":"cLogin","body":"{\"value\":\"a.b.c\"}","times":1},
                      {"match":"cLogin","body":"{\"value\":\"ab.c.d\"}","times":1}])");
    EXPECT_FALSE(auth.DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)));
    EXPECT_TRUE(auth.DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)));
    EXPECT_EQ(auth.GetToken(), QStringLiteral("ab.c.d"));
    EXPECT_EQ(auth.GetSecretKey(), QString()) << "no claims, no key";
}

TEST_F(AuthServiceTest, ATokenTheCacheCannotReadRaisesAfterTheLogin) {
    // Readable claims but no exp, which the session cache needs for its ExpUtc.
    const QString noExpiry = TokenWith(R"({"User":"u"})");
    // The reply is JSON inside a JSON string, hence the escaped quotes around the token. The token
    // itself needs no escaping, because URL-safe base64 and dots contain neither quotes nor
    // backslashes.
    World->Faults(QByteArray(R"([{"match":"cLogin","body":"{\"value\":\")") + noExpiry.toLatin1() + "\\\"}\"}]");
    TAuthService auth;
    EXPECT_ANY_THROW(
        auth.UserLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword), kvtNormal));
    // UserLogin first logs in and then writes the cache. The exception comes from the second step
    // and does not undo the first, so a caller that catches it still holds a token.
    EXPECT_EQ(auth.GetToken(), noExpiry) << "the login installed it before the cache refused";
}

TEST_F(AuthServiceTest, ANotRememberedLoginKeepsNoSession) {
    TAuthService auth;
    ASSERT_TRUE(auth.UserLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword), kvtNormal));
    TSessionInfo cached;
    // Proves that there is a stored session to remove; otherwise the LoadSession check after the
    // second login would pass for the wrong reason.
    ASSERT_TRUE(TCacheLib::LoadSession(cached));
    // Another login without "Remember Me": the older session goes as well.
    ASSERT_TRUE(auth.UserLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword), kvtNormal,
                               false, false));
    EXPECT_FALSE(TCacheLib::LoadSession(cached));
    EXPECT_EQ(auth.GetSecretKey().size(), 32) << "signed in for this run";
    EXPECT_TRUE(UserInfo().IsLoggedIn);
    // Built from the token in memory, as the cache holds nothing at this point. The mail is passed
    // in and becomes the name of the session's user.
    const TSessionInfo now = auth.SignedInSession(QString::fromLatin1(kDemoMail));
    EXPECT_EQ(now.Jwt, auth.GetToken());
    EXPECT_GT(now.ExpUtc, TCacheLib::NowUnixUtc());
    // Clears the process-wide login flag that this test leaves set.
    ResetUserInfo();
}

TEST_F(AuthServiceTest, ADigestIsSentAsItIs) {
    TAuthService auth;
    const QString digest = TAuthService::HashWithSHA256(QString::fromLatin1(kDemoPassword));
    // The fourth argument says that the password is already a digest. Left out, the digest would
    // be hashed a second time and the server would refuse it.
    ASSERT_TRUE(auth.UserLogin(QString::fromLatin1(kDemoMail), digest, kvtNormal, true));
    EXPECT_EQ(CallsOf("cLogin")[0]["args"]["Password"], digest.toStdString());
    EXPECT_EQ(auth.GetHashedPassword(), digest);
}

TEST_F(AuthServiceTest, OfflineLoginSendsNothing) {
    // The .invalid domain is reserved and does not resolve, so the probe fails whatever network
    // the test machine has.
    Adjust([](TCloudSettings& s) { s.InternetProbeHost = QStringLiteral("no-such-host.invalid"); });
    TAuthService auth;
    EXPECT_FALSE(
        auth.UserLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword), kvtNormal));
    EXPECT_TRUE(World->Calls().empty());
}

TEST_F(AuthServiceTest, MobileLoginSendsTheClearArguments) {
    TAuthService auth;
    // The mobile login trims the blanks around the identifier but keeps its letter case, where the
    // e-mail login turns the address into lower case.
    ASSERT_TRUE(auth.UserLogin(QStringLiteral(" 5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F1A01 "),
                               QString::fromLatin1(kDemoPassword), kvtMobile));
    const auto calls = CallsOf("cLoginMobile");
    EXPECT_EQ(calls[0]["args"]["User"], "5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F1A01");
    EXPECT_EQ(calls[0]["args"]["Password"], kDemoPassword);
    EXPECT_FALSE(auth.IsLoginSuccess()) << "only an e-mail login sets it";
    EXPECT_EQ(auth.GetSecretKey().size(), 32);
}

// One account taken through its whole life. The steps depend on the state left by the one before:
// a resend answers "2" while the account waits for activation and "1" once it is active.
TEST_F(AuthServiceTest, RegistrationValidationAndReset) {
    TAuthService auth;
    const QString mail = QStringLiteral("new.member@kavrena.test");
    EXPECT_EQ(auth.DoRegister(QStringLiteral("New Member"), mail, QStringLiteral("secret12"), QString(),
                              QStringLiteral("0"), QStringLiteral("App:Kavrena")),
              QStringLiteral("2"));
    EXPECT_EQ(auth.ValMemResendActCode(mail), QStringLiteral("2"));
    // Read after the resend, so that it is the code in force even if a resend issues a new one.
    const std::string code = UserField(mail, "ActivationCode");
    EXPECT_EQ(auth.ValMemActCode(mail, QStringLiteral("000000x")), QStringLiteral("0"));
    EXPECT_EQ(auth.ValMemActCode(mail, QString::fromStdString(code)), QStringLiteral("1"));
    EXPECT_EQ(auth.ValMemResendActCode(mail), QStringLiteral("1"));
    EXPECT_EQ(auth.DoRecoverPassword(mail), QStringLiteral("2"));
    const std::string reset = UserField(mail, "ResetCode");
    // Two different new passwords are refused with "-2", and the refusal does not use up the reset
    // code: the same code succeeds in the next change.
    EXPECT_EQ(auth.DoChangePassword(mail, QString::fromStdString(reset), QStringLiteral("newpass1"),
                                    QStringLiteral("newpass2")),
              QStringLiteral("-2"));
    // The server sees digests alone. Equal passwords give equal digests, so it can still find that
    // the two entries differ.
    const auto change = CallsOf("cChangePassword")[0]["args"];
    EXPECT_NE(change["ANewPassword"], change["AReNewPassword"]) << "each password is hashed on its own";
    EXPECT_EQ(auth.DoChangePassword(mail, QString::fromStdString(reset), QStringLiteral("newpass1"),
                                    QStringLiteral("newpass1")),
              QStringLiteral("1"));
    // Closes the circle: the digest stored by the change is the one that an ordinary login sends.
    EXPECT_TRUE(auth.DoLogin(mail, QStringLiteral("newpass1")));
    EXPECT_EQ(CallsOf("cDoRegister")[0]["args"]["AGender"], "0");
}

// False from DoLogin means that the server answered and refused. A failed request or a reply that
// is not a contract reply raises instead, so callers must handle both.
TEST_F(AuthServiceTest, ContractFailuresRaise) {
    TAuthService auth;
    World->Faults(R"([{"match":"cLogin","status":500}])");
    EXPECT_THROW(auth.DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)),
                 EServiceContractError);
    World->Faults(R"([{"match":"cRecoverPassword","body":"<html>maintenance</html>"}])");
    EXPECT_THROW(auth.DoRecoverPassword(QString::fromLatin1(kDemoMail)), EServiceContractError)
        << "not a contract reply";
}

TEST_F(AuthServiceTest, MemberGuidNeedsAnEmailLogin) {
    TAuthService auth;
    // The message comes back in place of the GUID and nothing is raised, so a caller has to
    // compare or check IsLoginSuccess first.
    EXPECT_EQ(auth.GetUserGUID(), QStringLiteral("Login olmanız gerekir"));
    EXPECT_TRUE(World->Calls().empty()) << "nothing is sent before a login";
    ASSERT_TRUE(auth.DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)));
    EXPECT_EQ(auth.GetUserGUID(), QStringLiteral("5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F1A01"));
    EXPECT_EQ(auth.GetUserName(), QString::fromLatin1(kDemoMail));
    const auto profile = CallsOf("PrgProc_SG_GetMemberProfile");
    // Asking for the GUID sent one profile query; the user name was answered without another.
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(QString::fromStdString(profile[0]["statement"]),
              QStringLiteral("EXEC PrgProc_SG_GetMemberProfile ") + auth.GetSessionGUID() +
                  QStringLiteral(",''"));
}

TEST(TokenClaims, DecodingAndTheSessionKey) {
    TAuthService auth;
    // With no token the quotes are still there, so a statement built from the value keeps its
    // argument count.
    EXPECT_EQ(auth.GetSessionGUID(), QStringLiteral("''")) << "no token";
    EXPECT_EQ(auth.GetSessionGUIDWithoutTrnk(), QString());
    auth.SetToken(
        TokenWith(R"({"User":"3f2504e0-4f89-11d3-9a0c-0305e82c3301","exp":1767225600,"n":{"a":[1,"x"]}})"));
    // The 32 characters are one run of 15, "3f2504e04f25600", written twice and followed by its
    // first two. The run opens with the first ten hex digits of the User claim and closes with the
    // last five digits of exp, so a change in either claim gives another key.
    EXPECT_EQ(auth.GetSecretKey(), QStringLiteral("3fbd986fed651bc769659bd325a98eca"));
    EXPECT_EQ(auth.TokenValue(QStringLiteral("exp")), QStringLiteral("1767225600"));
    EXPECT_EQ(auth.TokenValue(QStringLiteral("n.a[1]")), QStringLiteral("x")) << "a path";
    EXPECT_EQ(auth.TokenValue(QStringLiteral("missing")), QString());
    EXPECT_EQ(auth.GetSessionGUID(), QStringLiteral("'3f2504e0-4f89-11d3-9a0c-0305e82c3301'"));
    // Dates count days from 1899-12-30, where 25569 is 1970-01-01. 1767225600 / 86400 is 20454,
    // which makes 46023 in UTC; the result is local time, so the difference left is the zone's
    // offset at that moment, for example 0.125 for three hours.
    EXPECT_DOUBLE_EQ(auth.TokenExpirationDate() - (25569.0 + 1767225600.0 / 86400.0),
                     QDateTime::fromSecsSinceEpoch(1767225600).toLocalTime().offsetFromUtc() / 86400.0);
    const QByteArray payload = auth.Payload();
    EXPECT_FALSE(auth.Decode(QStringLiteral("only.one")));
    EXPECT_EQ(auth.Payload(), payload) << "a failed decode changes nothing";
    // SetToken differs from a failed Decode: the unreadable text replaces the old token, and the
    // old claims go with it.
    auth.SetToken(QStringLiteral("not a token"));
    EXPECT_EQ(auth.TokenPayload(), QString());
    EXPECT_EQ(auth.TokenValue(QStringLiteral("User")), QString());
    // Both URL-safe characters and a missing '=' at once: three characters carry 18 bits, of which
    // the first 16 make the two bytes.
    EXPECT_EQ(TAuthService::Base64UrlDecode(QStringLiteral("-_8")), QByteArray("\xfb\xff"));
}

TEST(TokenClaims, ValuesFromReplies) {
    EXPECT_EQ(
        TAuthService::GetValueFromJSON(QStringLiteral(R"({"Member_GUID":"g","n":5})"), QStringLiteral("n")),
        QStringLiteral("5"));
    EXPECT_EQ(TAuthService::GetValueFromJSON(QStringLiteral(R"([{"Member_GUID":"g"},{"Member_GUID":"h"}])"),
                                             QStringLiteral("Member_GUID")),
              QStringLiteral("g"))
        << "a list reply's first record";
    // Stricter than TokenValue: unreadable text and an absent name both raise here, where a
    // missing claim just reads as empty.
    EXPECT_THROW(TAuthService::GetValueFromJSON(QStringLiteral("nope"), QStringLiteral("a")),
                 ECloudReplyError);
    EXPECT_THROW(TAuthService::GetValueFromJSON(QStringLiteral("{}"), QStringLiteral("a")), ECloudReplyError);
}

TEST(TokenClaims, ReadersSeeWholePairsWhileTheTokenChanges) {
    TAuthService auth;
    const QString a = TokenWith(R"({"User":"aaaaaaaa-aaaa","exp":1111111111})");
    const QString b = TokenWith(R"({"User":"bbbbbbbb-bbbb","exp":2222222222})");
    auth.SetToken(a);
    // The expected keys are taken while a single thread runs, so the readers compare against known
    // pairs.
    const QString keyA = auth.GetSecretKey();
    auth.SetToken(b);
    const QString keyB = auth.GetSecretKey();
    std::atomic<bool> stop{false}, mixed{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                // Token and key have to come from one Snapshot. Two separate getter calls could
                // fall on either side of a SetToken and give the token of one with the key of the
                // other.
                const auto pair = auth.Snapshot();
                if (!((pair.Token == a && pair.SecretKey == keyA) ||
                      (pair.Token == b && pair.SecretKey == keyB)))
                    mixed = true;
            }
        });
    // Even rounds set b and odd ones a, 2000 changes in all while four readers compare.
    for (int i = 0; i < 2000; ++i) auth.SetToken(i % 2 ? a : b);
    // Must come before the joins, as the readers loop until they see it.
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_FALSE(mixed);
}

TEST(LoginDescriptor, EditionPrefixes) {
    TCloudContext context;
    // The edition and the client descriptor set in this test belong to the context, so they go
    // into one of its own and not into the one other tests use.
    const TCloudContextScope own(context);
    EXPECT_EQ(EditionPrefix(0), QStringLiteral("App:Kavrena;"));
    EXPECT_EQ(EditionPrefix(1), QStringLiteral("App:KavrenaStudio;"));
    EXPECT_EQ(EditionPrefix(4), QStringLiteral("App:KavrenaForge;"));
    BuildAppId();
    ASSERT_TRUE(AppIdentity().startsWith(QStringLiteral("Linux PC|")));
    SetLoginClientDescriptor(QStringLiteral("WNRE:[127.0.0.1] XX100 SS"));
    // An edition without a prefix: the descriptor then begins with the application identity.
    SetLoginEditionId(7);
    EXPECT_EQ(LoginDescriptor(), AppIdentity() + QStringLiteral(";WNRE:[127.0.0.1] XX100 SS"));
    SetLoginEditionId(1);
    // The prefix brings its own semicolon, while the one between identity and client descriptor is
    // added in the joining.
    EXPECT_EQ(LoginDescriptor(), QStringLiteral("App:KavrenaStudio;") + AppIdentity() +
                                     QStringLiteral(";WNRE:[127.0.0.1] XX100 SS"));
}

} // namespace
