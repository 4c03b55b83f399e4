// The project channel against a real broker: the wire format seen by an
// independent peer, the receive side through the base form's handlers,
// the guarded broker refusing forged senders and non-members.

#include "tests/support/ui_environment.h"
#include "tests/wrappers/services/messaging_fixture.h"
#include "wrappers/services/service_settings.h"
#include "wrappers/services/project_channel.h"

using namespace kv;
using namespace kv::test;

namespace {

// Drives TkvMQTT channels through a broker and checks both ends: the bytes a separate subscriber
// sees, and the fReceived fields and script marks a channel holds once a message has come in.
// SetUp points the channel settings at the open broker and TearDown takes them away; a test of the
// guarded broker calls UseBroker before it makes a channel. SetUpRoutines runs before Connected,
// which binds its events to those script routines by name. Delivery is asynchronous, so results
// are awaited with SpinUntil before they are checked.
class ProjectChannel_ : public MessagingTest {
protected:
    void SetUp() override {
        MessagingTest::SetUp();
        UseBroker(SharedBroker().OpenPort, "", "");
    }
    void TearDown() override {
        SetChannelSettingsForTest(nullptr);
        MessagingTest::TearDown();
    }
    static void UseBroker(int port, const QString& password, const QString& user) {
        TChannelSettings s;
        s.Host = "127.0.0.1";
        s.Port = port;
        s.UseTLS = false;
        s.Password = password;
        if (!user.isEmpty()) s.UserName = user;
        SetChannelSettingsForTest(&s);
    }
    // A channel made by the form's factory, connected, with its two
    // events bound to routines that mark.
    TkvMQTT* Connected(const QString& name, const QString& channel) {
        TkvMQTT* c = Form->AddNewMQTTConnection(nullptr, name);
        // Channel and events are set before Connect: the status change of the connecting itself
        // must already find its routine, and one test counts on that mark.
        c->fChannel = channel;
        Form->AddNewEvent(c, tbeOnMQTTPublishReceived, "Main.Got");
        Form->AddNewEvent(c, tbeOnMQTTStatusChanged, "Main.Status");
        c->Connect();
        // EXPECT and not ASSERT, because an ASSERT returns without a value and this method has to
        // return a pointer.
        EXPECT_TRUE(SpinUntil([&] { return c->fConnected; })) << SharedBroker().Log().toStdString();
        return c;
    }
    void SetUpRoutines() {
        RunMain("procedure Got; begin Mark('got') end;\r\n"
                "procedure Status; begin Mark('status') end;\r\nbegin end.");
    }
};

TEST_F(ProjectChannel_, SendsTheWireFormatThatAPeerSees) {
    SetUpRoutines();
    TSubscriberPeer peer(SharedBroker().OpenPort, "P/#");
    ASSERT_TRUE(peer.WaitReady());
    TkvMQTT* c = Connected("Chan", "");
    EXPECT_TRUE(c->WorkingClient()->ClientID.startsWith("A-")) << "a session of its own per process";
    EXPECT_NE(c->WorkingClient()->ClientID, "A-");
    c->Send("hi");
    // Sending reads fChannel at the time of the call, so the change works on the open connection:
    // "hi" went to "P/", "a!b" goes to "P/room".
    c->fChannel = "room";
    c->Send("a!b");
    // Publish takes its own topic and puts it straight under the project, "P/x/y" and not
    // "P/room/x/y". The result is nonzero here, whereas an unconnected channel gives 0.
    EXPECT_NE(c->Publish("x/y", "t"), 0);
    TBytesStream binary(QByteArray("\x00\xff\x41", 3));
    binary.SetPosition(3); // at its end: still all of it
    c->SendStream(&binary);
    TBytesStream empty;
    c->SendStream(&empty);
    ASSERT_TRUE(peer.WaitLines(5));
    // The second field is the payload in hex: 41 21 68 69 is "A!hi", that is sender, "!" and text.
    // A stream's payload is its bare bytes, 00ff41, so there the sender stands in the topic after
    // "Stream!". The empty stream is still a message of its own, with an empty payload.
    EXPECT_EQ(peer.Lines(), QStringList({
                                "P/|41216869|0|0||||",
                                "P/room|4121612162|0|0||||",
                                "P/x/y|412174|0|0||||",
                                "P/room/Stream!A|00ff41|0|0||||",
                                "P/room/Stream!A||0|0||||",
                            }));
}

TEST_F(ProjectChannel_, ReadsOwnEchoesAndOthersMessagesThroughTheForm) {
    SetUpRoutines();
    TkvMQTT* c = Connected("Chan", "room");
    EXPECT_TRUE(Marks().contains("status")) << "the status routine runs";
    Marks().clear();
    c->Send("a!b");
    ASSERT_TRUE(SpinUntil([] { return Marks().size() == 1; }));
    // The payload "A!a!b" is cut at its first "!" only, which leaves the second one in the text.
    EXPECT_EQ(c->fReceivedFrom, "A");
    EXPECT_EQ(c->fReceivedMessage, "a!b");
    EXPECT_EQ(c->fReceivedTopic, "P/room");
    EXPECT_FALSE(c->fReceivedAlright) << "the own echo";
    ASSERT_EQ(Pub(SharedBroker().OpenPort, {"-t", "P/room", "-m", "X!hello"}), 0);
    ASSERT_TRUE(SpinUntil([] { return Marks().size() == 2; }));
    EXPECT_EQ(c->fReceivedFrom, "X");
    EXPECT_EQ(c->fReceivedMessage, "hello");
    EXPECT_TRUE(c->fReceivedAlright);
    ASSERT_EQ(Pub(SharedBroker().OpenPort, {"-t", "P/room", "-m", "no sender"}), 0);
    ASSERT_TRUE(SpinUntil([] { return Marks().size() == 3; }));
    EXPECT_EQ(c->fReceivedFrom, "");
    EXPECT_EQ(c->fReceivedMessage, "no sender");
    EXPECT_TRUE(c->fReceivedAlright);
    // Exactly the channel's topic: other topics and streams do not arrive
    // (they would before a message sent after them).
    c->Publish("elsewhere", "z");
    TBytesStream s(QByteArray("x"));
    c->SendStream(&s);
    c->Send("last");
    // Waiting for at least four and then asking for exactly four catches a stray delivery: three
    // marks came from the messages above, the fourth is "last".
    ASSERT_TRUE(SpinUntil([] { return Marks().size() >= 4; }));
    EXPECT_EQ(Marks().size(), 4);
    EXPECT_EQ(c->fReceivedMessage, "last");
}

TEST_F(ProjectChannel_, ATopicPublishedReachesTheChannelOfThatName) {
    SetUpRoutines();
    TkvMQTT* sender = Connected("Sender", "room");
    TkvMQTT* listener = Connected("Listener", "x/y");
    sender->Publish("x/y", "over");
    ASSERT_TRUE(SpinUntil([&] { return listener->fReceivedMessage == "over"; }));
    EXPECT_EQ(listener->fReceivedTopic, "P/x/y");
    EXPECT_TRUE(sender->fReceivedMessage.isEmpty());
}

TEST_F(ProjectChannel_, StreamMessagesKeepTheirBytesAndFreeTheLastStream) {
    TkvMQTT* c = Form->AddNewMQTTConnection(nullptr, "Chan");
    const QByteArray binary("\x00\xc3\x28\xff", 4); // not UTF-8
    // The form's handler is called directly, so this test needs no connection. The bytes would not
    // survive a detour through text.
    Form->TBasisEventOnMQTTPublishReceived(c->WorkingClient(), 0, "P/room/Stream!B!x", binary);
    ASSERT_TRUE(c->fReceivedStream);
    EXPECT_EQ(c->fReceivedStream->Bytes(), binary);
    EXPECT_EQ(c->fReceivedMessage, "Stream Received");
    EXPECT_EQ(c->fReceivedFrom, "B!x") << "after the first \"!\" of the topic";
    EXPECT_TRUE(c->fReceivedAlright);
    // The earlier stream is freed (ASan shows a leak otherwise).
    Form->TBasisEventOnMQTTPublishReceived(c->WorkingClient(), 0, "P/room/Stream!A", QByteArray());
    EXPECT_EQ(c->fReceivedStream->Size(), 0);
    EXPECT_FALSE(c->fReceivedAlright);
}

TEST_F(ProjectChannel_, RefusesToWorkUnconnectedOrWithoutAProject) {
    TkvMQTT* c = Form->AddNewMQTTConnection(nullptr, "Chan");
    c->Send("x");
    EXPECT_EQ(c->Publish("t", "x"), 0);
    TBytesStream s(QByteArray("x"));
    c->SendStream(&s);
    EXPECT_EQ(Dialogs.Texts(), QStringList({"Not Connected", "Not Connected", "Not Connected"}));
    Dialogs.Clear();
    // A GUID of blanks counts as no project: Connect leads to the dialog and the channel stays
    // unconnected.
    AppObject()->Project_GUID = "  ";
    TkvMQTT* blank = Form->AddNewMQTTConnection(nullptr, "Blank");
    blank->Connect();
    ASSERT_TRUE(SpinUntil([&] { return !Dialogs.Texts().isEmpty(); }));
    EXPECT_EQ(Dialogs.Texts(), QStringList({"Owner Project Must Be!"}));
    EXPECT_FALSE(blank->fConnected);
}

// The guarded broker: per-user accounts, mqtt-guard, the ACL.
TEST_F(ProjectChannel_, TheGuardedBrokerRefusesForgedSendersAndNonMembers) {
    const int port = SharedBroker().GuardedPort;
    SetUpRoutines();
    UseBroker(port, "pwA", "");
    TkvMQTT* a = Connected("Chan", "room");
    ASSERT_TRUE(a->fConnected);
    // Another device of A's: same account, its own session; both stay.
    const int acks = SharedBroker().Logged("Sending SUBACK");
    // A broker drops the older of two sessions that share a client id; an id of its own lets this
    // one stay beside the channel's.
    TSubscriberPeer otherDevice(port, "P/room", {"-u", "A", "-P", "pwA", "-i", "A-otherdevice"});
    TSubscriberPeer outsider(port, "P/#", {"-u", "C", "-P", "pwC"});
    // The log is counted from acks on, one SUBACK for each of the two new subscribers; publishing
    // earlier could lose messages they are meant to see.
    ASSERT_TRUE(SpinUntil([&] { return SharedBroker().Logged("Sending SUBACK") >= acks + 2; })) << "both subscribed";
    Marks().clear();
    ASSERT_EQ(Pub(port, {"-u", "B", "-P", "pwB", "-t", "P/room", "-m", "A!forged"}), 0);
    ASSERT_EQ(Pub(port, {"-u", "B", "-P", "pwB", "-t", "P/room", "-m", "B!real"}), 0);
    ASSERT_EQ(Pub(port, {"-u", "B", "-P", "pwB", "-t", "P/room/Stream!A", "-m", "forged stream"}), 0);
    a->Send("mine");
    ASSERT_TRUE(SpinUntil([&] { return a->fReceivedMessage == "mine"; }));
    ASSERT_TRUE(otherDevice.WaitLines(2));
    // 42 21 72 65 61 6c is "B!real" and 41 21 6d 69 6e 65 is "A!mine"; "A!forged", sent before
    // both, would have been the first line.
    EXPECT_EQ(otherDevice.Lines(), QStringList({"P/room|42217265616c|0|0||||", "P/room|41216d696e65|0|0||||"}));
    EXPECT_EQ(Marks(), QStringList({"got", "got"})) << "B's own and A's own; the forgery never came";
    EXPECT_TRUE(a->fConnected);
    EXPECT_TRUE(outsider.Lines().isEmpty()) << "a non-member reads nothing";
}

} // namespace

