/*
 * Keeps a script's conversation and carries it to a chat-completions service and back.
 * SendAIMessage stores the user's text and calls StartRequest, which copies all the request needs
 * and hands it to a pool of one thread. The worker's outcome returns through TThread::Queue, where
 * AddMessage and RunEvent store the answer and run the script's routines. FIsTyping turns away
 * further sends until the outcome has been handled, and FAlive, shared with the worker and the
 * queued calls, tells them whether the engine still exists.
 */
#include "wrappers/services/chat_engine.h"

#include "engine/script.h"
#include "environment/application_object.h"
#include "languages/product_scripter.h"
#include "platform/base/secret_masking.h"
#include "platform/base/text_helpers.h"
#include "platform/net/http_client.h"
#include "platform/rtl/threads.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/memo.h"
#include "wrappers/services/service_settings.h"

#include <QThreadPool>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <thread>

namespace kv {

namespace {

// A static inside the function is built on first use, so the runner can be installed whatever the
// order of start-up. It is empty until then, which RunEvent tests before calling it.
TkvOpenAIEngine::TFormRoutineRunner& RunnerSlot() {
    static TkvOpenAIEngine::TFormRoutineRunner runner;
    return runner;
}

// The closing space is part of the prefix: "/system Be brief" yields the system text "Be brief",
// while a bare "/system" is ordinary user text and starts a request.
const QString kSystemPrefix = QStringLiteral("/system ");

// The outcome of one request, made on the pool.
struct TChatOutcome {
    QStringList Choices;
    bool ServiceError = false; // the service answered with an error
    QString Error;             // empty on success
};

// Runs on the pool's thread and touches nothing of the engine but the alive flag. Failures come
// back as text in Error rather than as exceptions, since the caller tells success by an empty
// Error.
TChatOutcome AskService(const TChatSettings& settings, const QString& token, const QByteArray& body,
                        const std::shared_ptr<std::atomic<bool>>& alive) {
    TChatOutcome out;
    try {
        THTTPClient http;
        http.ConnectionTimeout = 15000;
        http.ResponseTimeout = 120000;
        http.MaxResponseSize = 16LL * 1024 * 1024;
        QByteArray reply;
        const THTTPResponse r = http.Execute(
            "POST", settings.BaseUrl + QStringLiteral("/v1/chat/completions"), body,
            {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token.toUtf8()}},
            [&](const char* data, qsizetype size) {
                reply.append(data, size);
                return alive->load(); // a freed engine ends the transfer
            });
        // With exceptions turned off, a reply that is not JSON parses to a discarded value. Its
        // is_object() is false, so both branches below handle it without a special case.
        const auto doc = nlohmann::json::parse(reply.toStdString(), nullptr, false);
        if (r.StatusCode >= 400) {
            out.ServiceError = true;
            // Each level is checked before it is read because an error reply need not come from
            // the service itself. A gateway's HTML page with status 502 ends in the fallback text,
            // "The chat service answered 502" and the status text.
            out.Error = doc.is_object() && doc.contains("error") && doc["error"].is_object() &&
                                doc["error"].contains("message") && doc["error"]["message"].is_string()
                            ? QString::fromStdString(doc["error"]["message"].get<std::string>())
                            : QStringLiteral("The chat service answered %1 %2").arg(r.StatusCode).arg(r.StatusText);
            return out;
        }
        // An answer without a choices array is an error, but one with an empty array is not: it
        // succeeds and adds no message.
        if (!doc.is_object() || !doc.contains("choices") || !doc["choices"].is_array())
            throw Exception(QStringLiteral("The chat service's answer has no choices."));
        for (const auto& choice : doc["choices"]) {
            // value() throws when the choice or its message is not a JSON object; the
            // std::exception handler below turns that into Error. Content that is missing or null
            // is no failure and gives an empty answer.
            const auto message = choice.value("message", nlohmann::json::object());
            const auto content = message.value("content", nlohmann::json());
            out.Choices << (content.is_string() ? QString::fromStdString(content.get<std::string>()) : QString());
        }
    } catch (const Exception& e) {
        // Error must not stay empty here, or the caller would take the failure for a success with
        // no choices.
        out.Error = e.Message().isEmpty() ? QStringLiteral("The chat request failed.") : e.Message();
    } catch (const std::exception& e) {
        out.Error = QString::fromUtf8(e.what());
    }
    return out;
}

// The token never travels in a message, whatever the service repeats.
TChatOutcome Ask(const TChatSettings& settings, const QString& token, const QByteArray& body,
                 const std::shared_ptr<std::atomic<bool>>& alive) {
    TChatOutcome out = AskService(settings, token, body, alive);
    TKnownSecrets secrets;
    secrets.Add(token);
    out.Error = secrets.Mask(out.Error);
    return out;
}

} // namespace

