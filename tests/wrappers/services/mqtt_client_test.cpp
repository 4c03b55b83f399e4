// The general MQTT client: its settings as they reach the platform client,
// the will a peer sees after a lost connection, streams, the "/stream"
// rule, the Turkish errors, TLS verification, and the form's binding.

#include "platform/rtl/exceptions.h"
#include "tests/wrappers/services/messaging_fixture.h"
#include "wrappers/services/mqtt_client_component.h"

using namespace kv;
using namespace kv::test;

namespace {

// What a routine reads on the form: the message's sender fields.
void MarkMessage(TsxVirtualMachine&, void* form) {
    // The pointer is the one given to DefineMethod beside the function. The cast from void* is
    // unchecked, so only a TFrmKavrenaBasisForm may be registered with this routine.
    auto* f = static_cast<TFrmKavrenaBasisForm*>(form);
    Marks() << f->kvTopic + u'=' + f->kvPayload;
}

// Client only fills in fields. They reach the platform client through ApplySettings or Connect, so
// a test must change a setting before it calls either.
class MQTTClient_ : public MessagingTest {
protected:
    TkvMQTTClient* Client(const QString& name = "Mq") {
        TkvMQTTClient* c = Form->AddNewMQTTClient(Form, name);
        c->FBrokerHost = "127.0.0.1";
        c->FPort = std::uint16_t(SharedBroker().OpenPort);
        return c;
    }
    // Connect returns before the broker has answered, so the result comes from spinning the event
    // loop until Connected is true. False means the wait ran out.
    bool Connect(TkvMQTTClient* c) {
        c->Connect();
        return SpinUntil([&] { return c->Connected(); });
    }
    // An empty result stands for "nothing was thrown", so callers compare with "" to prove a call
    // was accepted. Exceptions of other types pass through and fail the test.
    static QString ErrorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
};

TEST_F(MQTTClient_, RefusesOperationsOfflineInTurkishAndIgnoresUnsubscribe) {
    TkvMQTTClient* c = Client();
    TBytesStream s(QByteArray("x"));
    EXPECT_EQ(ErrorOf([&] { c->Subscribe("a", 0); }), "MQTT bağlı değil (Subscribe).");
    EXPECT_EQ(ErrorOf([&] { c->Publish("a", "x", 0, false); }), "MQTT bağlı değil (Publish).");
    // Send reports itself as Publish, unlike SendStream, which has its own name in the message.
    EXPECT_EQ(ErrorOf([&] { c->Send("x", 0, false); }), "MQTT bağlı değil (Publish).");
    EXPECT_EQ(ErrorOf([&] { c->SendStream(&s, true, 0, false); }), "MQTT bağlı değil (SendStream).");
    EXPECT_EQ(ErrorOf([&] { c->Unsubscribe("a"); }), "");
}

TEST_F(MQTTClient_, TakesItsClientIDFromClientGUIDOrMakesANewOne) {
    TkvMQTTClient* c = Client();
    // A GUID of blanks counts as none, so an ID is generated.
    c->FClientGUID = "   ";
    c->ApplySettings();
    const QString first = c->PlatformClient()->ClientID;
    // 41 is 3 for "kv-" plus 38 for a GUID in braces: 32 digits, 4 hyphens and 2 braces.
    EXPECT_EQ(first.size(), 41);
    EXPECT_TRUE(first.startsWith("kv-{") && first.endsWith("}")) << first.toStdString();
    c->ApplySettings();
    EXPECT_NE(c->PlatformClient()->ClientID, first) << "new at every connect";
    c->FClientGUID = " dev 1 ";
    c->ApplySettings();
    EXPECT_EQ(c->PlatformClient()->ClientID, " dev 1 ") << "used with its blanks";
}

TEST_F(MQTTClient_, RegistersAWillOnlyWhenEnabledWithATopic) {
    struct Case {
        bool enabled;
        const char* topic;
        int qos;
        int format;
        const char* wantTopic;
        int wantQoS;
        int wantFormat;
    };
    // The first two rows register nothing, so the platform will keeps its empty topic, QoS 0 and
    // format -1. In the third the topic is trimmed, QoS 7 is brought down to 2 and the unknown
    // format 5 becomes 0. In the last QoS -3 is raised to 0 and format 1 is kept.
    const Case cases[] = {
        {false, "dev/state", 1, 0, "", 0, -1},
        {true, "  ", 1, 0, "", 0, -1},
        {true, " dev/state ", 7, 5, "dev/state", 2, 0},
        {true, "dev/state", -3, 1, "dev/state", 0, 1},
    };
    for (const Case& k : cases) {
        TkvMQTTClient* c = Client("");
        c->FWillEnabled = k.enabled;
        c->FWillTopic = k.topic;
        c->FWillQoS = k.qos;
        c->FWillPayloadFormat = k.format;
        c->ApplySettings();
        const TUxMQTTWill& w = c->PlatformClient()->Will;
        EXPECT_EQ(w.Topic, k.wantTopic) << k.topic;
        EXPECT_EQ(w.QoS, k.wantQoS) << k.qos;
        EXPECT_EQ(w.PayloadFormat, k.wantFormat) << k.format;
        // The first character of wantTopic tells whether a will is expected. No case sets a
        // message or a retain flag, so "offline" and true are what the client supplies by itself.
        EXPECT_EQ(w.Message, *k.wantTopic ? QByteArray("offline") : QByteArray());
        EXPECT_EQ(w.Retain, *k.wantTopic != 0);
        TObject::Free(c);
    }
}

TEST_F(MQTTClient_, APeerSeesTheWillWithItsPropertiesWhenTheSocketIsCut) {
    // The peer has to be subscribed before the cut. A later subscriber would get the retained
    // copy, with its retain flag set, and the expected line would not match.
    TSubscriberPeer peer(SharedBroker().OpenPort, "dev/#");
    ASSERT_TRUE(peer.WaitReady());
    TkvMQTTClient* c = Client();
    // With reconnecting on, the client could be up again before the last check sees it down.
    c->FAutoReconnect = false;
    c->FWillEnabled = true;
    c->FWillTopic = "dev/state";
    c->FWillQoS = 1;
    c->FWillContentType = "text/plain";
    c->FWillResponseTopic = "dev/answer";
    c->FWillCorrelationData = "c42";
    c->FWillPayloadFormat = 1;
    ASSERT_TRUE(Connect(c));
    // A broker publishes the will only when a connection ends without a proper DISCONNECT, so
    // calling Disconnect here would discard it.
    c->PlatformClient()->CutConnectionForTest();
    // The line's fields are topic, payload in hex, QoS, retain flag, content type, response topic,
    // correlation data and payload format. The hex 6f66666c696e65 spells "offline".
    ASSERT_TRUE(peer.WaitLines(1)) << SharedBroker().Log().toStdString();
    // Retained on the broker, delivered live with the flag cleared.
    EXPECT_EQ(peer.Lines().value(0), "dev/state|6f66666c696e65|1|0|text/plain|dev/answer|c42|1");
    EXPECT_TRUE(SpinUntil([&] { return !c->Connected(); }));
    // The broker serves the whole program, so a will left on it would reach the next subscriber to
    // "dev/#".
    Pub(SharedBroker().OpenPort, {"-t", "dev/state", "-r", "-n"}); // clear the retained will
}

TEST_F(MQTTClient_, ComesBackAfterALostConnectionWhenAskedTo) {
    int ups = 0;
    int downs = 0;
    TkvMQTTClient* c = Client();
    c->FAutoReconnect = true;
    c->FAutoReconnectInterval = 1;
    c->FKeepAliveEnabled = false; // 65535 s: the library cannot switch it off
    // Callable takes the address of the lambda, so both must stay named locals that live as long
    // as the client may call them.
    auto up = [&](TObject*) { ++ups; };
    auto down = [&](TObject*) { ++downs; };
    c->FOnConnected = TNotifyEvent::Callable(&up);
    c->FOnDisconnected = TNotifyEvent::Callable(&down);
    ASSERT_TRUE(Connect(c));
    c->PlatformClient()->CutConnectionForTest();
    ASSERT_TRUE(SpinUntil([&] { return downs == 1; }));
    ASSERT_TRUE(SpinUntil([&] { return ups == 2; }, 5000)) << "reconnected on the timer";
    EXPECT_TRUE(c->Connected());
    // A requested disconnect also fires the event, and does so before the call returns: the count
    // is checked without spinning.
    c->Disconnect();
    EXPECT_EQ(downs, 2);
}

TEST_F(MQTTClient_, PublishesTrimmedTopicsAndStreamsAsBase64Lines) {
    TSubscriberPeer peer(SharedBroker().OpenPort, "general/#");
    ASSERT_TRUE(peer.WaitReady());
    TkvMQTTClient* c = Client();
    ASSERT_TRUE(Connect(c));
    c->Publish("  general/a \t", "é", 1, false);
    QByteArray hundred(100, '\0');
    // The products wrap past 255 (37 * 7 = 259 is stored as 3) and many bytes are not valid UTF-8,
    // so any pass through text would change them.
    for (int i = 0; i < 100; ++i) hundred[i] = char(i * 7);
    TBytesStream s(hundred);
    // The position is left at the end to show that SendStream sends the whole stream, not just
    // what follows the position.
    s.SetPosition(100);
    c->SendStream(&s, true, 0, false);
    c->SendStream(&s, false, 0, false);
    ASSERT_TRUE(peer.WaitLines(3));
    const QStringList lines = peer.Lines();
    EXPECT_EQ(lines[0], "general/a|c3a9|1|0||||");
    const QString b64 = Base64Lines(hundred);
    // 100 bytes make 34 groups of four, 136 characters: a full line of 76, the line break of 2,
    // then the remaining 60.
    EXPECT_EQ(b64.size(), 76 + 2 + 60);
    EXPECT_EQ(b64.mid(76, 2), "\r\n");
    EXPECT_EQ(lines[1], "general/stream|" + QString::fromLatin1(b64.toLatin1().toHex()) + "|0|0||||");
    EXPECT_EQ(lines[2], "general/stream|" + QString::fromLatin1(hundred.toHex()) + "|0|0||||")
        << "raw bytes, not decoded text";
    // The client is connected here, so these three errors come from checks on the arguments, not
    // from the offline check.
    EXPECT_EQ(ErrorOf([&] { c->Publish("a/+", "x", 0, false); }).isEmpty(), false) << "a wildcard topic";
    EXPECT_EQ(ErrorOf([&] { c->Publish(" ", "x", 0, false); }).isEmpty(), false) << "an empty topic";
    EXPECT_EQ(ErrorOf([&] { c->Publish("a", "x", 3, false); }).isEmpty(), false) << "QoS over 2";
}

TEST_F(MQTTClient_, MessagesReachTheBoundRoutineWithStreamsHidden) {
    AppObject()->MainScripter->DefineMethod("MarkMessage", 0, tkNone, nullptr, {&MarkMessage, Form});
    // RunMain names the unit "Main", which is why the bindings below say "Main.Msg".
    RunMain("procedure Msg; begin MarkMessage end;\r\n"
            "procedure Up; begin Mark('up') end;\r\n"
            "procedure Down; begin Mark('down') end;\r\nbegin end.");
    TkvMQTTClient* c = Client();
    Form->AddNewEvent(c, tbeOnMQTTClientMessage, "Main.Msg");
    Form->AddNewEvent(c, tbeOnMQTTClientConnected, "Main.Up");
    Form->AddNewEvent(c, tbeOnMQTTClientDisconnected, "Main.Down");
    ASSERT_TRUE(Connect(c));
    // The shared broker's log also holds earlier tests' subscriptions, so the wait compares with a
    // count taken beforehand. Publishing before the SUBACK could lose messages, as they are not
    // retained.
    const int acks = SharedBroker().Logged("Sending SUBACK");
    c->Subscribe(" sensors/# ", 0);
    ASSERT_TRUE(SpinUntil([&] { return SharedBroker().Logged("Sending SUBACK") > acks; })) << "subscribed";
    // Only a last level equal to "stream", in whatever case, hides the payload: "sensors/streams"
    // keeps its "v".
    for (const char* topic : {"sensors/Stream", "sensors/streams", "sensors/a/STREAM"})
        ASSERT_EQ(Pub(SharedBroker().OpenPort, {"-t", topic, "-m", "v"}), 0);
    // Four marks are "up" and the three messages. Disconnecting earlier could cut off a message
    // still on its way.
    ASSERT_TRUE(SpinUntil([] { return Marks().size() >= 4; }));
    c->Disconnect();
    ASSERT_TRUE(SpinUntil([] { return Marks().size() >= 5; }));
    EXPECT_EQ(Marks(), QStringList({"up", "sensors/Stream=[stream]", "sensors/streams=v", "sensors/a/STREAM=[stream]",
                                    "down"}));
    EXPECT_EQ(Form->kvSenderClientID, "");
}

TEST_F(MQTTClient_, TLSVerifiesTheBrokersCertificateAndName) {
    struct Case {
        const char* host;
        bool knownCA;
        bool connects;
    };
    // The second case fails on the name alone, since its CA is known. The third has the right name
    // but a CA that did not sign the broker's certificate.
    for (const Case& k : {Case{"localhost", true, true}, Case{"127.0.0.1", true, false},
                          Case{"localhost", false, false}}) {
        TkvMQTTClient* c = Client("");
        c->FBrokerHost = k.host;
        c->FPort = std::uint16_t(SharedBroker().TlsPort);
        c->FUseSSL = true;
        c->FAutoReconnect = false;
        // The CA file goes straight to the platform client and must be set before Connect, because
        // the handshake checks against it.
        c->PlatformClient()->CAFile = k.knownCA ? SharedBroker().CAFile : SharedBroker().OtherCAFile;
        c->Connect();
        // A refused connection can only be shown by waiting out the whole time, hence the shorter
        // limit for those cases.
        EXPECT_EQ(SpinUntil([&] { return c->Connected(); }, k.connects ? 5000 : 1500), k.connects)
            << k.host << " known CA " << k.knownCA;
        TObject::Free(c);
    }
}

} // namespace
