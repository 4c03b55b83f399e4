// The HTTP client against the cloud stand-in's static assets and its
// faults on demand, a TLS peer with a certificate nobody signed,
// connections that are refused or never answered, and recording peers on
// two loopback addresses for where redirects and plain http may go.

#include "platform/net/http_client.h"
#include "tests/support/cloudsim.h"
#include "tests/support/http_peer.h"
#include "tests/support/loopback.h"
#include "tests/support/spin_until.h"

#include <QElapsedTimer>
#include <functional>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::ClosedLoopbackPort;
using kv::test::TCloudSimWorld;
using kv::test::THttpPeer;
using kv::test::TPeerReply;
using kv::test::TPeerRequest;

namespace {

// Each test makes its own client and peer, and nothing carries over from one test to the next. A
// reply that arrives whole comes back as a THTTPResponse whatever its status, while a call that is
// refused, cut short or out of time raises ENetHTTPClientException, whose message and TimedOut()
// tell the cases apart. Time-outs, size limit, redirect policy and the leave for plain http are
// fields of the client, set before a call and changed between calls to show both sides of a rule.
// Peers that record what reaches them prove the negative cases: an exception alone would not show
// that nothing was sent.
TEST(HTTPClient, GetAndHeadOfAnAsset) {
    TCloudSimWorld world;
    THTTPClient http;
    const THTTPResponse get = http.Get(world.Url("/static/hello-logo.png"));
    EXPECT_EQ(get.StatusCode, 200);
    EXPECT_EQ(get.StatusText, QStringLiteral("OK"));
    EXPECT_EQ(get.HeaderValue("content-type"), QStringLiteral("image/png"));
    // The escape ends before the P, which is no hex digit, so this is the byte 0x89 followed by
    // PNG, the start of the PNG signature.
    EXPECT_TRUE(get.Content.startsWith("\x89PNG"));
    const THTTPResponse head = http.Head(world.Url("/static/hello-logo.png"));
    EXPECT_EQ(head.StatusCode, 200);
    EXPECT_TRUE(head.Content.isEmpty());
    // A reply to HEAD announces the length that GET would send, so the header has to match the
    // body fetched above although no body came with it.
    EXPECT_EQ(head.HeaderValue("Content-Length").toInt(), get.Content.size());
    EXPECT_EQ(http.Get(world.Url("/static/missing.png")).StatusCode, 404)
        << "a status is an answer, not an error";
}

TEST(HTTPClient, FaultsOnDemandArriveAsTheyAreSent) {
    TCloudSimWorld world;
    // Each rule serves one request, so the order of the three calls below matters: the first meets
    // the 500, the second the empty body, and the third finds no rule left and gets the file
    // itself.
    world.Faults(
        R"([{"match":"welcome","status":500,"times":1},{"match":"welcome","empty":true,"times":1}])");
    THTTPClient http;
    const THTTPResponse failed = http.Get(world.Url("/static/welcome.txt"));
    EXPECT_EQ(failed.StatusCode, 500);
    EXPECT_EQ(failed.StatusText, QStringLiteral("Internal Server Error"));
    const THTTPResponse empty = http.Get(world.Url("/static/welcome.txt"));
    EXPECT_EQ(empty.StatusCode, 200);
    EXPECT_TRUE(empty.Content.isEmpty());
    EXPECT_EQ(http.Get(world.Url("/static/welcome.txt")).ContentAsString(),
              QStringLiteral("Welcome to the Kavrena demo project.\n"));
}

TEST(HTTPClient, ResponseTimeoutIsAnIdleTimeout) {
    TCloudSimWorld world;
    // 37 bytes in pieces of 10, 150 ms apart: slow, but never idle for long.
    world.Faults(R"([{"match":"welcome","chunk_delay_ms":150,"chunk_bytes":10}])");
    THTTPClient http;
    // The 37 bytes come in four pieces (10, 10, 10 and 7), and each gap of 150 ms stays well below
    // the 1000 ms allowed.
    http.ResponseTimeout = 1000;
    EXPECT_EQ(http.Get(world.Url("/static/welcome.txt")).Content.size(), 37);

    world.Faults(R"([{"match":"welcome","delay_ms":1500}])");
    // The reply is now held back for 1500 ms against an allowance of 200, so the client gives up
    // long before the server speaks.
    http.ResponseTimeout = 200;
    try {
        http.Get(world.Url("/static/welcome.txt"));
        // FAIL records the failure and returns without throwing, so the handler below cannot
        // swallow it.
        FAIL() << "a silent server must time out";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_TRUE(e.TimedOut()) << e.Message().toStdString();
    }
}

TEST(HTTPClient, TransportFailuresRaise) {
    THTTPClient http;
    http.ConnectionTimeout = 1000;
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(http.Get(QStringLiteral("http://127.0.0.1:%1/x").arg(kv::test::ClosedLoopbackPort())),
                 ENetHTTPClientException);
    // The bound equals ConnectionTimeout: a client that sat the time-out through instead of
    // noticing the refusal would fail here.
    EXPECT_LT(t.elapsed(), 1000) << "a refused connection fails at once";
    // Addresses the client does not speak raise the same exception type as a broken connection, so
    // a caller needs one handler, and a local file is never returned as a reply.
    EXPECT_THROW(http.Get(QStringLiteral("file:///etc/hostname")), ENetHTTPClientException);
    EXPECT_THROW(http.Get(QStringLiteral("not an address")), ENetHTTPClientException);
}

TEST(HTTPClient, ReceiverSeesTheBodyAndCanStopIt) {
    TCloudSimWorld world;
    THTTPClient http;
    QByteArray seen;
    // The body may come in several pieces, so the receiver appends. The length is passed along
    // because the bytes may hold a NUL and need not end in one.
    const THTTPResponse r = http.Get(world.Url("/static/welcome.txt"), [&](const char* d, qsizetype n) {
        seen.append(d, n);
        return true;
    });
    EXPECT_EQ(seen.size(), 37);
    // What goes to a receiver is not collected in Content as well.
    EXPECT_TRUE(r.Content.isEmpty());
    // Stopping raises instead of returning a response, so a body cut short cannot be taken for a
    // whole one.
    EXPECT_THROW(http.Get(world.Url("/static/welcome.txt"), [](const char*, qsizetype) { return false; }),
                 ENetHTTPClientException);
}

TEST(HTTPClient, HttpsRefusesACertificateNobodySigned) {
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem"), cert = dir.filePath("cert.pem");
    QProcess req;
    // The certificate is signed with its own key, so no authority vouches for it. Without -nodes
    // the key would be encrypted and openssl would want a passphrase.
    req.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                                          "/CN=127.0.0.1", "-days", "1", "-keyout", key, "-out", cert});
    // The assertion ends the test here if openssl cannot be run or fails; without the two files
    // the server below could not start.
    ASSERT_TRUE(req.waitForFinished(30000) && req.exitCode() == 0);
    // The port was free when asked for, and s_server then binds it, so the number has to be known
    // before the server starts.
    const int port = kv::test::ClosedLoopbackPort();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("openssl"), {"s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(port),
                                             "-cert", cert, "-key", key, "-www", "-quiet"});
    ASSERT_TRUE(server.waitForStarted(5000));
    // s_server prints nothing with -quiet: try until the port takes connections.
    THTTPClient http;
    http.ConnectionTimeout = 2000;
    bool refusedForTheCertificate = false;
    bool answered = false;
    // Attempts made before the server listens raise as well. Only a message with one of the two
    // words ends the loop, so a refused connection is tried again and not mistaken for a refused
    // certificate. An answer ends it too, and then the expectation at the end fails.
    kv::test::SpinUntil([&] {
        try {
            http.Get(QStringLiteral("https://127.0.0.1:%1/").arg(port));
            answered = true;
        } catch (const ENetHTTPClientException& e) {
            refusedForTheCertificate =
                e.Message().contains(QStringLiteral("certificate"), Qt::CaseInsensitive) ||
                e.Message().contains(QStringLiteral("SSL"), Qt::CaseInsensitive);
        }
        return answered || refusedForTheCertificate;
    });
    // The server runs until it is killed; waiting afterwards lets the process end before its
    // QProcess object is destroyed.
    server.kill();
    server.waitForFinished();
    EXPECT_TRUE(refusedForTheCertificate);
}

