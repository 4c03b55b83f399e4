// The cloud client against a server that is broken or hostile: replies
// nested far too deep, a token with header lines in it, a redirect to
// somebody else, a reply without end or without measure, a NUL after the
// value. None of it crashes the client, leaks its session or is taken
// for an answer.

#include "cloud/auth_service.h"
#include "cloud/cloud_errors.h"
#include "cloud/cloud_statements.h"
#include "cloud/reachability.h"
#include "cloud/request_encoding.h"
#include "cloud_test_support.h"
#include "platform/net/service_contract_client.h"
#include "platform/rtl/json_reader.h"
#include "tests/support/loopback.h"

#include <QElapsedTimer>

using namespace kv;
using namespace kv::test;

namespace {

// The body as a JSON string, for a fault rule.
QByteArray Quoted(const QByteArray& body) {
    return QByteArray::fromStdString(nlohmann::json(body.toStdString()).dump());
}

QByteArray Nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

class HostileServer : public SignedInCloudTest {
protected:
    QString FirmsStatement() const {
        return ProcHead(QStringLiteral("ZBNCLOUD"), QStringLiteral("PrgProc_SG_Cloud_ListOfMemberFirms")) +
               QStringLiteral("''") + QLatin1Char(',') + AuthService().GetSessionGUID();
    }
    // The message of what the call raised (empty when it did not raise).
    template <class F> static QString Raised(F call) {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(HostileServer, DeepRepliesAreRefusedNotACrash) {
    // A login reply 100,000 deep (200 KB) and a profile reply 500,000 deep
    // once ended the client with SIGSEGV.
    World->Faults("[{\"match\":\"cLogin\",\"times\":1,\"body\":" + Quoted("{\"value\":" + Nested(100000) + "}") +
                  "}]");
    TAuthService auth;
    EXPECT_TRUE(Raised([&] { auth.DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)); })
                    .contains(QLatin1String(kJSONNestingTooDeep)));

    World->Faults("[{\"match\":\"GetMemberProfile\",\"times\":1,\"body\":" + Quoted(Nested(500000)) + "}]");
    EXPECT_TRUE(Raised([] { AuthService().GetUserGUID(); }).contains(QLatin1String(kJSONNestingTooDeep)));

    World->Faults("[{\"match\":\"btQuery\",\"times\":1,\"body\":" +
                  Quoted("[{\"a\":" + Nested(100000) + "}]") + "}]");
    EXPECT_TRUE(Raised([&] { AuthService().SendQuery2Server(FirmsStatement()); })
                    .contains(QLatin1String(kJSONNestingTooDeep)));
}

TEST_F(HostileServer, OnlyATokenOfTheServicesShapeSignsIn) {
    TAuthService auth;
    const QString token = AuthService().GetToken();
    const struct {
        QByteArray reply;
        const char* why;
    } refused[] = {
        {Quoted(token.toUtf8() + "\r\nX-Injected: 1\r\nX-Other: 2"), "header lines after the token"},
        {Quoted(token.toUtf8() + QByteArray(1, '\0')), "a NUL after the token"},
        {Quoted("123456"), "six characters that are no token"},
        {Quoted("a.b"), "two parts"},
        {Quoted(token.toUtf8() + QByteArray(9000, 'x')), "longer than the service ever issues"},
    };
    for (const auto& r : refused) {
        World->Faults("[{\"match\":\"cLogin\",\"times\":1,\"body\":" + Quoted("{\"value\":" + r.reply + "}") +
                      "}]");
        EXPECT_FALSE(auth.DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword))) << r.why;
        EXPECT_TRUE(auth.GetToken().isEmpty()) << r.why;
    }
    // A token of that shape still signs in.
    EXPECT_TRUE(auth.DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)));
}

