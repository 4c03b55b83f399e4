// The member-session check against the stand-in: offline, accepted,
// refused and renewed by the silent second sign-in, refused for good, and
// replies that say nothing.

#include "cloud/member_session.h"
#include "cloud_test_support.h"
#include "platform/base/user_info.h"

using namespace kv;
using namespace kv::test;

namespace {

class MemberSession : public SignedInCloudTest {
protected:
    void SetUp() override {
        SignedInCloudTest::SetUp();
        // UserInfo is shared by the whole process, so it is reset before and after each test to
        // keep credentials from carrying over.
        ResetUserInfo();
        // The remembered credential is the password's digest, with blanks
        // the check trims.
        UserInfo().UserName = QStringLiteral(" ") + QString::fromLatin1(kDemoMail);
        UserInfo().UserPassword =
            TAuthService::HashWithSHA256(QString::fromLatin1(kDemoPassword)) + QStringLiteral(" ");
    }
    void TearDown() override {
        ResetUserInfo();
        SignedInCloudTest::TearDown();
    }
    std::size_t Logins() const { return CallsOf("cLogin").size(); }
};

TEST_F(MemberSession, OfflineTheCachedSessionServes) {
    GoOffline();
    EXPECT_TRUE(CheckMemberSession());
    // The sign-in of SetUp is not a query, so zero means the check sent no statement at all.
    EXPECT_EQ(QueryCount(), 0u);
}

TEST_F(MemberSession, AcceptedSessionNeedsNoSignIn) {
    const std::size_t logins = Logins();
    EXPECT_TRUE(CheckMemberSession());
    // The session guid is appended exactly as GetSessionGUID returns it, with no quotes added
    // here.
    EXPECT_EQ(LastStatement(), QStringLiteral("EXEC ZBNDB..[PrgProc_MemberSessionControl] '',") +
                                   AuthService().GetSessionGUID());
    EXPECT_EQ(Logins(), logins);
}

TEST_F(MemberSession, RefusedSessionIsRenewedWithTheDigestAsItIs) {
    const QString oldToken = AuthService().GetToken();
    // Expires the session SetUp opened, while signing in still works. The remembered digest must
    // be sent unchanged: hashing it again would give another value and the sign-in would be
    // refused.
    World->Settings(R"({"expire_sessions":true})");
    const std::size_t logins = Logins();
    EXPECT_TRUE(CheckMemberSession());
    // Stops the test unless there is a second login, since back() below would otherwise read the
    // one from SetUp.
    ASSERT_EQ(Logins(), logins + 1) << "one silent sign-in";
    EXPECT_NE(AuthService().GetToken(), oldToken) << "a new session installed";
    EXPECT_EQ(CallsOf("cLogin").back()["args"]["User"], kDemoMail) << "the name trimmed";
}

TEST_F(MemberSession, RefusedSessionAndRefusedSignInIsFalse) {
    World->Settings(R"({"expire_sessions":true})");
    // A well-formed digest of another password, so the sign-in fails on the password and not on
    // the shape of the value.
    UserInfo().UserPassword = TAuthService::HashWithSHA256(QStringLiteral("changed elsewhere"));
    EXPECT_FALSE(CheckMemberSession());
}

TEST_F(MemberSession, RepliesWithoutAVerdictAreFalseWithoutASignIn) {
    const std::size_t logins = Logins();
    // In turn: a row without RESULT_ID, no rows, and a RESULT_ID that is not a number.
    for (const char* body : {R"([{"Other":1}])", "[]", R"([{"RESULT_ID":"x"}])"}) {
        World->Faults(QByteArray(R"([{"match":"MemberSessionControl","times":1,"body":)") +
                      QByteArray::fromStdString(nlohmann::json(body).dump()) + "}]");
        EXPECT_FALSE(CheckMemberSession()) << body;
    }
    // The remembered credentials would work here, so the unchanged login count shows that a 401
    // does not start a silent sign-in.
    World->Faults(R"([{"match":"MemberSessionControl","status":401,"times":1}])");
    EXPECT_FALSE(CheckMemberSession()) << "the service's refusal";
    EXPECT_EQ(Logins(), logins);
}

TEST_F(MemberSession, ATransientFailureKeepsTheSessionAndSaysTheServiceIsUnreachable) {
    // A user who then goes offline must still be able to start.
    const QString token = AuthService().GetToken();
    // With a limit of 300 ms, the reply delayed by 1500 ms below becomes a time-out.
    Adjust([](TCloudSettings& s) { s.ContractResponseTimeout = 300; });
    // One rule for each pass of the loop, used up in the order listed.
    World->Faults(R"([{"match":"MemberSessionControl","status":500,"times":1},
                      {"match":"MemberSessionControl","status":503,"times":1},
                      {"match":"MemberSessionControl","delay_ms":1500,"times":1}])");
    for (const char* why : {"500", "503", "a time-out"}) {
        // Emptied on each pass, so the comparison below demands exactly one message per failure.
        Boxes.clear();
        EXPECT_EQ(CheckMemberSessionVerdict(), TMemberSessionVerdict::Unreachable) << why;
        EXPECT_EQ(AuthService().GetToken(), token) << why;
        EXPECT_EQ(Boxes, QStringList{QStringLiteral("Please check your internet connection")}) << why;
    }
    // The single login is the one from SetUp.
    EXPECT_EQ(Logins(), 1u) << "no second sign-in for a failure that says nothing about the session";
}

} // namespace