TEST(HTTPClient, AHeaderWithALineBreakOrNulIsNeverSent) {
    // A bare listener is enough, since no request may get as far as a connection. Contacted() at
    // the end covers all six calls, two for each of the three values.
    kv::test::TLoopbackListener server(8);
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(server.Port);
    // The last value needs its length of 3: read as a C string it would end at the NUL and become
    // the harmless "a".
    for (const QByteArray& value : {QByteArray("Bearer t\r\nX-Injected: 1"), QByteArray("a\nb"),
                                    QByteArray("a\0b", 3)}) {
        THTTPClient http;
        try {
            http.Execute("POST", url, "{}", {{"Authorization", value}});
            // Hex keeps the control characters of the value visible in the failure text.
            ADD_FAILURE() << value.toHex().constData();
        } catch (const ENetHTTPClientException& e) {
            // The message names the header at fault but leaves out its value, which for this
            // header is a credential.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Authorization"))) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("Injected")));
        }
        // Headers set on the client pass the same check as those given to a single call, and a
        // line break in a name is as bad as one in a value.
        http.CustomHeaders = {{"X-Name\r\nX-Other", "v"}};
        EXPECT_THROW(http.Get(url), ENetHTTPClientException) << "names are checked too";
    }
    EXPECT_FALSE(server.Contacted());
}

