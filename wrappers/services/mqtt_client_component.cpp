/*
 * Makes the platform MQTT client usable from scripts by name. Property writes only fill this
 * object's fields; Connect copies them onto the platform client, whose status and publish events
 * come back through two private handlers that raise the script's events. Sending and subscribing
 * throw without a live connection, while unsubscribing is then skipped. The table at the end ties
 * script names to the members.
 */
#include "wrappers/services/mqtt_client_component.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"

#include <QUuid>

namespace kv {

QString Base64Lines(const QByteArray& bytes) {
    const QByteArray plain = bytes.toBase64();
    QByteArray out;
    // Counts one CR LF per full 76 characters: 120 bytes give 160 Base64 characters, so 160 + 160
    // / 76 * 2 = 164 are reserved, for lines of 76, 76 and 8.
    out.reserve(plain.size() + plain.size() / 76 * 2);
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        if (i) out += "\r\n";
        out += plain.mid(i, 76);
    }
    return QString::fromLatin1(out);
}

QString TrimmedTopic(const QString& topic) {
    return Trim(topic);
}

TkvMQTTClient::TkvMQTTClient(TComponent* AOwner) : TComponent(AOwner) {
    // Created with this component as its owner; the destructor only disconnects it and deletes
    // nothing.
    FMQTT = new TUxMQTTClient(this);
    FMQTT->SetOnConnectedStatusChanged(TUxMQTTStatusEvent::Bind<&TkvMQTTClient::HandleStatusChanged>(this));
    FMQTT->SetOnPublishReceived(TUxMQTTPublishEvent::Bind<&TkvMQTTClient::HandlePublishReceived>(this));
}

TkvMQTTClient::~TkvMQTTClient() {
    try {
        if (FMQTT->Connected()) {
            // The handlers go first, so that the status change caused by Disconnect cannot call a
            // script from an object being destroyed. An exception leaving the destructor would end
            // the program, hence the catch.
            FMQTT->SetOnConnectedStatusChanged(nullptr);
            FMQTT->SetOnPublishReceived(nullptr);
            FMQTT->Disconnect();
        }
    } catch (...) {
    }
}

void TkvMQTTClient::ApplySettings() {
    FMQTT->BrokerHostName = FBrokerHost;
    FMQTT->BrokerPort = FPort;
    // A blank GUID gets a new random ID at each call; a set one is passed on as it is. A broker
    // drops the older session when a second client arrives with the same ID, so two running
    // clients must not share one.
    FMQTT->ClientID = Trim(FClientGUID).isEmpty()
                          ? QStringLiteral("kv-") + QUuid::createUuid().toString(QUuid::WithBraces).toUpper()
                          : FClientGUID;
    FMQTT->Username = FUsername;
    FMQTT->Password = FPassword;
    FMQTT->KeepAlive = FKeepAliveEnabled;
    FMQTT->PingInterval = FKeepAliveInterval;
    FMQTT->AutoReconnect = FAutoReconnect;
    FMQTT->ReconnectInterval = FAutoReconnectInterval;
    FMQTT->PingTimeout = FPingTimeout;
    try {
        // Starts empty and is assigned below in either case, so switching WillEnabled off or
        // blanking the topic replaces the will of an earlier Connect.
        TUxMQTTWill will;
        const QString topic = Trim(FWillTopic);
        if (FWillEnabled && !topic.isEmpty()) {
            will.Topic = topic;
            will.Message = FWillMessage.toUtf8();
            // MQTT has only QoS 0, 1 and 2: 5 becomes 2 and -1 becomes 0.
            will.QoS = std::clamp(FWillQoS, 0, 2);
            will.Retain = FWillRetain;
            will.DelayInterval = FWillDelayInterval;
            will.MessageExpiryInterval = FWillMessageExpiryInterval;
            will.ContentType = FWillContentType;
            will.ResponseTopic = FWillResponseTopic;
            will.CorrelationData = FWillCorrelationData.toUtf8();
            // MQTT 5 defines 0 (unspecified bytes) and 1 (UTF-8 text); another number falls back
            // to 0.
            will.PayloadFormat = (FWillPayloadFormat == 0 || FWillPayloadFormat == 1) ? FWillPayloadFormat : 0;
        }
        FMQTT->Will = will;
    } catch (...) {
    }
    FMQTT->UseSSL = FUseSSL;
}

void TkvMQTTClient::Connect() {
    ApplySettings();
    FMQTT->Connect(true);
}

void TkvMQTTClient::Disconnect() {
    FMQTT->Disconnect();
}

void TkvMQTTClient::RequireConnected(const char* operation) const {
    // Asks the platform client itself, not FConnected, which changes only when a status event
    // arrives.
    if (!FMQTT->Connected())
        throw Exception(QStringLiteral("MQTT bağlı değil (") + QString::fromLatin1(operation) + QStringLiteral(")."));
}

void TkvMQTTClient::Subscribe(const QString& ATopic, std::int32_t AQoS) {
    RequireConnected("Subscribe");
    FMQTT->Subscribe(TrimmedTopic(ATopic), AQoS, soNone);
}

void TkvMQTTClient::Unsubscribe(const QString& ATopic) {
    // Returns quietly where Subscribe would throw, so clean-up code can call it after the
    // connection is gone.
    if (!FMQTT->Connected()) return;
    FMQTT->Unsubscribe(TrimmedTopic(ATopic));
}

void TkvMQTTClient::Publish(const QString& ATopic, const QString& APayload, std::int32_t AQoS, bool ARetain) {
    RequireConnected("Publish");
    FMQTT->Publish(TrimmedTopic(ATopic), APayload.toUtf8(), AQoS, ARetain);
}