TEST_F(HostileServer, ARedirectOfTheQueryTakesNothingElsewhere) {
    // On 307 a client that follows posts the body again: the statement key
    // and the token, to whoever the reply names.
    TLoopbackListener elsewhere(8);
    const QString target = QStringLiteral("http://127.0.0.1:%1/kavrenaservice/api/IApiService/btQuery").arg(elsewhere.Port);
    for (int status : {307, 308, 302}) {
        World->Faults(QStringLiteral(R"([{"match":"btQuery","times":1,"status":%1,"body":"","headers":{"Location":"%2"}}])")
                          .arg(status)
                          .arg(target)
                          .toUtf8());
        try {
            AuthService().SendQuery2Server(FirmsStatement());
            ADD_FAILURE() << status;
        } catch (const EServiceContractError& e) {
            EXPECT_EQ(e.StatusCode(), status);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("redirected to http://127.0.0.1:%1").arg(elsewhere.Port)))
                << e.Message().toStdString();
        }
    }
    EXPECT_FALSE(elsewhere.Contacted()) << "nothing arrived at the other port";
}

TEST_F(HostileServer, AnErrorThatRepeatsTheTokenShowsNoneOfIt) {
    const QString token = AuthService().GetToken();
    ASSERT_FALSE(token.isEmpty());
    World->Faults("[{\"match\":\"btQuery\",\"times\":1,\"status\":401,\"body\":" +
                  Quoted(R"({"error":{"code":"Unauthorized","message":"the token )" + token.toUtf8() +
                         R"( has expired"}})") +
                  "}]");
    const QString message = Raised([&] { AuthService().SendQuery2Server(FirmsStatement()); });
    EXPECT_TRUE(message.endsWith(QStringLiteral("the token *** has expired"))) << message.toStdString();
}

TEST_F(HostileServer, AReplyPastTheLimitEndsTheTransfer) {
    EXPECT_EQ(CloudSettings().MaxReplyBytes, 64 * 1024 * 1024) << "the default";
    Adjust([](TCloudSettings& s) { s.MaxReplyBytes = 4096; });
    World->Faults("[{\"match\":\"btQuery\",\"times\":1,\"body\":" +
                  Quoted("[{\"a\":\"" + QByteArray(5000, 'x') + "\"}]") + "}]");
    EXPECT_TRUE(Raised([&] { AuthService().SendQuery2Server(FirmsStatement()); })
                    .startsWith(QStringLiteral("Reply too large (limit 4096 bytes)")));
    EXPECT_TRUE(AuthService().SendQuery2Server(FirmsStatement()).startsWith(u"[{")) << "a reply within it";
}

TEST_F(HostileServer, ATricklingReplyEndsAtTheDeadline) {
    // A byte every half second keeps an idle time-out waiting for ever.
    Adjust([](TCloudSettings& s) {
        s.ServiceProbeConnectTimeout = 700;
        s.ServiceProbeResponseTimeout = 700;
        s.ContractResponseTimeout = 1000;
        s.ContractDeadline = 1500;
    });
    World->Faults(R"([{"match":"$model","chunk_delay_ms":500,"chunk_bytes":1},
                      {"match":"btQuery","chunk_delay_ms":500,"chunk_bytes":1}])");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(IsServiceReachable());
    EXPECT_LT(t.elapsed(), 2500) << "the probe's connection and response time-outs bound it whole";
    t.restart();
    EXPECT_THROW(AuthService().SendQuery2Server(FirmsStatement()), ENetHTTPClientException);
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_LT(t.elapsed(), 3500);
}

TEST_F(HostileServer, ANulAfterTheValueRefusesTheReply) {
    // The reply check once stopped at the NUL and loaded the first record.
    World->Faults("[{\"match\":\"btQuery\",\"times\":1,\"body\":" +
                  Quoted(QByteArray("[{\"a\":\"x\"}]\0[{\"a\":\"y\"}]", 23)) + "}]");
    EXPECT_THROW(AuthService().SendQuery2Server(FirmsStatement()), ECloudReplyError);
    World->Faults("[{\"match\":\"cRecoverPassword\",\"times\":1,\"body\":" +
                  Quoted(QByteArray("{\"value\":\"2\"}\0{\"value\":\"-1\"}", 27)) + "}]");
    EXPECT_THROW(AuthService().DoRecoverPassword(QString::fromLatin1(kDemoMail)), EServiceContractError);
}

} // namespace