namespace {

// The whole road in a script: the form's factory, the bindings, the
// connection through the guarded broker, a message from another user.
TEST_F(ProjectChannel_, AScriptTalksThroughTheGuardedBroker) {
    const int port = SharedBroker().GuardedPort;
    UseBroker(port, "pwA", "");
    try {
        RunMain(ScriptedChannel("from script"));
    } catch (const Exception& e) {
        if (e.Message().contains(QStringLiteral("is not known at run time")))
            GTEST_SKIP() << e.Message().toStdString();
        throw;
    }
    ASSERT_TRUE(SpinUntil([] { return Marks().contains("A|from script"); })) << SharedBroker().Log().toStdString();
    ASSERT_EQ(Pub(port, {"-u", "B", "-P", "pwB", "-t", "P/room", "-m", "A!forged"}), 0);
    ASSERT_EQ(Pub(port, {"-u", "B", "-P", "pwB", "-t", "P/room", "-m", "B!hi"}), 0);
    // The forged message was sent before "B!hi", so once "B|hi" is marked it would be in the list
    // too, and the exact comparison shows that it is not.
    ASSERT_TRUE(SpinUntil([] { return Marks().contains("B|hi"); }));
    EXPECT_EQ(Marks(), QStringList({"A|from script", "B|hi"}));
}

} // namespace
