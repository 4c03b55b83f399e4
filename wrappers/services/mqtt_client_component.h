#pragma once
// TkvMQTTClient: a script's client of any MQTT broker. The settings are
// published properties that take effect at the next Connect; the outcome
// and incoming messages arrive through OnConnected, OnDisconnected and
// OnMessage. It adds no format of its own, except that a topic ending in
// "/stream" carries a stream whose content does not reach the script.

#include "platform/packs/ux_mqtt_client.h"
#include "platform/rtl/component.h"
#include "platform/rtl/method.h"
#include "platform/rtl/reflection_types.h"
#include "platform/rtl/streams.h"

namespace kv {

using TKVOnMessage =
    Event<void(TObject* Sender, const QString& ATopic, const QString& APayload, const QString& ASenderClientID)>;
const TTypeInfo* KvTypeInfo(const TKVOnMessage*);

class TkvMQTTClient : public TComponent {
    KV_OBJECT(TkvMQTTClient, TComponent)
public:
    explicit TkvMQTTClient(TComponent* AOwner);
    ~TkvMQTTClient() override;

    void Connect();
    void Disconnect();
    void Subscribe(const QString& ATopic, std::int32_t AQoS);
    void Unsubscribe(const QString& ATopic);
    void Publish(const QString& ATopic, const QString& APayload, std::int32_t AQoS, bool ARetain);
    void Send(const QString& APayload, std::int32_t AQoS, bool ARetain);
    void SendStream(TStream* AStream, bool AAsBase64, std::int32_t AQoS, bool ARetain);
    bool Connected() const { return FConnected; }
    TUxMQTTClient* PlatformClient() const { return FMQTT; }

    // The published settings onto the platform client, as Connect does.
    void ApplySettings();

    TUxMQTTClient* FMQTT = nullptr;
    bool FConnected = false;
    QString FBrokerHost = QStringLiteral("localhost");
    std::uint16_t FPort = 1883;
    QString FUsername;
    QString FPassword;
    bool FUseSSL = false;
    bool FKeepAliveEnabled = true;
    std::uint16_t FKeepAliveInterval = 60;
    bool FAutoReconnect = true;
    std::uint16_t FAutoReconnectInterval = 5;
    std::uint16_t FPingTimeout = 5000;
    bool FWillEnabled = false;
    QString FWillTopic;
    QString FWillMessage = QStringLiteral("offline");
    std::int32_t FWillQoS = 1;
    bool FWillRetain = true;
    std::uint32_t FWillDelayInterval = 0;
    std::uint32_t FWillMessageExpiryInterval = 0;
    QString FWillContentType;
    QString FWillResponseTopic;
    QString FWillCorrelationData;
    std::int32_t FWillPayloadFormat = 0;
    QString FClientGUID;
    QString FChannel = QStringLiteral("general");
    TNotifyEvent FOnConnected;
    TNotifyEvent FOnDisconnected;
    TKVOnMessage FOnMessage;
    std::int32_t kvTagInt = 0;
    QString kvTagStr;

private:
    void HandleStatusChanged(TObject* ASender, bool AConnected, int AStatus);
    void HandlePublishReceived(TObject* ASender, int APacketID, const QString& ATopic, const QByteArray& APayload);
    void RequireConnected(const char* operation) const;
};

// Standard Base64 with CR LF after every 76 characters (none after the last).
QString Base64Lines(const QByteArray& bytes);
// Trimmed of blanks and control characters at both ends.
QString TrimmedTopic(const QString& topic);

} // namespace kv
