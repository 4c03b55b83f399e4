// Statements and the query transport: the reply rule, statements that go
// round through the stand-in, the faults of the transport, and many
// senders at once.

#include "cloud/cloud_errors.h"
#include "cloud/cloud_statements.h"
#include "cloud/notification_service.h"
#include "cloud/query_transport.h"
#include "cloud/request_encoding.h"
#include "cloud_test_support.h"
#include "platform/crypto/crypto_errors.h"
#include "platform/net/service_contract_client.h"

#include <thread>

using namespace kv;
using namespace kv::test;

namespace {

// The cut starts at the first adjacent "[{". For "NOTICE: ok" and its line break that drops 11
// characters and keeps the list behind them unchanged. An empty result is a normal answer and
// means that there are no records; replies that cannot be understood raise instead, as the next
// test shows.
TEST(QueryReply, CutsLeadingTextAndKeepsTheList) {
    struct {
        const char* Body;
        const char* Result;
        const char* Why;
    } rows[] = {
        {R"([{"a":"x"}])", R"([{"a":"x"}])", "one record"},
        {"NOTICE: ok\n[{\"a\":1},{\"a\":2}]", R"([{"a":1},{"a":2}])", "leading text goes, the rest stays"},
        {R"([{"a":"[1]","b":[1,2]}])", R"([{"a":"[1]","b":[1,2]}])", "brackets in values survive"},
        {"[]", "", "an empty list"},
        {"null", "", "the JSON null"},
        {R"({"Result_ID":0})", "", "JSON without a list"},
        {"[ {\"a\":1} ]", "", "no adjacent [{ in a list that is valid JSON"},
        {R"([{"a":"ş"}])", R"([{"a":"ş"}])", "UTF-8"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CutQueryReply(QByteArray(r.Body)), QString::fromUtf8(r.Result)) << r.Why;
}

TEST(QueryReply, RepliesOutsideTheProtocolRaise) {
    // In turn: nothing at all, a page that is not JSON, a list cut short, a list inside an object
    // (the cut would leave a stray closing brace), a list with a member that is no record, and a
    // byte that is not valid UTF-8.
    for (const char* body : {"", "<html>Service Unavailable</html>", R"([{"a":1)", R"({"value":[{"a":1}]})",
                             R"([{"a":1},2])", "[{\"a\":\"\xff\"}]"})
        EXPECT_THROW(CutQueryReply(QByteArray(body)), ECloudReplyError) << body;
}

class QueryTransport : public SignedInCloudTest {
protected:
    // Takes the statement in plain text. Encryption, the request and the cutting of the reply all
    // happen inside SendQuery2Server, so each test here runs the whole path.
    QString Send(const QString& statement) { return AuthService().SendQuery2Server(statement); }
};

TEST_F(QueryTransport, StatementsGoRoundThroughTheStandIn) {
    // The arguments are positional: the catalogue marker comes first and the session GUID second.
    // The GUID is added without quotes of its own, as in the other statements here.
    const QString firms =
        Send(ProcHead(QStringLiteral("ZBNCLOUD"), QStringLiteral("PrgProc_SG_Cloud_ListOfMemberFirms")) +
             CatalogueMarker() + QLatin1Char(',') + AuthService().GetSessionGUID());
    EXPECT_TRUE(firms.startsWith(QStringLiteral("[{\"Firm_GUID\":\"F1A2B3C4")));

    // A quote and non-ASCII letters inside a JSON literal, saved and read back.
    const QString save =
        ProcHead(QStringLiteral("zbncloud"), QStringLiteral("PrgProc_SG_Cloud_InsertUpdatePItem")) +
        CommonProcArgs() + QLatin1Char(',') +
        UnicodeLiteral(QStringLiteral(R"({"Item_Name":"O'Neil [ş]","Item_Price":3})"));
    const QString saved = Send(save);
    // The GUID the save returns becomes the filter of the next statement, so the record read back
    // is the one just written.
    const QString guid = AuthService().GetValueFromJSON(saved, QStringLiteral("Result_GUID"));
    const QString found =
        Send(ProcHead(QStringLiteral("zbncloud"), QStringLiteral("PrgProc_SG_Cloud_ListOfFirmProjectItems")) +
             CommonProcArgs2(guid, QString()));
    // The quote in the name was doubled for the SQL literal and must come back single, and the
    // brackets inside the value must survive the cutting of the reply.
    EXPECT_EQ(AuthService().GetValueFromJSON(found, QStringLiteral("Item_Name")),
              QStringLiteral("O'Neil [ş]"));

    const auto log = CallsOf("PrgProc_SG_Cloud_InsertUpdatePItem");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(QString::fromStdString(log[0]["statement"]), save) << "the stand-in decrypts what was composed";
    // One flag for each argument: CommonProcArgs gives four plain ones, and only the fifth, made
    // by UnicodeLiteral, is marked.
    EXPECT_EQ(log[0]["unicode"], nlohmann::json::parse("[false,false,false,false,true]"));
}

TEST_F(QueryTransport, CommonArgumentsAndHeads) {
    const QString session = AuthService().GetSessionGUID();
    // The four arguments are the marker, the session, the firm and the project, in this order.
    EXPECT_EQ(CommonProcArgs(), QStringLiteral("'',") + session + QStringLiteral(",'") + kDemoFirm +
                                    QStringLiteral("','") + kHelloProject + QStringLiteral("'"));
    SetCurrentFirmGuid(QString());
    SetCurrentProjectGuid(QString());
    // A missing firm or project still takes its place as an empty literal. Leaving it out would
    // move every later argument one position forward.
    EXPECT_EQ(CommonProcArgs(), QStringLiteral("'',") + session + QStringLiteral(",'',''"));
    // CommonProcArgs2 quotes its two texts itself, so callers pass them raw: "it's" turns into
    // 'it''s'.
    EXPECT_EQ(CommonProcArgs2(QStringLiteral("it's"), QStringLiteral("1=1")),
              QStringLiteral("'',") + session + QStringLiteral(",'','','it''s','1=1'"));
    // The trailing space is part of the head, because callers append the first argument directly.
    EXPECT_EQ(ProcHead(QStringLiteral("PrgProc_SG_DelMember")), QStringLiteral("EXEC PrgProc_SG_DelMember "));
    EXPECT_EQ(CatalogueMarker(), QStringLiteral("''"));
}

TEST_F(QueryTransport, WithoutASessionNothingIsSent) {
    AuthService().SetToken(QString());
    // Empties the log first, so that the check for no calls below counts only what the refused
    // statement does.
    World->Admin("DELETE", QStringLiteral("/admin/log"));
    // The exception type shows that the statement fails at the encryption step, before a request
    // is made.
    EXPECT_THROW(Send(QStringLiteral("EXEC PrgProc_SG_GetMemberProfile '',''")), ECryptoError);
    EXPECT_TRUE(World->Calls().empty());
}

TEST_F(QueryTransport, FaultsReachTheCaller) {
    const QString statement =
        ProcHead(QStringLiteral("ZBNCLOUD"), QStringLiteral("PrgProc_SG_Cloud_ListOfMemberFirms")) +
        QStringLiteral("''") + QLatin1Char(',') + AuthService().GetSessionGUID();
    // Each fault serves one request, so the order of this list is the order of the sends below:
    // status 500, empty body, cut body, slow body.
    World->Faults(R"([{"match":"btQuery","status":500,"times":1},{"match":"btQuery","empty":true,"times":1},
                      {"match":"btQuery","body":"[{\"Firm_GUID\":","times":1},
                      {"match":"btQuery","chunk_delay_ms":40,"chunk_bytes":40,"times":1}])");
    try {
        Send(statement);
        // Reached only if the send did not raise; without it a missing exception would pass
        // unnoticed.
        FAIL();
    } catch (const EServiceContractError& e) {
        EXPECT_EQ(e.StatusCode(), 500);
    }
    EXPECT_THROW(Send(statement), ECloudReplyError) << "an empty body";
    EXPECT_THROW(Send(statement), ECloudReplyError) << "a cut body";
    // The body comes in pieces of 40 bytes with 40 ms between them. A slow reply is not a fault as
    // long as data keeps arriving.
    EXPECT_TRUE(Send(statement).startsWith(QStringLiteral("[{"))) << "a slow body that keeps coming is whole";

    // The reply is held back for 2000 ms against a limit of 300 ms. A time-out has no status code,
    // so it arrives as the HTTP client's exception and not as the contract error caught above.
    Adjust([](TCloudSettings& s) { s.ContractResponseTimeout = 300; });
    World->Faults(R"([{"match":"btQuery","delay_ms":2000,"times":1}])");
    try {
        Send(statement);
        FAIL();
    } catch (const ENetHTTPClientException& e) {
        EXPECT_TRUE(e.TimedOut());
    }

    World->Settings(R"({"expire_sessions":true})");
    try {
        Send(statement);
        FAIL();
    } catch (const EServiceContractError& e) {
        EXPECT_EQ(e.StatusCode(), 401);
        EXPECT_FALSE(e.Message().contains(AuthService().GetToken())) << "no token in a message";
    }
    // The session check itself answers, so that the client can sign in again.
    EXPECT_EQ(Send(ProcHead(QStringLiteral("ZBNDB"), QStringLiteral("PrgProc_MemberSessionControl")) +
                   QStringLiteral("'',") + AuthService().GetSessionGUID()),
              QStringLiteral("[{\"RESULT_ID\":0}]"));
}

TEST_F(QueryTransport, EightSendersAtOnce) {
    std::vector<std::thread> threads;
    // Both vectors get their full size before a thread starts, and thread i writes only element i.
    // So no lock is needed and no element moves while it is written.
    std::vector<QString> replies(8);
    std::vector<std::string> errors(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // An exception that leaves a thread's function ends the whole process, so its text is
            // kept and checked after the join.
            try {
                // Each sender asks for its own number, so a reply handed to the wrong thread
                // shows: sender 3 must get [{"N":"3"}].
                const QString text = QStringLiteral("SELECT '%1' AS N FROM Items LIMIT 1").arg(i);
                replies[i] = AuthService().SendQuery2Server(
                    ProcHead(QStringLiteral("zbncloud"),
                             QStringLiteral("PrgProc_SG_Cloud_ListOfFirmProjectSQLSelect")) +
                    CommonProcArgs() + QLatin1Char(',') + QuotedStrW(text));
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        });
    // The threads hold references to the vectors, and the results may be read only once all of
    // them have finished.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(errors[i], "");
        EXPECT_EQ(replies[i], QStringLiteral("[{\"N\":\"%1\"}]").arg(i));
    }
}

TEST_F(QueryTransport, NotificationsAnswerTheirMessage) {
    const QString session = AuthService().GetSessionGUIDWithoutTrnk();
    EXPECT_FALSE(NotificationService()
                     .SendNotificationBySessionGuid(QStringLiteral("u1"), session, CurrentFirmGuid(),
                                                    CurrentProjectGuid(), QStringLiteral("Title"),
                                                    QStringLiteral("Body"))
                     .isEmpty());
    // An unknown session gives an empty message and no exception, so callers tell success from
    // failure by whether the text is empty.
    EXPECT_TRUE(NotificationService()
                    .SendNotificationByWithOutUsers(
                        QStringLiteral("unknown-session"), QStringLiteral("u1;u2"), CurrentFirmGuid(),
                        CurrentProjectGuid(), QStringLiteral("T"), QStringLiteral("B"))
                    .isEmpty());
    const auto sent = CallsOf("SendNotificationBySessionGuid");
    // The refused call went through the other method, so the log holds just one entry under this
    // name.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["args"]["SessionGuid"], session.toStdString());
    EXPECT_EQ(sent[0]["args"]["NotificationTitle"], "Title");
}

} // namespace
