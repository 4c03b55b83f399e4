// The scripts' REST client: its parameter model (one parameter per name),
// every method against the cloud stand-in's echo, the response fields
// after JSON, text, raw and empty replies, the errors (closed port, silent
// peer, unverified certificate, SSL-only protocols, plain http abroad),
// asynchronous completion and failure, and an object freed mid-request.

#include "platform/rtl/json.h"
#include "platform/rtl/threads.h"
#include "tests/support/cloudsim.h"
#include "tests/support/http_peer.h"
#include "tests/support/loopback.h"
#include "tests/wrappers/services/messaging_fixture.h"
#include "wrappers/services/rest_client.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using namespace kv;
using namespace kv::test;

namespace {

QStringList Lines(TStrings* list) {
    return list ? list->ToStringList() : QStringList();
}

// The parameters as "kind name=value" lines, in list order.
QStringList Params(const TKVRest& rest) {
    // Indexed by the numeric value of p.Kind, so the words must follow the order of the enum; a
    // kind added there needs a word here, or the lookup reads past the array.
    static const char* kinds[] = {"form", "segment", "header", "body", "query"};
    QStringList out;
    const TRESTRequestParameterList& params = rest.RestRequest().Params;
    for (int i = 0; i < params.Count(); ++i) {
        const TRESTRequestParameter& p = params.Item(i);
        out << QStringLiteral("%1 %2=%3").arg(kinds[p.Kind], p.Name, p.Stream ? "<stream>" : p.Value);
    }
    return out;
}

// Turns a raised Exception into its text, so that a test can compare success and failure alike;
// "no error" stands for a call that returned. Exceptions of other types pass through and fail the
// test.
std::string Message(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return "no error";
}

// Tries one TCP connection to the loopback port and closes it again without sending a byte; true
// means that something listens there. It is polled by SpinUntil, so a refusal is an ordinary
// false.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

nlohmann::json Echoed(const TKVRest& rest) {
    return nlohmann::json::parse(rest.Response().toStdString());
}

TEST(KVRestParameters, OneParameterPerNameAndExactLookups) {
    TKVRest rest;
    rest.AddHeader("X-Key", "1");
    rest.AddHeader("X-Key", "2");
    EXPECT_EQ(Lines(rest.ListHeaders()), QStringList({"X-Key:2"})) << "a second add replaces the first";

    // Adding matches names without regard to case and across kinds: "x-key" replaces the header
    // "X-Key", and kind, spelling and value all become the new ones.
    rest.AddQuery("x-key", "q");
    EXPECT_EQ(Params(rest), QStringList({"query x-key=q"})) << "a query of a header's name takes it over";
    EXPECT_EQ(rest.GetHeader("X-Key"), "");
    EXPECT_EQ(rest.GetQuery("X-KEY"), "") << "the object's own lookups count letter case";
    EXPECT_EQ(rest.GetQuery("x-key"), "q");

    rest.AddHeader("A", "1");
    TStrings* headers = rest.ListHeaders();
    TStrings* queries = rest.ListQuery();
    // The second call refills the list the first one returned, so headers now shows the queries. A
    // caller has to take what it needs before it asks for another listing.
    EXPECT_EQ(headers, queries) << "one list for every listing";
    EXPECT_EQ(Lines(queries), QStringList({"x-key:q"}));
    rest.AddUrlSegment("id", "7");
    rest.AddUrlSegment("ID", "8");
    EXPECT_EQ(Lines(rest.ListUrlSegment()), QStringList({"ID:8"})) << "a segment overwrites without a removal";
    rest.RemoveUrlSegment("id");
    EXPECT_EQ(rest.GetUrlSegment("ID"), "8") << "removal is exact in the name";
    rest.RemoveHeader("A");
    rest.RemoveQuery("x-key");
    EXPECT_EQ(Params(rest), QStringList({"segment ID=8"}));
}

TEST(KVRestParameters, BodiesAndFormFields) {
    TKVRest rest;
    TMemoryStream a, b;
    a.WriteBuffer("first", 5);
    b.WriteBuffer("second", 6);
    rest.SetStreamBody(&a);
    rest.SetStreamBody(&b);
    a.WriteBuffer("!", 1);
    EXPECT_EQ(Params(rest), QStringList({"body kvStreamBody=<stream>"}));
    // SetStreamBody stores under one fixed name, so b replaced a. The "!" went only into the
    // test's own stream and shows up later, when a is given again.
    EXPECT_EQ(static_cast<TMemoryStream*>(rest.StreamBody())->Bytes(), QByteArray("second"))
        << "the body is a copy taken when it was given";
    rest.SetBody("{}");
    EXPECT_EQ(Params(rest), QStringList({"body kvStreamBody=<stream>", "body kvBody={}"}));
    EXPECT_EQ(rest.RestRequest().Params.Find("kvBody", pkREQUESTBODY)->ContentType, "application/json");

    TStringList fields;
    fields.Add("name=Ayşe Yılmaz");
    fields.Add("city=");
    rest.SetFormDataBody(&fields);
    EXPECT_EQ(rest.Body(), "") << "form fields remove the text body";
    EXPECT_EQ(Lines(rest.FormDataBody()), QStringList({"name=Ayşe Yılmaz", "city="}));
    // This stores the stream under kvBody, the name SetBody uses, not under kvStreamBody;
    // ClearBody then removes both names and leaves the form fields.
    rest.AddStreamBody(&a, "text/plain");
    EXPECT_EQ(static_cast<TMemoryStream*>(rest.RestRequest().Params.Find("kvBody", pkREQUESTBODY)->Stream.get())
                  ->Bytes(),
              QByteArray("first!"));
    rest.ClearBody();
    EXPECT_EQ(Params(rest), QStringList({"form name=Ayşe Yılmaz", "form city="}));
    EXPECT_EQ(rest.StreamBody(), nullptr);
    rest.ClearParams();
    EXPECT_TRUE(Params(rest).isEmpty());

    rest.SetConnectTimeout(5000);
    EXPECT_EQ(rest.GetConnectTimeout(), 5000);
    EXPECT_EQ(rest.RestClient().ReadTimeout, 5000) << "the read time-out follows";
}

class KVRestEcho : public ::testing::Test {
protected:
    void SetUp() override { Rest.SetBaseURL(World.Url(QString())); }
    // Declared before Rest and therefore destroyed after it, so the server side outlives the
    // client that may still be using it.
    TCloudSimWorld World;
    TKVRest Rest;
};

TEST_F(KVRestEcho, EveryMethodSendsWhatTheRequestHolds) {
    const struct {
        TRESTRequestMethod Method;
        const char* Name;
        bool Body;
    } rows[] = {{rmGET, "GET", false}, {rmPOST, "POST", true}, {rmPUT, "PUT", true},
                {rmDELETE, "DELETE", false}, {rmPATCH, "PATCH", true}};
    Rest.SetResource("echo/items/{id}");
    // The slash and the space are part of the value. Encoded, they stay inside one segment, and
    // the echo shows the path decoded again.
    Rest.AddUrlSegment("id", "a b/ç");
    Rest.AddQuery("q", "x&y=ü");
    Rest.AddHeader("X-Token", "t 1");
    for (const auto& row : rows) {
        Rest.SetMethod(row.Method);
        // The body outlives an Execute, so without ClearBody the DELETE row would still hold the
        // body of the PUT before it.
        if (row.Body) Rest.SetBody(R"({"n":1})");
        else Rest.ClearBody();
        Rest.Execute();
        ASSERT_EQ(Rest.StatusCode(), 200) << row.Name;
        const nlohmann::json e = Echoed(Rest);
        EXPECT_EQ(e["method"], row.Name);
        EXPECT_EQ(e["path"], "/echo/items/a b/ç") << "the segment is sent encoded";
        // In the value "x&y=ü", & becomes %26, = becomes %3D and ü its two UTF-8 bytes, %C3%BC;
        // sent bare, the & would have started a second parameter.
        EXPECT_EQ(e["raw_query"], "q=x%26y%3D%C3%BC") << row.Name;
        EXPECT_EQ(e["headers"]["X-Token"], "t 1");
        EXPECT_EQ(e["headers"]["User-Agent"], "Kavrena TkvRest/1.0");
        if (row.Body) {
            EXPECT_EQ(e["body"], R"({"n":1})") << row.Name;
            EXPECT_EQ(e["content_type"], "application/json") << "the default content type";
        }
    }
    ASSERT_NE(Rest.JSONResponse(), nullptr);
    EXPECT_EQ(Rest.JSONResponse()->FindValue("method")->Value(), "PATCH");
}

TEST_F(KVRestEcho, FormFieldsGoToTheQueryOfAGetAndTheBodyOfAPost) {
    TStringList fields;
    fields.Add("a=1 2");
    fields.Add("b=ş");
    Rest.SetFormDataBody(&fields);
    Rest.SetResource("echo");
    // No method was set, so this goes out as a GET and the fields become the query; a space is
    // written %20, not +, in the query and in the form body alike.
    Rest.Execute();
    EXPECT_EQ(Echoed(Rest)["raw_query"], "a=1%202&b=%C5%9F");
    Rest.SetMethod(rmPOST);
    Rest.Execute();
    EXPECT_EQ(Echoed(Rest)["body"], "a=1%202&b=%C5%9F");
    EXPECT_EQ(Echoed(Rest)["content_type"], "application/x-www-form-urlencoded");

    // A body beside the fields: the fields move to the query.
    Rest.AddBody("payload", "text/plain");
    Rest.Execute();
    EXPECT_EQ(Echoed(Rest)["body"], "payload");
    EXPECT_EQ(Echoed(Rest)["raw_query"], "a=1%202&b=%C5%9F");

    // Two bodies: one multipart part each.
    TMemoryStream s;
    s.WriteBuffer("\x00\x01", 2);
    Rest.SetStreamBody(&s);
    // AddBody replaces "payload" under kvBody, and the stream stands under kvStreamBody, so there
    // are two bodies. Each name reappears as the name of its part.
    Rest.AddBody("text", "text/plain");
    Rest.Execute();
    const nlohmann::json e = Echoed(Rest);
    EXPECT_TRUE(QString::fromStdString(e["content_type"]).startsWith("multipart/form-data; boundary="));
    EXPECT_NE(e["body"].get<std::string>().find("name=\"kvStreamBody\""), std::string::npos);
    EXPECT_NE(e["body"].get<std::string>().find("name=\"kvBody\""), std::string::npos);
}

TEST_F(KVRestEcho, ResponseFieldsAfterJsonTextRawAndEmptyReplies) {
    Rest.SetResource("echo/text");
    Rest.Execute();
    EXPECT_EQ(Rest.Response(), "plain text, not JSON");
    EXPECT_EQ(Rest.JSONResponse(), nullptr);
    // The stream belongs to Rest. The pointer is kept past the next Execute only to ask
    // IsLiveObject about it; reading through it there would touch freed memory.
    TMemoryStream* text = Rest.StreamResponse();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Position(), 0);
    EXPECT_TRUE(Lines(Rest.GetResponseHeaders()).contains("Content-Type=text/plain; charset=utf-8"));

