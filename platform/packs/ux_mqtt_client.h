#pragma once
// TUxMQTTClient: an MQTT client on libmosquitto, driven from the Qt event
// loop (a socket notifier for the broker's socket and a timer for the
// keep-alive), so that its events arrive on the user-interface thread
// without locks. MQTT 5, falling back to 3.1.1 when the broker refuses it.
// Reconnecting after a loss is ours, on a timer.

#include "platform/rtl/component.h"
#include "platform/rtl/method.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kv {

// The last will; an empty topic means none. PayloadFormat -1: unspecified.
struct TUxMQTTWill {
    QString Topic;
    QByteArray Message;
    int QoS = 0;
    bool Retain = false;
    quint32 DelayInterval = 0;
    quint32 MessageExpiryInterval = 0;
    QString ContentType;
    QString ResponseTopic;
    QByteArray CorrelationData;
    int PayloadFormat = -1;
};

// Subscription options, as MQTT 5 spells them.
enum TUxSubscribeOption : int { soNone = 0, soNoLocal = 0x04, soRetainAsPublished = 0x08 };

class TUxMQTTClient;
using TUxMQTTStatusEvent = Event<void(TObject* ASender, bool AConnected, int AStatus)>;
using TUxMQTTPublishEvent =
    Event<void(TObject* ASender, int APacketID, const QString& ATopic, const QByteArray& APayload)>;

class TUxMQTTClient : public TComponent {
    KV_OBJECT(TUxMQTTClient, TComponent)
public:
    explicit TUxMQTTClient(TComponent* AOwner);
    ~TUxMQTTClient() override;

    // ---- settings, read at Connect
    QString ClientID;
    QString BrokerHostName = QStringLiteral("localhost");
    int BrokerPort = 1883;
    QString Username;
    QString Password;
    // Keep-alive off is the longest interval MQTT has (65535 s); under 5 s
    // is 5 s, the shortest the library takes.
    bool KeepAlive = true;
    int PingInterval = 60; // s
    // The library has no separate ping time-out: a missed ping answer ends
    // the connection after one and a half intervals.
    int PingTimeout = 5000; // ms, kept for the settings only
    bool AutoReconnect = false;
    int ReconnectInterval = 5; // s
    TUxMQTTWill Will;
    // TLS verifies the broker's certificate and host name, against the
    // system's store or CAFile when given.
    bool UseSSL = false;
    QString CAFile;

    // ---- operations
    // Starts connecting; the outcome arrives through OnConnectedStatusChanged.
    void Connect(bool ACleanSession = true);
    void Disconnect();
    bool Connected() const { return FConnected; }
    // The packet id, or 0 when nothing was sent. An empty or wildcard topic
    // or a QoS over 2 raises an exception.
    int Publish(const QString& ATopic, const QByteArray& APayload, int AQoS, bool ARetain);
    // Empty topics and QoS over 2 raise; wildcards are allowed.
    int Subscribe(const QString& ATopic, int AQoS, int AOptions = soNone);
    int Unsubscribe(const QString& ATopic);
    // The protocol the last connection used: 5 or 4 (3.1.1).
    int ProtocolVersion() const { return FProtocol; }

    const TUxMQTTStatusEvent& OnConnectedStatusChanged() const { return FOnStatus; }
    void SetOnConnectedStatusChanged(const TUxMQTTStatusEvent& value) { FOnStatus = value; }
    const TUxMQTTPublishEvent& OnPublishReceived() const { return FOnPublish; }
    void SetOnPublishReceived(const TUxMQTTPublishEvent& value) { FOnPublish = value; }

    // Test seam: closes the socket under the library, as a lost network
    // does, so that the broker sees no DISCONNECT.
    void CutConnectionForTest();

    struct TState;

private:
    std::unique_ptr<TState> F;
    bool FConnected = false;
    int FProtocol = 5;
    TUxMQTTStatusEvent FOnStatus;
    TUxMQTTPublishEvent FOnPublish;
    friend struct TState;
};

} // namespace kv
