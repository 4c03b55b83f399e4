#pragma once
// TkvMQTT: the project channel. Running copies of one project talk over
// MQTT under topics that begin with the project's GUID:
//
//   Send(text)          <project>/<Channel>                "<user>!<text>"
//   Publish(topic,text) <project>/<topic>                  "<user>!<text>"
//   SendStream(stream)  <project>/<Channel>/Stream!<user>  the raw bytes
//
// all at QoS 0, not retained. The working client connects with a client ID
// of its own (the user's GUID and a random suffix), so that a
// user's devices do not take over each other's session; the payloads and
// stream topics carry the user's GUID. The published client (kvMQTTClient)
// only carries the event handlers that the form factory sets; Connect
// copies them onto the working client.
//
// The user is always the signed-in member (the application object's
// AppUserGUID): a channel made for another GUID is refused with an error,
// so a script cannot sign in to the broker as someone else.
//
// ReceivedFrom is whatever the sender wrote: it names the real sender only
// on a broker that checks it against the signed-in account (tools/mqtt-guard),
// in published messages and wills alike.

#include "platform/packs/ux_mqtt_client.h"
#include "platform/rtl/component.h"
#include "platform/rtl/object_ref.h"
#include "platform/rtl/streams.h"

namespace kv {

class TkvMQTT : public TComponent {
    KV_OBJECT(TkvMQTT, TComponent)
public:
    TkvMQTT(TComponent* AOwner, const QString& AOwnerProjectGUID, const QString& AOwnerClientGUID);
    ~TkvMQTT() override;

    void Connect();
    void Disconnect();
    std::uint16_t Publish(const QString& aTopic, const QString& aPayload);
    void Send(const QString& aPayload);
    void SendStream(TStream* AStream);
    QString GetVersionNumber(std::int8_t AMaj, std::int8_t AMin, std::int8_t ARel, std::int8_t ABld);

    // The receive side, for the form's handlers: subscribing the channel
    // once connected, and reading one message into the Received* fields.
    void SubscribeChannel();
    void ReadMessage(const QString& ATopic, const QByteArray& APayload);

    // A working client's MQTT client ID: the user's GUID, "-", a random
    // suffix drawn for each channel, so that two channels (of one process or
    // of two devices) never share a broker session.
    static QString SessionClientID(const QString& AUserGUID);
    TUxMQTTClient* WorkingClient() const { return MQTTClient; }

    bool fConnected = false;
    TUxMQTTClient* MQTTClient = nullptr;
    QString fChannel;
    QString OwnerProjectGUID;
    QString OwnerClientGUID;
    QString fReceivedFrom;
    QString fReceivedTopic;
    QString fReceivedMessage;
    bool fReceivedAlright = false;
    // The last stream received, the channel's own; one a script puts here
    // stays the script's.
    TOwnedRef<TBytesStream> fReceivedStream;
    std::int32_t kvTagInt = 0;
    QString kvTagStr;
    // The channel's own, or one a script set while it lives.
    TDefaultedRef<TUxMQTTClient> fMQTTClient;

private:
    QString ChannelTopic() const { return OwnerProjectGUID + u'/' + fChannel; }
    QByteArray Signed(const QString& aPayload) const { return (OwnerClientGUID + u'!' + aPayload).toUtf8(); }
    bool CheckConnected();
};

} // namespace kv