    // The length is given because the sample holds a zero byte; with 0x89 and 0xff, which are not
    // valid UTF-8 here, it would not survive a conversion to text either.
    const QByteArray binary("\x89PNG\r\n\x1a\n\x00\xff", 10);
    TMemoryStream body;
    body.WriteBuffer(binary.constData(), binary.size());
    Rest.SetResource("echo/raw");
    Rest.SetMethod(rmPOST);
    Rest.AddStreamBody(&body, "image/png");
    Rest.Execute();
    EXPECT_FALSE(IsLiveObject(text)) << "the next execution frees the previous stream";
    ASSERT_NE(Rest.StreamResponse(), nullptr);
    EXPECT_EQ(Rest.StreamResponse()->Bytes(), binary) << "the bytes exactly";

    Rest.SetResource("echo/empty");
    Rest.Execute();
    EXPECT_EQ(Rest.StatusCode(), 200);
    EXPECT_EQ(Rest.StreamResponse(), nullptr);
    EXPECT_EQ(Rest.JSONResponse(), nullptr);
    EXPECT_EQ(Rest.Response(), "");

    Rest.SetResource("echo/status/404");
    Rest.Execute();
    EXPECT_EQ(Rest.StatusCode(), 404) << "an error status is an answer";
    EXPECT_EQ(Rest.StatusText(), "Not Found");
    ASSERT_NE(Rest.JSONResponse(), nullptr);
}