// Gives the message of the exception a call raises, so that tests can compare it whole. A call
// that returns normally yields a marker text no message equals, which makes the comparison fail
// readably. Exceptions of other types pass through to the test framework.
QString Refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const ENetHTTPClientException& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

// One rule for every caller: on to the same origin with all the request
// carries; from http up to https of the same host without the caller's
// headers and body; nowhere else, and never down to http.
TEST(HTTPClient, ARedirectKeepsToItsOriginAndTheRequestsSecretsToIt) {
    // The second loopback address is a different host to the client, so any request recorded here
    // means that a redirect led away from its origin.
    THttpPeer other("127.0.0.2");
    const int closed = ClosedLoopbackPort();
    // The reply function reads the other peer and the closed port by reference. Both are declared
    // earlier and so outlive this peer.
    THttpPeer base("127.0.0.1", [&](const TPeerRequest& r) -> TPeerReply {
        if (r.Path == "/away") return {307, {{"Location", other.Url("/stolen").toUtf8()}}, "moved"};
        if (r.Path == "/here") return {308, {{"Location", "/there"}}, "moved"};
        if (r.Path == "/named") return {302, {{"Location", "http://localhost:" + QByteArray::number(closed)}}, {}};
        if (r.Path == "/up") return {307, {{"Location", "https://127.0.0.1:" + QByteArray::number(closed) + "/"}}, {}};
        // Echoing the body shows whether it made the hop along with the request.
        return {200, {}, "arrived " + r.Body};
    });
    const QByteArray body = R"({"password":"hunter2"})";
    const THTTPHeaders authorised{{"Authorization", "Bearer t-1"}};
    THTTPClient http;
    http.CustomHeaders = {{"X-Api-Key", "k-1"}};

    // A 308 keeps method and body, so the POST to /here is repeated at /there with the same JSON.
    EXPECT_EQ(http.Execute("POST", base.Url("/here"), body, authorised).Content, "arrived " + body);
    // The first request is the one to /here, the second the one to /there; without two of them the
    // index below would run past the end.
    ASSERT_EQ(base.Requests().size(), 2u);
    EXPECT_EQ(base.Requests()[1].Path, "/there");
    EXPECT_EQ(base.Requests()[1].Header("X-Api-Key"), "k-1") << "the same origin gets everything";
    EXPECT_EQ(base.Requests()[1].Header("Authorization"), "Bearer t-1");

    // Ports are known only at run time, so the texts hold BASE, OTHER and CLOSED, which the loop
    // replaces before comparing.
    const struct {
        const char* path;
        const char* refusal;
    } refused[] = {
        {"/away", "Redirect from http://127.0.0.1:BASE/away to http://127.0.0.2:OTHER/stolen refused: only the "
                  "same origin, or https of the same host, is followed"},
        {"/named", "Redirect from http://127.0.0.1:BASE/named to http://localhost:CLOSED refused: only the same "
                   "origin, or https of the same host, is followed"},
        {"/up", "Redirect from http://127.0.0.1:BASE/up to https://127.0.0.1:CLOSED/ refused: a body goes to no "
                "other origin"},
    };
    for (const auto& row : refused)
        EXPECT_EQ(Refusal([&] { http.Execute("POST", base.Url(QString::fromLatin1(row.path)), body, authorised); }),
                  QString::fromLatin1(row.refusal)
                      .replace("BASE", QString::number(base.Port))
                      .replace("OTHER", QString::number(other.Port))
                      .replace("CLOSED", QString::number(closed)))
            << row.path;
    // Refusing after contact would be too late: the message alone does not prove that the password
    // stayed here.
    EXPECT_TRUE(other.Requests().empty()) << other.Received().constData();
    // Without a body the step up to https is taken (the port is closed).
    const QString upgraded = Refusal([&] { http.Get(base.Url("/up")); });
    // The message names the https address, which shows that the step was taken and that the
    // connection failed, not the redirect.
    EXPECT_TRUE(upgraded.startsWith(QStringLiteral("Request to https://127.0.0.1:%1/ failed").arg(closed)))
        << upgraded.toStdString();

    // With this policy the 307 comes back as an ordinary response with its own body, and no origin
    // rule is consulted.
    http.Redirects = TRedirectPolicy::None;
    const THTTPResponse kept = http.Get(base.Url("/away"));
    EXPECT_EQ(kept.StatusCode, 307) << "a caller that follows none sees the redirect";
    EXPECT_EQ(kept.Content, "moved");
    EXPECT_TRUE(other.Requests().empty());
}

