/*
 * Runs a libmosquitto client inside the Qt event loop. Connect records what the user wants and
 * Start builds a handle from the settings; from then on socket notifiers and a one-second timer
 * call Drive, which gives the library its turn. The library's callbacks put closures into Pending,
 * and Fire runs them after the library has returned; FConnected becomes true there, just before
 * the status handler is called. With AutoReconnect, losses and refusals lead back to Start through
 * the Reconnect timer. A handler may free the client, so code that goes on after Fire must look at
 * the Alive flag first.
 */
#include "platform/packs/ux_mqtt_client.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <sys/socket.h>
#include <vector>

namespace kv {

namespace {

void InitLibrary() {
    // A function-local static is initialised on the first call only, so a reconnect does not set
    // the library up again.
    static const bool done = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)done;
}

QString LibraryError(int rc) {
    return QString::fromUtf8(mosquitto_strerror(rc));
}

bool HasWildcard(const QString& topic) {
    return topic.contains(u'+') || topic.contains(u'#');
}

} // namespace

// The library's handle and the Qt objects that drive it. Library callbacks
// only queue what happened; the events fire after the library has returned,
// so that a handler may use or free the client.
struct TUxMQTTClient::TState {
    TUxMQTTClient* Owner;
    mosquitto* Mosq = nullptr;
    int Fd = -1;
    std::unique_ptr<QSocketNotifier> Reader;
    std::unique_ptr<QSocketNotifier> Writer;
    QTimer Misc;
    QTimer Reconnect;
    bool Wanted = false;    // the user asked for a connection
    bool Clean = true;
    std::vector<std::function<void()>> Pending;
    // Shared, so that a copy held on the stack can still be read after this state is gone.
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

    explicit TState(TUxMQTTClient* owner) : Owner(owner) {
        // The tick lets the library send pings and notice time-outs while the socket is silent.
        Misc.setInterval(1000);
        QObject::connect(&Misc, &QTimer::timeout, [this] { Drive(); });
        // One shot per attempt: a further try comes only when a failure path starts the timer
        // again.
        Reconnect.setSingleShot(true);
        QObject::connect(&Reconnect, &QTimer::timeout, [this] { Start(); });
    }
    ~TState() {
        *Alive = false;
        // The notifiers go first, since destroying the handle closes the socket they watch.
        DropNotifiers();
        if (Mosq) mosquitto_destroy(Mosq);
    }

    void DropNotifiers() {
        Reader.reset();
        Writer.reset();
        Fd = -1;
    }

    // Notifiers on the library's current socket (it changes per connection).
    void Watch() {
        const int fd = Mosq ? mosquitto_socket(Mosq) : -1;
        if (fd != Fd) {
            DropNotifiers();
            Fd = fd;
            if (fd >= 0) {
                Reader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
                QObject::connect(Reader.get(), &QSocketNotifier::activated, [this] { Drive(); });
                Writer = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
                QObject::connect(Writer.get(), &QSocketNotifier::activated, [this] { Drive(); });
            }
        }
        // A socket is writable nearly all the time, so a Writer left enabled would call Drive
        // without pause. It is on only while the library has output waiting.
        if (Writer) Writer->setEnabled(mosquitto_want_write(Mosq));
    }