void TkvMQTTClient::Send(const QString& APayload, std::int32_t AQoS, bool ARetain) {
    Publish(FChannel, APayload, AQoS, ARetain);
}

void TkvMQTTClient::SendStream(TStream* AStream, bool AAsBase64, std::int32_t AQoS, bool ARetain) {
    RequireConnected("SendStream");
    QByteArray bytes;
    // A null stream sends an empty payload; any other is read from its start, wherever the caller
    // left the position.
    if (AStream) {
        AStream->SetPosition(0);
        bytes = AStream->ReadAll();
    }
    // Without Base64 the bytes go as they are: text decoding would spoil
    // binary content.
    const QByteArray payload = AAsBase64 ? Base64Lines(bytes).toLatin1() : bytes;
    // With the default channel the topic is "general/stream". HandlePublishReceived recognises a
    // stream by that suffix.
    FMQTT->Publish(TrimmedTopic(FChannel + QStringLiteral("/stream")), payload, AQoS, ARetain);
}

void TkvMQTTClient::HandleStatusChanged(TObject*, bool AConnected, int) {
    // Set before the events fire, so a handler that reads Connected sees the new state.
    FConnected = AConnected;
    if (AConnected)
        FOnConnected(this);
    else
        FOnDisconnected(this);
}

void TkvMQTTClient::HandlePublishReceived(TObject*, int, const QString& ATopic, const QByteArray& APayload) {
    // The suffix is matched without regard to case, so "room/STREAM" counts too. The last argument
    // is always empty, since the platform event names no sender.
    if (ATopic.endsWith(QStringLiteral("/stream"), Qt::CaseInsensitive))
        FOnMessage(this, ATopic, QStringLiteral("[stream]"), QString());
    else
        FOnMessage(this, ATopic, QString::fromUtf8(APayload), QString());
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT_EVENT(TKVOnMessage, "Sender", "ATopic", "APayload", "ASenderClientID")

KV_REFLECT(TkvMQTTClient) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("Connect", &TkvMQTTClient::Connect);
    c.Method("Disconnect", &TkvMQTTClient::Disconnect);
    c.Method("Subscribe", &TkvMQTTClient::Subscribe, {"ATopic", "AQoS"});
    c.Method("Unsubscribe", &TkvMQTTClient::Unsubscribe, {"ATopic"});
    c.Method("Publish", &TkvMQTTClient::Publish, {"ATopic", "APayload", "AQoS", "ARetain"});
    c.Method("Send", &TkvMQTTClient::Send, {"APayload", "AQoS", "ARetain"});
    c.Method("SendStream", &TkvMQTTClient::SendStream, {"AStream", "AAsBase64", "AQoS", "ARetain"});
    // A getter only: FConnected follows the status events and is not for scripts to write.
    c.Property("Connected", &TkvMQTTClient::FConnected);
    c.Field("kvTagInt", &TkvMQTTClient::kvTagInt);
    c.Field("kvTagStr", &TkvMQTTClient::kvTagStr);
    using T = TkvMQTTClient;
    // In this block a write just changes the field and has no effect until ApplySettings copies
    // it, so a new broker setting needs a line there too. Channel is not copied: Send and
    // SendStream read it directly.
    c.Published("BrokerHost", &T::FBrokerHost, &T::FBrokerHost);
    c.Published("Port", &T::FPort, &T::FPort);
    c.Published("Username", &T::FUsername, &T::FUsername);
    c.Published("Password", &T::FPassword, &T::FPassword);
    c.Published("UseSSL", &T::FUseSSL, &T::FUseSSL);
    c.Published("ClientGUID", &T::FClientGUID, &T::FClientGUID);
    c.Published("Channel", &T::FChannel, &T::FChannel);
    c.Published("KeepAliveEnabled", &T::FKeepAliveEnabled, &T::FKeepAliveEnabled);
    c.Published("KeepAliveInterval", &T::FKeepAliveInterval, &T::FKeepAliveInterval);
    c.Published("AutoReconnect", &T::FAutoReconnect, &T::FAutoReconnect);
    c.Published("AutoReconnectInterval", &T::FAutoReconnectInterval, &T::FAutoReconnectInterval);
    c.Published("PingTimeout", &T::FPingTimeout, &T::FPingTimeout);
    c.Published("WillEnabled", &T::FWillEnabled, &T::FWillEnabled);
    c.Published("WillTopic", &T::FWillTopic, &T::FWillTopic);
    c.Published("WillMessage", &T::FWillMessage, &T::FWillMessage);
    c.Published("WillQoS", &T::FWillQoS, &T::FWillQoS);
    c.Published("WillRetain", &T::FWillRetain, &T::FWillRetain);
    c.Published("WillDelayInterval", &T::FWillDelayInterval, &T::FWillDelayInterval);
    c.Published("WillMessageExpiryInterval", &T::FWillMessageExpiryInterval, &T::FWillMessageExpiryInterval);
    c.Published("WillContentType", &T::FWillContentType, &T::FWillContentType);
    c.Published("WillResponseTopic", &T::FWillResponseTopic, &T::FWillResponseTopic);
    c.Published("WillCorrelationData", &T::FWillCorrelationData, &T::FWillCorrelationData);
    c.Published("WillPayloadFormat", &T::FWillPayloadFormat, &T::FWillPayloadFormat);
    c.Event("OnConnected", &T::FOnConnected);
    c.Event("OnDisconnected", &T::FOnDisconnected);
    c.Event("OnMessage", &T::FOnMessage);
}

} // namespace kv
