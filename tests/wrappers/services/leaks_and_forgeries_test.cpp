// The web and messaging clients, one row for each way a request could take
// a secret where it does not belong, an error text could show one, or a
// message could claim another sender: each row goes through the classes a
// script uses, against loopback peers and a real broker started here
// (127.0.0.2 stands for another host), and names what it saw.

#include "environment/application_object.h"
#include "platform/net/soap_client.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "tests/support/http_peer.h"
#include "tests/wrappers/services/messaging_fixture.h"
#include "wrappers/services/chat_engine.h"
#include "wrappers/services/crypto_objects.h"
#include "wrappers/services/project_channel.h"
#include "wrappers/services/rest_client.h"
#include "wrappers/services/service_settings.h"
#include "wrappers/ui/http_requests.h"
#include "wrappers/ui/pro_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

using namespace kv;
using namespace kv::test;

namespace {

// Ports differ from run to run; the rows compare texts without them.
QString WithoutPorts(QString text) {
    static const QRegularExpression port(QStringLiteral(":\\d{2,5}\\b"));
    return text.replace(port, QStringLiteral(":N"));
}

QString ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    // A fixed text instead of an empty one, so that a call which wrongly succeeds is plain to see
    // in the row's result.
    return QStringLiteral("no error");
}

QString Got(const THttpPeer& peer) {
    // Returns everything the peer received and not just a count, so a failing row shows which
    // secret arrived.
    return peer.Requests().empty() ? QStringLiteral("nothing") : QString::fromUtf8(peer.Received());
}