    // One pass of the library's loop without waiting, then the events.
    void Drive() {
        if (!Mosq) return;
        // This copy outlives the state, so the lines below can tell that a handler freed the
        // client before they touch a member.
        std::shared_ptr<bool> alive = Alive;
        if (mosquitto_socket(Mosq) >= 0) {
            const int rc = mosquitto_loop(Mosq, 0, 16);
            // An error counts as a loss here only when the library has also given up its socket.
            if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN && mosquitto_socket(Mosq) < 0)
                Lost(rc);
        }
        Fire(alive);
        if (*alive) Watch();
    }

    void Fire(const std::shared_ptr<bool>& alive) {
        while (*alive && !Pending.empty()) {
            std::vector<std::function<void()>> now;
            // The steps are moved out first because a running step may add to Pending, and because
            // the closures must survive a step that frees this state. The outer loop picks up what
            // was added.
            now.swap(Pending);
            for (auto& step : now) {
                if (!*alive) return;
                step();
            }
        }
    }

    void Status(bool connected, int status) {
        Pending.push_back([this, connected, status] {
            // Set right before the handler runs, so that Connected() agrees with the event being
            // reported.
            Owner->FConnected = connected;
            Owner->FOnStatus(Owner, connected, status);
        });
    }

    // The connection went without our asking: report it, and come back
    // later when the settings say so.
    void Lost(int rc) {
        // One loss can come here twice, from Drive and from the step queued by OnDisconnect. The
        // second time FConnected is already false, so no second event is queued and the timer
        // merely starts over.
        if (!Owner->FConnected && !Wanted) return;
        const bool was = Owner->FConnected;
        Owner->FConnected = false;
        if (was) Status(false, rc);
        // Tries are at least a second apart: an interval of 5 gives 5000 ms, while 0 gives 1000 ms
        // instead of a retry without pause.
        if (Wanted && Owner->AutoReconnect) Reconnect.start(std::max(1, Owner->ReconnectInterval) * 1000);
    }

    // Has to run after the protocol option is set and before the connect: the library accepts will
    // properties only on an MQTT 5 handle, and the will travels in the CONNECT packet.
    bool ApplyWill() {
        const TUxMQTTWill& w = Owner->Will;
        mosquitto_will_clear(Mosq);
        if (w.Topic.isEmpty()) return true;
        const QByteArray topic = w.Topic.toUtf8();
        if (Owner->FProtocol != 5)
            return mosquitto_will_set(Mosq, topic.constData(), int(w.Message.size()), w.Message.constData(),
                                      w.QoS, w.Retain) == MOSQ_ERR_SUCCESS;
        mosquitto_property* props = nullptr;
        // A delay of 0 is what MQTT 5 assumes when the property is absent. An expiry of 0 is left
        // out as well, which means the will message does not expire.
        if (w.DelayInterval) mosquitto_property_add_int32(&props, MQTT_PROP_WILL_DELAY_INTERVAL, w.DelayInterval);
        if (w.MessageExpiryInterval)
            mosquitto_property_add_int32(&props, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL, w.MessageExpiryInterval);
        if (!w.ContentType.isEmpty())
            mosquitto_property_add_string(&props, MQTT_PROP_CONTENT_TYPE, w.ContentType.toUtf8().constData());
        if (!w.ResponseTopic.isEmpty())
            mosquitto_property_add_string(&props, MQTT_PROP_RESPONSE_TOPIC, w.ResponseTopic.toUtf8().constData());
        if (!w.CorrelationData.isEmpty())
            mosquitto_property_add_binary(&props, MQTT_PROP_CORRELATION_DATA, w.CorrelationData.constData(),
                                          uint16_t(w.CorrelationData.size()));
        if (w.PayloadFormat == 0 || w.PayloadFormat == 1)
            mosquitto_property_add_byte(&props, MQTT_PROP_PAYLOAD_FORMAT_INDICATOR, uint8_t(w.PayloadFormat));
        const int rc = mosquitto_will_set_v5(Mosq, topic.constData(), int(w.Message.size()), w.Message.constData(),
                                             w.QoS, w.Retain, props);
        // On success the library owns the properties.
        if (rc != MOSQ_ERR_SUCCESS) mosquitto_property_free_all(&props);
        return rc == MOSQ_ERR_SUCCESS;
    }

    // A fresh handle with the current settings, then an asynchronous connect.
    void Start() {
        // A retry or fallback that was queued before Disconnect still arrives here and must not
        // connect again.
        if (!Wanted) return;
        InitLibrary();
        // Besides releasing the old socket's notifiers this sets Fd to -1, so Watch builds new
        // ones even if the next socket gets the same number.
        DropNotifiers();
        if (Mosq) mosquitto_destroy(Mosq);
        const QByteArray id = Owner->ClientID.toUtf8();
        // Without an id the library makes one up, which it allows only for a clean session; an
        // empty ClientID with Clean false gives no handle. The last argument is what the callbacks
        // get back as obj.
        Mosq = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), Clean, this);
        if (!Mosq) {
            Status(false, MOSQ_ERR_NOMEM);
            Fire(Alive);
            return;
        }
        mosquitto_int_option(Mosq, MOSQ_OPT_PROTOCOL_VERSION,
                             Owner->FProtocol == 5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
        mosquitto_connect_v5_callback_set(Mosq, &OnConnect);
        mosquitto_disconnect_v5_callback_set(Mosq, &OnDisconnect);
        mosquitto_message_v5_callback_set(Mosq, &OnMessage);
        if (!Owner->Username.isEmpty() || !Owner->Password.isEmpty())
            mosquitto_username_pw_set(Mosq, Owner->Username.toUtf8().constData(),
                                      Owner->Password.isEmpty() ? nullptr : Owner->Password.toUtf8().constData());
        ApplyWill();
        if (Owner->UseSSL) {
            const QByteArray caFile = QFile::encodeName(Owner->CAFile);
            int rc = mosquitto_tls_set(Mosq, caFile.isEmpty() ? nullptr : caFile.constData(),
                                       caFile.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
            // The 1 demands a verified peer certificate, and the next step keeps the host name
            // check on. A failing step skips the others and ends the start, so a TLS set-up error
            // does not lead to a plain connection.
            if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(Mosq, 1, nullptr, nullptr);
            if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(Mosq, false);
            if (rc != MOSQ_ERR_SUCCESS) {
                Status(false, rc);
                Fire(Alive);
                return;
            }
        }
        int keepAlive = Owner->KeepAlive ? std::clamp(Owner->PingInterval, 5, 65535) : 65535;
        const int rc = mosquitto_connect_async(Mosq, Owner->BrokerHostName.toUtf8().constData(), Owner->BrokerPort,
                                               keepAlive);
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_CONN_PENDING) {
            std::shared_ptr<bool> alive = Alive;
            Status(false, rc);
            // The timer starts before the handlers run, so a handler that calls Disconnect can
            // stop it. After Fire nothing here touches the state.
            if (Owner->AutoReconnect) Reconnect.start(std::max(1, Owner->ReconnectInterval) * 1000);
            Fire(alive);
            return;
        }
        Misc.start();
        Watch();
    }

    static TState* Of(void* obj) { return static_cast<TState*>(obj); }

    static void OnConnect(mosquitto*, void* obj, int rc, int, const mosquitto_property*) {
        TState* s = Of(obj);
        if (rc == MOSQ_ERR_SUCCESS) {
            s->Status(true, 0);
            return;
        }
        // A 3.1.1 broker answers a 5 CONNECT with "unacceptable protocol".
        if (s->Owner->FProtocol == 5 && (rc == 1 || rc == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION)) {
            // Start reads this value, and automatic reconnects keep it until the next Connect.
            // With 4 in place the condition above cannot hold again, so the fallback happens once
            // and the refusal is not reported.
            s->Owner->FProtocol = 4;
            // Start destroys the handle whose callback is running, so it has to wait until the
            // library has returned.
            s->Pending.push_back([s] { s->Start(); });
            return;
        }
        s->Status(false, rc);
        // Without AutoReconnect a refusal ends the wish to connect, and a Lost that follows then
        // finds nothing to do.
        s->Wanted = s->Wanted && s->Owner->AutoReconnect;
        // This step runs after the status event. If the handler called Disconnect, the timer still
        // starts, but Start then sees Wanted false and returns.
        if (s->Wanted) s->Pending.push_back([s] { s->Reconnect.start(std::max(1, s->Owner->ReconnectInterval) * 1000); });
    }

    static void OnDisconnect(mosquitto*, void* obj, int rc, const mosquitto_property*) {
        TState* s = Of(obj);
        if (rc == 0) { // asked for
            // Reported only if still connected; clearing the flag next keeps Disconnect from
            // reporting the same end again.
            if (s->Owner->FConnected) s->Status(false, 0);
            s->Owner->FConnected = false;
            return;
        }
        s->Pending.push_back([s, rc] { s->Lost(rc); });
    }

    static void OnMessage(mosquitto*, void* obj, const mosquitto_message* m, const mosquitto_property*) {
        TState* s = Of(obj);
        // Topic and payload are copied because the library frees the message when the callback
        // returns, before the event fires.
        const QString topic = QString::fromUtf8(m->topic);
        const QByteArray payload(static_cast<const char*>(m->payload), m->payloadlen);
        const int mid = m->mid;
        s->Pending.push_back([s, mid, topic, payload] { s->Owner->FOnPublish(s->Owner, mid, topic, payload); });
    }
};

