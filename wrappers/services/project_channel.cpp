/*
 * Connects one member to one project's topics and marks messages so that receivers can tell who
 * sent them. The constructor sets up the working client, and Connect lends it the event handlers
 * kept on the published one. Text carries its sender before a "!" in the payload and streams carry
 * it in the topic; ReadMessage takes both apart into the Received fields. Sending depends on
 * fConnected, which is set from outside the class.
 */
#include "wrappers/services/project_channel.h"

#include "environment/application_object.h"
#include "platform/rtl/strings.h"
#include "platform/ui/dialogs.h"
#include "wrappers/services/service_settings.h"

#include <QRandomGenerator>

namespace kv {

QString TkvMQTT::SessionClientID(const QString& AUserGUID) {
    // The mask keeps 48 bits, at most 12 hex digits, and the padding fixes the length: 0x1a2b
    // becomes "000000001a2b".
    const quint64 suffix = QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull;
    return AUserGUID + u'-' + QString::number(suffix, 16).rightJustified(12, u'0');
}

namespace {

// The broker account, the client ID and every payload's sender prefix are
// the signed-in member's: with the installation's one password, any other
// GUID would sign in as that user and speak for him.
void CheckSignedInMember(const QString& AOwnerClientGUID) {
    const TKvaApp* app = AppObject();
    // Without an application object the member is empty, so every GUID but an empty one is
    // refused. The comparison is exact, letter case included.
    const QString member = app ? app->FAppUserGUID : QString();
    if (AOwnerClientGUID != member)
        throw Exception(QStringLiteral("The project channel speaks only for the signed-in member, not for \"%1\"")
                            .arg(AOwnerClientGUID));
}

} // namespace

// The member is checked before the component joins its owner.
TkvMQTT::TkvMQTT(TComponent* AOwner, const QString& AOwnerProjectGUID, const QString& AOwnerClientGUID)
    : TComponent((CheckSignedInMember(AOwnerClientGUID), AOwner)), OwnerProjectGUID(AOwnerProjectGUID),
      OwnerClientGUID(AOwnerClientGUID) {
    fMQTTClient.SetDefault(new TUxMQTTClient(this));
    MQTTClient = new TUxMQTTClient(this);
    // Read once per channel: a later change of the settings reaches only channels made after it.
    const TChannelSettings s = ChannelSettings();
    MQTTClient->ClientID = SessionClientID(OwnerClientGUID);
    MQTTClient->BrokerHostName = s.Host;
    MQTTClient->BrokerPort = s.Port;
    // replace edits in place, so it works on a copy of the constant template: "app-{user}" with
    // GUID 42 gives "app-42". A name without the mark is used as it stands.
    MQTTClient->Username = QString(s.UserName).replace(QStringLiteral("{user}"), OwnerClientGUID);
    MQTTClient->Password = s.Password;
    MQTTClient->UseSSL = s.UseTLS;
    MQTTClient->CAFile = s.CAFile;
}

TkvMQTT::~TkvMQTT() = default;

void TkvMQTT::Connect() {
    // A blank GUID would put the topics outside any project, as in "/news".
    if (Trim(OwnerProjectGUID).isEmpty()) {
        ShowMessage(QStringLiteral("Owner Project Must Be!"));
        return;
    }
    // Copied at each Connect, so handlers put on the published client later wait for the next one.
    MQTTClient->SetOnConnectedStatusChanged(fMQTTClient->OnConnectedStatusChanged());
    MQTTClient->SetOnPublishReceived(fMQTTClient->OnPublishReceived());
    MQTTClient->Connect(true);
}

void TkvMQTT::Disconnect() {
    MQTTClient->Disconnect();
}

bool TkvMQTT::CheckConnected() {
    // Connect and Disconnect leave this flag alone. Until it is set through the Connected
    // property, nothing is sent.
    if (fConnected) return true;
    ShowMessage(QStringLiteral("Not Connected"));
    return false;
}

std::uint16_t TkvMQTT::Publish(const QString& aTopic, const QString& aPayload) {
    if (!CheckConnected()) return 0;
    return std::uint16_t(MQTTClient->Publish(OwnerProjectGUID + u'/' + aTopic, Signed(aPayload), 0, false));
}

void TkvMQTT::Send(const QString& aPayload) {
    if (!CheckConnected()) return;
    MQTTClient->Publish(ChannelTopic(), Signed(aPayload), 0, false);
}

void TkvMQTT::SendStream(TStream* AStream) {
    QByteArray bytes;
    if (AStream) {
        // The whole stream is sent, whatever its position; a null one gives an empty payload.
        // Reading comes before the connection check, so a refused call moves the position too.
        AStream->SetPosition(0);
        bytes = AStream->ReadAll();
    }
    if (!CheckConnected()) return;
    // The bytes as they are: text decoding would spoil binary content.
    MQTTClient->Publish(ChannelTopic() + QStringLiteral("/Stream!") + OwnerClientGUID, bytes, 0, false);
}

QString TkvMQTT::GetVersionNumber(std::int8_t AMaj, std::int8_t AMin, std::int8_t ARel, std::int8_t ABld) {
    return QStringLiteral("%1.%2.%3.%4").arg(AMaj).arg(AMin).arg(ARel).arg(ABld);
}

void TkvMQTT::SubscribeChannel() {
    MQTTClient->Subscribe(ChannelTopic(), 0, soNone);
}

void TkvMQTT::ReadMessage(const QString& ATopic, const QByteArray& APayload) {
    QString sender;
    QString message;
    if (ATopic.contains(QStringLiteral("Stream!"))) {
        // The sender is what follows the first "!" of the topic: "P/general/Stream!U7" gives "U7".
        sender = ATopic.mid(ATopic.indexOf(u'!') + 1);
        fReceivedStream.Keep(new TBytesStream(APayload));
        message = QStringLiteral("Stream Received");
    } else {
        const QString text = QString::fromUtf8(APayload);
        // Only the first "!" separates: "U7!hi!there" gives sender "U7" and message "hi!there". A
        // payload without one is taken whole, with an empty sender.
        const qsizetype bang = text.indexOf(u'!');
        if (bang >= 0) {
            sender = text.left(bang);
            message = text.mid(bang + 1);
        } else {
            message = text;
        }
    }
    fReceivedFrom = sender;
    fReceivedTopic = ATopic;
    fReceivedMessage = message;
    // False marks an echo: a broker can deliver a client's own messages back to it, and a handler
    // can skip them by this flag.
    fReceivedAlright = sender != OwnerClientGUID;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TkvMQTT) {
    c.Constructor<TComponent*, QString, QString>("Create", {"AOwner", "AOwnerProjectGUID", "AOwnerClientGUID"});
    c.Method("Connect", &TkvMQTT::Connect);
    c.Method("Disconnect", &TkvMQTT::Disconnect);
    c.Method("Publish", &TkvMQTT::Publish, {"aTopic", "aPayload"});
    c.Method("Send", &TkvMQTT::Send, {"aPayload"});
    c.Method("SendStream", &TkvMQTT::SendStream, {"AStream"});
    c.Method("GetVersionNumber", &TkvMQTT::GetVersionNumber, {"AMaj", "AMin", "ARel", "ABld"});
    c.Field("kvTagInt", &TkvMQTT::kvTagInt);
    c.Field("kvTagStr", &TkvMQTT::kvTagStr);
    c.Published("kvMQTTClient", &TkvMQTT::fMQTTClient, &TkvMQTT::fMQTTClient);
    // Has a setter because the class never writes the flag itself.
    c.Published("Connected", &TkvMQTT::fConnected, &TkvMQTT::fConnected);
    c.Published("Channel", &TkvMQTT::fChannel, &TkvMQTT::fChannel);
    c.Published("ReceivedFrom", &TkvMQTT::fReceivedFrom, &TkvMQTT::fReceivedFrom);
    c.Published("ReceivedTopic", &TkvMQTT::fReceivedTopic, &TkvMQTT::fReceivedTopic);
    c.Published("ReceivedMessage", &TkvMQTT::fReceivedMessage, &TkvMQTT::fReceivedMessage);
    c.Published("ReceivedAlright", &TkvMQTT::fReceivedAlright, &TkvMQTT::fReceivedAlright);
    c.Published("ReceivedStream", &TkvMQTT::fReceivedStream, &TkvMQTT::fReceivedStream);
}

} // namespace kv