QByteArray Png(int size) {
    // The size is what tells two pictures apart later: the rows compare widths, not pixels.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Takes the place of the real sleep, so that repeated download attempts cost the test no time.
void NoPause(int) {}

class LeaksAndForgeries : public MessagingTest {
protected:
    void TearDown() override {
        // All rows run inside one test, so this happens once, after the last of them. Until then a
        // row's channel settings and chat address stay as set, and a row that needs others sets
        // them itself.
        SetChannelSettingsForTest(nullptr);
        qunsetenv("KV_CHAT_BASE_URL");
        MessagingTest::TearDown();
    }
    static void UseGuardedBroker(const QString& password) {
        TChannelSettings s;
        s.Host = "127.0.0.1";
        // The guarded port is the broker's listener that asks for an account, which the rows about
        // senders depend on.
        s.Port = SharedBroker().GuardedPort;
        s.UseTLS = false;
        s.Password = password;
        SetChannelSettingsForTest(&s);
    }

public:
    // A 307 from the loopback base address to another host, after a POST
    // that carries a password and an API key.
    QString RestRedirect() {
        // Made before base, whose answer reads its address through a reference; being destroyed in
        // reverse order, it also outlives base.
        THttpPeer other("127.0.0.2");
        THttpPeer base("127.0.0.1", [&](const TPeerRequest&) {
            // A 307 asks the client to repeat the same method with the same body, so a client that
            // followed it would hand the password on.
            return TPeerReply{307, {{"Location", other.Url("/stolen").toUtf8()}}, {}};
        });
        TKVRest rest;
        rest.SetBaseURL(base.Url(QString()));
        rest.SetResource("login");
        rest.SetMethod(rmPOST);
        rest.AddHeader("X-Api-Key", "k-7f3a");
        rest.AddBody(R"({"password":"hunter2"})", "application/json");
        const QString error = ErrorOf([&] { rest.Execute(); });
        // Both halves count: the error tells that the client refused, and the peer's record that
        // nothing had been sent before that.
        return error + " | other host got " + Got(other);
    }

    QString HttpToAnotherHost() {
        THttpPeer other("127.0.0.2");
        THttpPeer base("127.0.0.1", [&](const TPeerRequest&) {
            return TPeerReply{302, {{"Location", other.Url("/x").toUtf8()}}, {}};
        });
        TKvHttp http(nullptr);
        // GetRequest returns a failure as a text starting with "Error:" and does not raise it, so
        // no ErrorOf is needed here.
        const QString direct = http.GetRequest(other.Url("/x"));
        // The first address is on loopback and allowed; only the redirect leads to the other host.
        // This shows that the rule is applied again after the first answer.
        const QString redirected = http.GetRequest(base.Url("/x"));
        return direct + " | " + redirected + " | other host got " + Got(other);
    }

    // Plain http from another host; then two hosts that serve a picture
    // of one name.
    QString PicturesByAddress() {
        const TSleepProc previous = SetSleepProc(&NoPause);
        // Both downloads use this one folder on purpose. If the file were named by "pic.png"
        // alone, the second picture could be taken from the first one's file and show width 2
        // instead of 3.
        QTemporaryDir folder;
        // This host would serve a valid picture, so only the client's refusal can explain that it
        // got no request.
        THttpPeer other("127.0.0.2", [](const TPeerRequest&) { return TPeerReply{200, {}, Png(2)}; });
        THttpPeer first("127.0.0.1", [](const TPeerRequest&) { return TPeerReply{200, {}, Png(2)}; });
        THttpPeer second("127.0.0.1", [](const TPeerRequest&) { return TPeerReply{200, {}, Png(3)}; });
        TBitmap a, b;
        const QString refused = ErrorOf([&] { pro::LoadImageFromURL(folder.path(), other.Url("/pic.png"), &a); });
        pro::LoadImageFromURL(folder.path(), first.Url("/pic.png"), &a);
        pro::LoadImageFromURL(folder.path(), second.Url("/pic.png"), &b);
        // The sleep procedure is shared by the whole process, so the former one is put back before
        // the row returns.
        SetSleepProc(previous);
        return refused + " | other host got " + Got(other) +
               QStringLiteral(" | widths %1 and %2").arg(a.Width()).arg(b.Width());
    }

    // A client of B's that leaves a will naming A, and one naming B, both
    // killed: what A's channel receives, once its own message came back.
    QString WillNamingAnotherSender() {
        UseGuardedBroker("pwA");
        RunMain(ScriptedChannel("ready"));
        // The channel's own message coming back proves that it is subscribed. Without this wait, a
        // forged will that never shows up would prove nothing.
        if (!SpinUntil([] { return Marks().contains("A|ready"); })) return "A is not on its channel";
        // Both wills are left by account B. The part before "!" is the sender the message claims,
        // so the first is false and the second true.
        for (const char* will : {"A!forged will", "B!gone"}) {
            const QString id = QStringLiteral("will-%1").arg(QLatin1String(will).left(1));
            QProcess peer;
            // The peer subscribes to a topic of no interest here, just to stay connected; its will
            // goes to P/room.
            peer.start("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(SharedBroker().GuardedPort), "-u",
                                         "B", "-P", "pwB", "-i", id, "-t", "P/none", "--will-topic", "P/room",
                                         "--will-payload", will});
            // The broker's log names the client once it has connected. Killed any earlier, the
            // peer would have left no will with the broker.
            if (!SpinUntil([&] { return SharedBroker().Log().contains(" as " + id + " "); })) return "no peer";
            // It has to be killed: after an orderly disconnect an MQTT broker discards the will
            // and publishes nothing.
            peer.kill();
            peer.waitForFinished();
        }
        // The honest will is sent last, so its arrival shows that the channel was still listening
        // after the forged one. A time-out needs no handling, as the text returned below then
        // lacks "B|gone" and the row fails.
        SpinUntil([] { return Marks().contains("B|gone"); });
        const QString seen = Marks().join(", ");
        AppObject()->MainScripter->ExecuteSubroutine("Done"); // its channel goes with it
        return seen;
    }

    // A script that makes a channel for E while D is signed in, on a
    // broker where both accounts have the installation's one password.
    QString ChannelForAnotherMember() {
        // With one password for both accounts the broker itself would let E in, so a refusal can
        // only come from the client.
        UseGuardedBroker("shared");
        AppObject()->FAppUserGUID = "D";
        const QString error = ErrorOf([&] {
            RunMain("var C;\r\nbegin C := TkvMQTT.Create(nil, 'P', 'E'); C.Connect end.");
        });
        // The script error wraps the reason between the unit's name and "when evaluating"; group 1
        // is the bare reason that the row expects.
        static const QRegularExpression reported(QStringLiteral("Main: (.*) when evaluating"));
        const auto refused = reported.match(error);
        // Without a refusal the broker's log decides what the row reports: either that E did sign
        // in, or whatever other error came up.
        if (!refused.hasMatch())
            return SpinUntil([] { return SharedBroker().Log().contains("u'E'"); }) ? "signed in as E" : error;
        // The counter-check: with the same settings D's own channel must connect, or the refusal
        // might only mean that no channel works at all.
        TkvMQTT* own = Form->AddNewMQTTConnection(nullptr, "Own");
        own->Connect();
        const bool up = SpinUntil([&] { return own->fConnected; });
        return refused.captured(1) + (up ? " | D's own channel connects" : " | D's own channel does not connect");
    }

    QString ChatKeyInTheReply() {
        THttpPeer service("127.0.0.1", [](const TPeerRequest&) {
            // The service repeats the key inside its error message, which the engine stores and
            // shows like any message.
            return TPeerReply{401, {{"Content-Type", "application/json"}},
                              R"({"error":{"message":"Incorrect API key provided: sk-live-4f9Q2"}})"};
        });
        qputenv("KV_CHAT_BASE_URL", service.Url(QString()).toUtf8());
        auto* engine = new TkvOpenAIEngine(Form);
        engine->ParentForm = Form;
        engine->SetToken("sk-live-4f9Q2");
        engine->SendAIMessage("Hello");
        if (!SpinUntil([&] { return !engine->IsTyping(); }, 10000)) return "no answer";
        // The error text is the last entry of the history. The row expects *** where the key stood
        // and the words around it unchanged.
        return engine->History().back().Content;
    }

    QString EmptySigningSecret() {
        TKVJWT jwt;
        jwt.SetClaim("sub", Variant(QStringLiteral("x")));
        TKVSHA2Hash sha;
        QString token, verified;
        // When signing raises, the assignment never happens and token stays empty; that is how the
        // return below tells a refusal from a token.
        const QString signing = ErrorOf([&] { token = jwt.CompactToken(QString(), 256); });
        // Writes "T" or "F" so that a plain mismatch differs from a refusal: verified stays empty
        // only if the call raised.
        const QString verifying = ErrorOf([&] { verified = sha.VerifyHMAC("data", QString(), "00") ? "T" : "F"; });
        // If a token was made after all, its first eight characters are enough to show it in the
        // failing row.
        return (token.isEmpty() ? signing : "signed " + token.left(8)) + " | " +
               (verified.isEmpty() ? verifying : "verified " + verified);
    }

    // A division by zero in a routine given an object: the report's stack.
    QString AddressesInTheReport() {
        // F is an object and is passed to P, so it lies on the stack when the division fails. The
        // report must give its class, where a raw pointer would show an address.
        const QString error = ErrorOf([&] {
            RunMain("var F;\r\nprocedure P(a, b); var z; begin z := 0; b := b div z end;\r\n"
                    "begin F := TkvForm.Create(nil); P(F, 1) end.");
        });
        const qsizetype at = error.indexOf(QStringLiteral("Stack content is:"));
        // Keeps the one line with the stack. If the heading is missing, the whole error is
        // returned, so the failing row shows what came instead.
        return at < 0 ? error : error.mid(at).section(QStringLiteral("\r\n"), 0, 0);
    }

    QString NewDatabaseUnderAnotherPassword() {
        const QString path = FRoot.filePath("fresh.db");
        TKvaApp* app = AppObject();
        const bool made = app->DBSQLiteConnect(path, "first");
        app->DBSQLiteConnect(":memory:", QString()); // lets the file go
        Dialogs.Clear();
        // The second connection uses the same path, so "False" means that the file made with
        // "first" was neither opened nor replaced by a new one.
        return QStringLiteral("made %1, another password opens it: %2")
            .arg(made ? "True" : "False", app->DBSQLiteConnect(path, "second") ? "True" : "False");
    }

    QString SoapTextsXmlCannotCarry() {
        THttpPeer service;
        TSoapInterfaceInfo info;
        info.Name = "ISafeRpc";
        info.Namespace = "urn:safe";
        info.SoapAction = "urn:safe#%operationName%";
        info.Operations.append({"Echo", "return", true});
        // The operation must be registered before Invoke can find it by interface and name.
        InvRegistry().RegisterInterface(info);
        THTTPRIO rio;
        rio.URL = service.Url("/soap");
        QStringList seen;
        // One of each kind outside XML 1.0: half a surrogate pair, two control characters, and a
        // code that is no character. Each follows an ordinary "a", so the check has to look beyond
        // the first character.
        for (const char16_t c : {u'\xD800', u'\x0001', u'\x000B', u'\xFFFE'})
            seen << ErrorOf([&] { rio.Invoke("ISafeRpc", "Echo", {{"Text", QStringLiteral("a") + QChar(c)}}); });
        // The count of 0 proves that the texts were refused before a request went out, and not by
        // the service.
        return seen.join(" | ") + " | the service got " + QString::number(service.Requests().size());
    }
};