TUxMQTTClient::TUxMQTTClient(TComponent* AOwner) : TComponent(AOwner) {
    EnsureQtApplication();
    F = std::make_unique<TState>(this);
}

TUxMQTTClient::~TUxMQTTClient() {
    // An orderly DISCONNECT keeps the broker from publishing the will, and the loop call below
    // gives the library a chance to send it. Events queued meanwhile are dropped with the state,
    // so no handler hears of the destruction.
    if (F->Mosq && FConnected) mosquitto_disconnect(F->Mosq);
    if (F->Mosq) mosquitto_loop(F->Mosq, 0, 1);
}

void TUxMQTTClient::Connect(bool ACleanSession) {
    F->Reconnect.stop();
    F->Wanted = true;
    F->Clean = ACleanSession;
    // Each Connect by the user tries MQTT 5 anew, even if an earlier connection had fallen back to
    // 4.
    FProtocol = 5;
    FConnected = false;
    F->Start();
}

void TUxMQTTClient::Disconnect() {
    // Cleared before the library runs, so that whatever it reports from here on cannot start a
    // reconnect.
    F->Wanted = false;
    F->Reconnect.stop();
    if (!F->Mosq) return;
    std::shared_ptr<bool> alive = F->Alive;
    if (mosquitto_socket(F->Mosq) >= 0) {
        mosquitto_disconnect(F->Mosq);
        mosquitto_loop(F->Mosq, 0, 1);
    }
    F->Misc.stop();
    F->DropNotifiers();
    // OnDisconnect may already have run inside the loop call, queued the event and cleared the
    // flag; this covers the case where it did not.
    if (FConnected) F->Status(false, 0);
    FConnected = false;
    F->Fire(alive);
}