void TkvOpenAIEngine::SetFormRoutineRunner(TFormRoutineRunner runner) {
    RunnerSlot() = std::move(runner);
}

TkvOpenAIEngine::TkvOpenAIEngine(TComponent* AOwner)
    : TComponent(AOwner), FPool(new QThreadPool()), FAlive(std::make_shared<std::atomic<bool>>(true)) {
    FAPI.SetDefault(new TkvOpenAIAPI(this));
    FPool->setMaxThreadCount(1);
    SetName(QString());
}

TkvOpenAIEngine::~TkvOpenAIEngine() {
    // Cleared before the pool is let go, so that a running transfer stops at its next piece of
    // data and calls already queued return without using the engine.
    FAlive->store(false);
    // A request in flight ends on its own; its answer finds the engine gone.
    QThreadPool* pool = FPool;
    // Deleting a QThreadPool waits for its running task, which may sit in a slow connection. A
    // thread of its own does that waiting, so freeing the engine does not block its caller.
    std::thread([pool] { delete pool; }).detach();
}

void TkvOpenAIEngine::SendAIMessage(const QString& kvText) {
    // A text sent while a request is running is dropped, not queued; the query memo is cleared
    // only after this test, so it keeps what the user typed.
    if (FIsTyping || kvText.isEmpty()) return;
    if (FMemoQuery) FMemoQuery->SetText(QString());
    AddMessage(kvText, true);
    // A system line only extends the history; it reaches the service with the next request.
    if (!kvText.startsWith(kSystemPrefix)) StartRequest();
}

// The stored function calls StartRequest again, so a retry builds its body from the history, route
// and temperature of that moment. It does not resend the old bytes.
void TkvOpenAIEngine::RunLastRequest() {
    if (FLastRequest && !FIsTyping) FLastRequest();
}

// The script's routine runs before the message enters FBuffer. It must take the text from
// NewMessageContent, as the history does not hold it yet.
void TkvOpenAIEngine::AddMessage(const QString& content, bool fromUser, bool error) {
    FNewMessageContent = content;
    RunEvent(FOnNewMessageEvent);
    const QString id = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    if (fromUser) {
        if (content.startsWith(kSystemPrefix)) {
            const QString system = content.mid(kSystemPrefix.size());
            if (!system.isEmpty()) FBuffer.push_back({id, QStringLiteral("system"), system, false});
        }
        FBuffer.push_back({id, QStringLiteral("user"), content, false});
    } else {
        FBuffer.push_back({id, QStringLiteral("assistant"), content, error});
    }
}

std::vector<TChatMessage> TkvOpenAIEngine::SentHistory() const {
    std::vector<TChatMessage> sent;
    for (const TChatMessage& m : FBuffer)
        if (!m.Error) sent.push_back(m);
    // Past the cap the oldest messages that are not system messages go.
    std::size_t excess = sent.size() > std::size_t(kMaxSentMessages) ? sent.size() - kMaxSentMessages : 0;
    // With 70 messages to send, 2 of them system, excess is 6 and the six oldest others go,
    // leaving 64. If system messages alone pass the cap, the loop reaches the end with excess left
    // and all of them are sent.
    for (auto it = sent.begin(); excess > 0 && it != sent.end();) {
        if (it->Role != u"system") {
            it = sent.erase(it);
            --excess;
        } else {
            ++it;
        }
    }
    return sent;
}