TEST_F(KVRestEcho, FailuresRaiseWithTheRequestErrorText) {
    Rest.SetBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(ClosedLoopbackPort()));
    EXPECT_THAT(Message([&] { Rest.Execute(); }), ::testing::StartsWith("Error executing request: "));

    // Here the connection is made but no answer follows. SetConnectTimeout sets the read time-out
    // as well, and it is that one, 300 ms, that ends the wait.
    TLoopbackListener silent(4);
    Rest.SetBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(silent.Port));
    Rest.SetConnectTimeout(300);
    const std::string timedOut = Message([&] { Rest.Execute(); });
    EXPECT_THAT(timedOut, ::testing::StartsWith("Error executing request: No response from"));

    Rest.SetBaseURL(World.Url(QString()));
    Rest.SetSecureProtocols(THTTPSecureProtocols{SSL2, SSL3});
    EXPECT_EQ(Message([&] { Rest.Execute(); }),
              "Error executing request: SSL 2 and SSL 3 are not supported: allow TLS1, TLS11, TLS12 or TLS13");
    Rest.SetSecureProtocols(THTTPSecureProtocols{SSL3, TLS12, TLS13});
    EXPECT_EQ(Message([&] { Rest.Execute(); }), "no error") << "http ignores the TLS range";

    Rest.SetBaseURL("http://api.example.com");
    EXPECT_EQ(Message([&] { Rest.Execute(); }),
              "Error executing request: Plain http to api.example.com is refused: use https");
    Rest.SetBaseURL("");
    EXPECT_EQ(Message([&] { Rest.ExecuteAsync(); }), "Error executing request: No base URL is set")
        << "a request that cannot start raises at once";
}