TEST(HTTPClient, RedirectStepsByOrigin) {
    const struct {
        const char* from;
        const char* to;
        TRedirectStep step;
    } steps[] = {
        {"https://a.example/x", "https://a.example/y?z", TRedirectStep::SameOrigin},
        {"https://a.example/x", "https://A.EXAMPLE:443/y", TRedirectStep::SameOrigin},
        {"http://a.example/x", "http://a.example:80/y", TRedirectStep::SameOrigin},
        {"http://a.example/x", "https://a.example/x", TRedirectStep::UpToHttps},
        {"http://a.example:8080/x", "https://a.example:8443/x", TRedirectStep::UpToHttps}, // the host decides
        {"https://a.example/x", "http://a.example/x", TRedirectStep::Refused},             // never down to http
        {"https://a.example/x", "https://b.example/x", TRedirectStep::Refused},
        {"https://a.example/x", "https://a.example:8443/x", TRedirectStep::Refused},
        {"http://a.example/x", "https://b.example/x", TRedirectStep::Refused},
        {"http://127.0.0.1/x", "http://localhost/x", TRedirectStep::Refused}, // another name, another origin
        {"http://a.example/x", "ftp://a.example/x", TRedirectStep::Refused},
        {"http://a.example/x", "not an address", TRedirectStep::Refused},
    };
    for (const auto& s : steps)
        EXPECT_EQ(RedirectStep(QString::fromLatin1(s.from), QString::fromLatin1(s.to)), s.step)
            << s.from << " -> " << s.to;
}

TEST(HTTPClient, PlainHttpGoesOnlyToThisMachineUnlessAllowed) {
    THttpPeer other("127.0.0.2");
    THTTPClient http;
    EXPECT_EQ(Refusal([&] { http.Get(other.Url("/x")); }), "Plain http to 127.0.0.2 is refused: use https");
    EXPECT_TRUE(other.Requests().empty());
    http.AllowPlainHttp = true;
    EXPECT_EQ(http.Get(other.Url("/x")).Content, "ok") << "the installation may allow it";
    THttpPeer here("127.0.0.1");
    // Withdrawn again, so that the last call passes because of the name localhost and not because
    // of the permission.
    http.AllowPlainHttp = false;
    EXPECT_EQ(http.Get(QStringLiteral("http://localhost:%1/x").arg(here.Port)).Content, "ok");
}

TEST(HTTPClient, TheWholeRequestHasADeadlineBesidesTheIdleTimeOut) {
    TCloudSimWorld world;
    // A byte every 300 ms: never idle for a second, never done in time.
    world.Faults(R"([{"match":"welcome","chunk_delay_ms":300,"chunk_bytes":1}])");
    THTTPClient http;
    http.ResponseTimeout = 1000;
    // At 300 ms a byte the 37 bytes would take about 11 seconds, and no gap reaches the idle limit
    // of 1000 ms, so only this deadline can end the call.
    http.TotalTimeout = 1200;
    QElapsedTimer t;
    t.start();
    try {
        http.Get(world.Url("/static/welcome.txt"));
        ADD_FAILURE() << "a trickling reply must end at the deadline";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_TRUE(e.TimedOut()) << e.Message().toStdString();
    }
    // The lower bound leaves 100 ms for timer inaccuracy. The upper one is far below the 11
    // seconds of the whole reply, so the transfer must have been cut.
    EXPECT_GE(t.elapsed(), 1100);
    EXPECT_LT(t.elapsed(), 3000);
}

TEST(HTTPClient, AReplyPastTheLimitEndsTheTransfer) {
    TCloudSimWorld world;
    THTTPClient http;
    http.MaxResponseSize = 37;
    EXPECT_EQ(http.Get(world.Url("/static/welcome.txt")).Content.size(), 37) << "the limit itself passes";
    // The file has 37 bytes, so the limit is inclusive: 37 lets it through and 36 raises.
    http.MaxResponseSize = 36;
    try {
        http.Get(world.Url("/static/welcome.txt"));
        ADD_FAILURE() << "one byte too many";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Reply too large (limit 36 bytes)")))
            << e.Message().toStdString();
    }
}

} // namespace