void TkvOpenAIEngine::StartRequest() {
    FLastRequest = nullptr;
    FIsTyping = true;
    // Settings, token and body are copied before the task starts, so later changes by a script
    // affect the next request and the worker never reads members that may be changing.
    const TChatSettings settings = FAPI->Settings();
    nlohmann::ordered_json body;
    body["model"] = settings.Model.toStdString();
    nlohmann::ordered_json messages = nlohmann::ordered_json::array();
    for (const TChatMessage& m : SentHistory())
        messages.push_back({{"role", m.Role.toStdString()}, {"content", m.Content.toStdString()}});
    body["messages"] = messages;
    body["max_tokens"] = 1024;
    // The single as its shortest decimal text (0.2, not 0.200000003).
    body["temperature"] = QString::number(FTemperature, 'g', 7).toDouble();
    body["user"] = FChatId.toStdString();
    const QByteArray payload = QByteArray::fromStdString(body.dump());
    const QString token = FToken;
    const std::shared_ptr<std::atomic<bool>> alive = FAlive;
    // This pointer may dangle by the time an answer arrives, so the queued calls test alive before
    // they touch it. The worker itself must not use it.
    TkvOpenAIEngine* self = this;
    FPool->start([=] {
        const TChatOutcome out = Ask(settings, token, payload, alive);
        TThread::Queue(nullptr, [=] {
            if (!alive->load()) return;
            if (out.Error.isEmpty()) {
                for (const QString& content : out.Choices) {
                    // AddMessage runs a script routine, which may free the engine, so the flag is
                    // tested again before every choice.
                    if (!alive->load()) return;
                    self->AddMessage(content, false);
                }
            } else {
                // The failure routine runs first, then AddMessage runs the new-message routine for
                // the same error. An answer with an error status picks the service event; a lost
                // connection or an unusable reply picks the other.
                self->RunEvent(out.ServiceError ? self->FOnOpenAIExceptionEvent : self->FOnExceptionEvent);
                if (!alive->load()) return;
                self->AddMessage(out.Error, false, true);
                self->FLastRequest = [self] { self->StartRequest(); };
            }
        });
        // Queued behind the answer, so a routine that calls SendAIMessage while the answer is
        // being added still finds FIsTyping true and is turned away.
        TThread::Queue(nullptr, [=] {
            if (alive->load()) self->FIsTyping = false;
        });
    });
}

// Turns an event name into the "Unit.Routine" code the runner takes. A name with a dot goes as it
// is; a bare "DoReply" becomes "Main.DoReply" when the current script's unit is Main, and stays
// bare when no script is current. An empty name means the event is not used.
void TkvOpenAIEngine::RunEvent(const QString& name) {
    if (!ParentForm) {
        ShowMessage(QStringLiteral("ParentForm property must be defined"));
        return;
    }
    if (name.trimmed().isEmpty()) return;
    TKvaApp* app = AppObject();
    NXOScripter* scripter = app ? app->FActiveScripter : nullptr;
    QString code = name;
    if (name.contains(u'.')) {
        const QString unit = TextBefore(name, QStringLiteral("."));
        if (!scripter || !scripter->FindScriptByUnitName(unit)) ShowMessage(unit + QStringLiteral(" Unit Bulunamadi"));
    } else if (TsxScript* current = scripter ? scripter->CurrentScript() : nullptr) {
        code = current->UnitName() + u'.' + name;
    }
    if (RunnerSlot()) RunnerSlot()(ParentForm, code);
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

// Both properties have a getter only, so a script can read a route but not redirect it; it changes
// routes by giving the engine another API object.
KV_REFLECT(TkvOpenAIAPI) {
    c.Property("BaseUrl", &TkvOpenAIAPI::BaseUrl);
    c.Property("Model", &TkvOpenAIAPI::Model);
}

KV_REFLECT(TkvOpenAIEngine) {
    using T = TkvOpenAIEngine;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The token is registered with a setter and no getter, so scripts can set it but not read it
    // back.
    c.Method("SetToken", &T::SetToken, {"sToken"});
    c.Method("SetTemperature", &T::SetTemperature, {"Value"});
    c.Method("SetChatId", &T::SetChatId, {"Value"});
    c.Method("SetAPI", &T::SetAPI, {"Value"});
    c.Property("API", &T::API, &T::SetAPI);
    c.Method("SendAIMessage", &T::SendAIMessage, {"kvText"});
    c.Method("LastRequest", &T::RunLastRequest);
    c.Field("ParentForm", &T::ParentForm);
    c.Property("ChatId", &T::ChatId, &T::SetChatId);
    c.Property("Temperature", &T::Temperature, &T::SetTemperature);
    c.Field("ChatMemo", &T::FChatMemo);
    c.Field("MemoQuery", &T::FMemoQuery);
    c.Field("OnNewMessageEvent", &T::FOnNewMessageEvent);
    c.Field("OnOpenAIExceptionEvent", &T::FOnOpenAIExceptionEvent);
    c.Field("OnExceptionEvent", &T::FOnExceptionEvent);
    c.Field("NewMessageContent", &T::FNewMessageContent);
}

} // namespace kv