// A peer that repeats the request's key (here in the address it redirects
// to) finds it masked in the error text, the async one too.
TEST_F(KVRestEcho, TheKeyARequestCarriedIsMaskedInItsErrorText) {
    THttpPeer base("127.0.0.1", [](const TPeerRequest& r) {
        return TPeerReply{302, {{"Location", "http://127.0.0.2/" + r.Header("X-Api-Key")}}, {}};
    });
    Rest.SetBaseURL(base.Url("/"));
    Rest.AddHeader("X-Api-Key", "k-5e1f");
    const QString expected = "Error executing request: Redirect from " + base.Url("/") +
                             " to http://127.0.0.2/*** refused: only the same origin, or https of the same host, "
                             "is followed";
    EXPECT_EQ(Message([&] { Rest.Execute(); }), expected.toStdString());
    Rest.ExecuteAsync();
    ASSERT_TRUE(SpinUntil([&] { return !Rest.StatusText().isEmpty(); }));
    EXPECT_EQ(Rest.StatusText(), expected);
}

// Through a proxy the request goes to the proxy, whole address first, with
// the proxy's account; the stand-in answers such requests as their target.
TEST_F(KVRestEcho, AProxyCarriesTheRequestAndItsAccount) {
    // Nothing listens at the target itself: only the proxy can answer.
    const QString worldPath = QUrl(World.Url(QString())).path();
    Rest.SetBaseURL(QStringLiteral("http://localhost:%1%2").arg(ClosedLoopbackPort()).arg(worldPath));
    Rest.SetResource("echo");
    Rest.SetProxyServer("127.0.0.1");
    Rest.SetProxyPort(TCloudSimWorld::Port());
    Rest.SetProxyUsername("proxy user");
    Rest.SetProxyPassword("secret");
    Rest.Execute();
    ASSERT_EQ(Rest.StatusCode(), 200);
    EXPECT_EQ(Echoed(Rest)["headers"]["Proxy-Authorization"],
              "Basic " + QByteArray("proxy user:secret").toBase64().toStdString());
}

// A TLS server whose certificate nobody signed: the client must refuse it.
TEST(KVRestTLS, AnUnsignedCertificateFails) {
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem"), cert = dir.filePath("cert.pem");
    QProcess make;
    make.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-days", "1",
                           "-keyout", key, "-out", cert});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const int port = ClosedLoopbackPort();
    QProcess server;
    server.start("openssl", {"s_server", "-quiet", "-www", "-accept", QString::number(port), "-key", key, "-cert", cert});
    ASSERT_TRUE(server.waitForStarted(5000));
    // waitForStarted tells only that the process runs. Connecting before it listens would fail
    // too, but with a refused connection instead of the certificate error wanted below.
    ASSERT_TRUE(SpinUntil([&] { return Accepts(port); }, 10000));
    TKVRest rest;
    rest.SetBaseURL(QStringLiteral("https://127.0.0.1:%1").arg(port));
    const std::string message = Message([&] { rest.Execute(); });
    EXPECT_THAT(message, ::testing::StartsWith("Error executing request: "));
    EXPECT_THAT(message, ::testing::HasSubstr("certificate"));
    server.kill();
    server.waitForFinished(5000);
}

// data is the address of the test's counter, so the counter must live until no completion can
// arrive any more. The checks of thread and sender run inside the callback, at each completion.
void CountCompletion(void* data, TObject* sender) {
    ++*static_cast<int*>(data);
    EXPECT_TRUE(IsMainThread());
    EXPECT_NE(dynamic_cast<TKVRest*>(sender), nullptr);
}