TEST_F(LeaksAndForgeries, NoRedirectAddressOrMessageLeaksASecretOrForgesASender) {
    const struct {
        const char* name;
        // A pointer to a member of the fixture. The row functions are public because the test's
        // class, derived from the fixture, could not take the address of a protected member under
        // the fixture's own name.
        QString (LeaksAndForgeries::*run)();
        const char* expected;
    } rows[] = {
        {"REST follows no redirect to another host with the body and key", &LeaksAndForgeries::RestRedirect,
         "Error executing request: Redirect from http://127.0.0.1:N/login to http://127.0.0.2:N/stolen refused: "
         "only the same origin, or https of the same host, is followed | other host got nothing"},
        {"TKvHttp speaks plain http to this machine only, after a redirect too",
         &LeaksAndForgeries::HttpToAnotherHost,
         "Error: Plain http to 127.0.0.2 is refused: use https | Error: Redirect from http://127.0.0.1:N/x to "
         "http://127.0.0.2:N/x refused: only the same origin, or https of the same host, is followed | other host "
         "got nothing"},
        {"pictures come over https or loopback, and a name from two hosts is two files",
         &LeaksAndForgeries::PicturesByAddress,
         "http://127.0.0.2:N/pic.png Download failed after multiple attempts: Plain http to 127.0.0.2 is refused: "
         "use https | other host got nothing | widths 2 and 3"},
        {"a will naming another sender never arrives; an honest one does",
         &LeaksAndForgeries::WillNamingAnotherSender, "A|ready, B|gone"},
        {"a script cannot make a channel for another member", &LeaksAndForgeries::ChannelForAnotherMember,
         "The project channel speaks only for the signed-in member, not for \"E\" | D's own channel connects"},
        {"the chat key a service repeats is masked", &LeaksAndForgeries::ChatKeyInTheReply,
          "Incorrect API key provided: ***"},
        {"an empty signing secret is refused", &LeaksAndForgeries::EmptySigningSecret,
         "The signing secret is empty | The signing secret is empty"},
        {"a run-time error names objects, never their addresses", &LeaksAndForgeries::AddressesInTheReport,
         "Stack content is: [1,Object:TFrmKavrenaBasisForm,Null,Object:TFrmKavrenaBasisForm]."},
        {"a new encrypted database refuses another password", &LeaksAndForgeries::NewDatabaseUnderAnotherPassword,
         "made True, another password opens it: False"},
        {"SOAP refuses what XML 1.0 cannot carry, before sending", &LeaksAndForgeries::SoapTextsXmlCannotCarry,
         "The argument Text of Echo holds U+D800, which XML cannot carry | The argument Text of Echo holds U+0001, "
         "which XML cannot carry | The argument Text of Echo holds U+000B, which XML cannot carry | The argument "
         "Text of Echo holds U+FFFE, which XML cannot carry | the service got 0"},
    };
    for (const auto& row : rows) {
        // Marks is shared by the rows, and the will row returns all of it; a mark left from an
        // earlier row would change its text.
        Marks().clear();
        // A row that breaks off early returns its own short text, such as "no peer", which fails
        // here under the row's name while the remaining rows still run.
        EXPECT_EQ(WithoutPorts((this->*row.run)()), QString::fromUtf8(row.expected)) << row.name;
    }
}

} // namespace