int TUxMQTTClient::Publish(const QString& ATopic, const QByteArray& APayload, int AQoS, bool ARetain) {
    // The arguments are checked before the connection, so a wrong call raises even while
    // disconnected.
    if (ATopic.isEmpty()) throw Exception(QStringLiteral("MQTT: a message needs a topic."));
    if (HasWildcard(ATopic))
        throw Exception(QStringLiteral("MQTT: a message topic may not hold the wildcards + or #: ") + ATopic);
    if (AQoS < 0 || AQoS > 2) throw Exception(QStringLiteral("MQTT: QoS must be 0, 1 or 2, not %1.").arg(AQoS));
    if (!F->Mosq || !FConnected) return 0;
    int mid = 0;
    const QByteArray topic = ATopic.toUtf8();
    const int rc = mosquitto_publish_v5(F->Mosq, &mid, topic.constData(), int(APayload.size()),
                                        APayload.constData(), AQoS, ARetain, nullptr);
    // The library may not have got the whole packet out, so Writer has to be set anew; otherwise
    // the rest would wait for the next tick or incoming data.
    F->Watch();
    if (rc != MOSQ_ERR_SUCCESS) {
        // Errors in what the caller passed raise; other failures, such as a connection lost
        // meanwhile, return 0.
        if (rc == MOSQ_ERR_INVAL || rc == MOSQ_ERR_PAYLOAD_SIZE || rc == MOSQ_ERR_MALFORMED_UTF8)
            throw Exception(QStringLiteral("MQTT: ") + LibraryError(rc));
        return 0;
    }
    return mid;
}

int TUxMQTTClient::Subscribe(const QString& ATopic, int AQoS, int AOptions) {
    if (ATopic.isEmpty()) throw Exception(QStringLiteral("MQTT: a subscription needs a topic."));
    if (AQoS < 0 || AQoS > 2) throw Exception(QStringLiteral("MQTT: QoS must be 0, 1 or 2, not %1.").arg(AQoS));
    if (!F->Mosq || !FConnected) return 0;
    int mid = 0;
    // Subscription options exist only in MQTT 5, so soNoLocal has no effect after a fallback to
    // 3.1.1.
    const int options = FProtocol == 5 ? AOptions : 0;
    const int rc = mosquitto_subscribe_v5(F->Mosq, &mid, ATopic.toUtf8().constData(), AQoS, options, nullptr);
    F->Watch();
    if (rc == MOSQ_ERR_INVAL || rc == MOSQ_ERR_MALFORMED_UTF8)
        throw Exception(QStringLiteral("MQTT: ") + LibraryError(rc) + QStringLiteral(": ") + ATopic);
    return rc == MOSQ_ERR_SUCCESS ? mid : 0;
}

int TUxMQTTClient::Unsubscribe(const QString& ATopic) {
    if (ATopic.isEmpty()) throw Exception(QStringLiteral("MQTT: unsubscribing needs a topic."));
    if (!F->Mosq || !FConnected) return 0;
    int mid = 0;
    const int rc = mosquitto_unsubscribe_v5(F->Mosq, &mid, ATopic.toUtf8().constData(), nullptr);
    F->Watch();
    return rc == MOSQ_ERR_SUCCESS ? mid : 0;
}

void TUxMQTTClient::CutConnectionForTest() {
    // Shutting down leaves the descriptor open and in the library's hands. Its next read finds the
    // end of the stream and takes the same path as a real loss.
    if (F->Fd >= 0) ::shutdown(F->Fd, SHUT_RDWR);
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TUxMQTTClient) {}

} // namespace kv