TEST_F(KVRestEcho, AsyncResultsAndFailuresArriveOnTheMainThread) {
    int completions = 0;
    Rest.OnCompleted = TNotifyEvent(&CountCompletion, &completions);
    Rest.SetResource("echo/async");
    Rest.ExecuteAsync();
    // Completions are delivered on the main thread, which is this one, so none can run before
    // SpinUntil lets the queue move.
    EXPECT_EQ(completions, 0) << "the call returns at once";
    ASSERT_TRUE(SpinUntil([&] { return completions == 1; }));
    EXPECT_EQ(Rest.StatusCode(), 200);
    EXPECT_EQ(Echoed(Rest)["path"], "/echo/async");

    Rest.SetBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(ClosedLoopbackPort()));
    Rest.ExecuteAsync();
    ASSERT_TRUE(SpinUntil([&] { return completions == 2; })) << "a failure completes too";
    // The earlier success left a status, a text and a stream; a failure clears them all, and the
    // error text takes the place of the status text.
    EXPECT_EQ(Rest.StatusCode(), 0);
    EXPECT_TRUE(Rest.StatusText().startsWith("Error executing request: ")) << Rest.StatusText().toStdString();
    EXPECT_EQ(Rest.Response(), "");
    EXPECT_EQ(Rest.StreamResponse(), nullptr);
}

TEST_F(KVRestEcho, FreeingDuringARequestCancelsIt) {
    World.Faults(R"([{"match":"echo","delay_ms":3000}])");
    int completions = 0;
    auto* rest = new TKVRest();
    rest->OnCompleted = TNotifyEvent(&CountCompletion, &completions);
    rest->SetBaseURL(World.Url(QString()));
    rest->SetResource("echo");
    const std::size_t calls = World.Calls().size();
    rest->ExecuteAsync();
    // Waits until the server has counted the request, so that Free meets it during the 3000 ms
    // delay and not before it was sent. The limit of 2000 ms lies below that delay: waiting for
    // the answer would exceed it.
    ASSERT_TRUE(SpinUntil([&] { return World.Calls().size() > calls; })) << "the request is under way";
    QElapsedTimer waited;
    waited.start();
    TObject::Free(rest);
    EXPECT_LT(waited.elapsed(), 2000) << "the worker is cancelled, not waited out";
    // Freeing joined the worker: whatever it handed over is queued by now.
    ASSERT_TRUE(SpinUntilHandedOverRan());
    // Checked only after the queued calls have run, since a count of 0 before that would prove
    // nothing.
    EXPECT_EQ(completions, 0);
}

// The end-to-end path: a script of a prepared scripter drives the object.
class KVRestScript : public ScriptedServiceTest {};

TEST_F(KVRestScript, AScriptPostsAndReadsTheAnswerSyncAndAsync) {
    TCloudSimWorld world;
    // The script runs to its end with the async request still open: the first four marks are the
    // synchronous part, and Done adds two more when the main thread spins. Done frees R from
    // within R's own OnCompleted, so the object must bear being freed while its event runs. %1 is
    // the base URL.
    RunMain(QStringLiteral("var R: TKVRest;\r\n"
                           "procedure Done(Sender); begin Mark(R.StatusCode); "
                           "Mark(R.JSONResponse.FindValue('body').Value); R.Free end;\r\n"
                           "begin R := TKVRest.Create; R.BaseURL := '%1'; R.Resource := 'echo/{kind}';\r\n"
                           "R.AddUrlSegment('kind', 'order'); R.Method := rmPOST; R.Body := '{\"id\":5}';\r\n"
                           "R.Execute; Mark(R.StatusCode); Mark(R.JSONResponse.FindValue('path').Value);\r\n"
                           "Mark(R.ListHeaders.Count); R.SetConnectTimeout(4000); Mark(R.ConnectTimeout);\r\n"
                           "R.OnCompleted := 'Done'; R.ExecuteAsync end.")
                .arg(world.Url(QString()))
                .toUtf8()
                .constData());
    EXPECT_EQ(Marks(), QStringList({"200", "/echo/order", "0", "4000"}));
    ASSERT_TRUE(SpinUntil([] { return Marks().size() == 6; }));
    EXPECT_EQ(Marks().mid(4), QStringList({"200", "{\"id\":5}"}));
}

} // namespace
