#pragma once
// TkvOpenAIEngine: a chat assistant for scripts. It keeps the conversation,
// sends it to a chat-completions service (POST {base}/v1/chat/completions
// with a bearer token) on a thread pool of its own, and adds every answer
// on the user-interface thread, running the script's routines by name
// through its ParentForm. The service's address and model are settings
// ([Chat] BaseUrl and Model, or KV_CHAT_BASE_URL and KV_CHAT_MODEL).
//
// Errors are shown in the conversation but never sent back to the service;
// the history sent is capped (oldest non-system messages go first); an
// engine freed during a request drops the answer. The token appears in no
// log and no message.

#include "platform/rtl/component.h"
#include "platform/rtl/object_ref.h"
#include "wrappers/services/service_settings.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

namespace kv {

class TMemo;

struct TChatMessage {
    QString Id;
    QString Role; // "system", "user", "assistant"
    QString Content;
    bool Error = false; // an error text: shown, never sent
};

// The chat route an engine's requests take: the service's address and
// model, as the settings give them when the route is made. Scripts read it
// as an engine's API and may give one engine's route to another.
class TkvOpenAIAPI : public TComponent {
    KV_OBJECT(TkvOpenAIAPI, TComponent)
public:
    explicit TkvOpenAIAPI(TComponent* AOwner) : TComponent(AOwner), FSettings(ChatSettings()) {}
    const QString& BaseUrl() const { return FSettings.BaseUrl; }
    const QString& Model() const { return FSettings.Model; }
    const TChatSettings& Settings() const { return FSettings; }

private:
    TChatSettings FSettings;
};

class TkvOpenAIEngine : public TComponent {
    KV_OBJECT(TkvOpenAIEngine, TComponent)
public:
    explicit TkvOpenAIEngine(TComponent* AOwner);
    ~TkvOpenAIEngine() override;

    // Runs a code ("Unit.Routine") through a script form; the script base
    // form installs its TBasisCommonExecScript at start-up.
    using TFormRoutineRunner = std::function<void(TComponent* form, const QString& code)>;
    static void SetFormRoutineRunner(TFormRoutineRunner runner);

    void SetToken(const QString& sToken) { FToken = sToken; }
    void SetTemperature(float Value) { FTemperature = Value; }
    void SetChatId(const QString& Value) { FChatId = Value; }
    // The route the requests take: the engine's own, or the one SetAPI gave
    // while that one lives; nil gives back the engine's own.
    TkvOpenAIAPI* API() const { return FAPI; }
    void SetAPI(TkvOpenAIAPI* Value) { FAPI = Value; }
    void SendAIMessage(const QString& kvText);
    // Repeats the request that failed last; nothing when none failed.
    void RunLastRequest();

    float Temperature() const { return FTemperature; }
    const QString& ChatId() const { return FChatId; }
    bool IsTyping() const { return FIsTyping; }
    bool HasLastRequest() const { return bool(FLastRequest); }
    const std::vector<TChatMessage>& History() const { return FBuffer; }
    // What a request sends: the history without error texts, capped.
    std::vector<TChatMessage> SentHistory() const;
    static constexpr int kMaxSentMessages = 64;

    TObjectRef<TComponent> ParentForm;
    TObjectRef<TMemo> FChatMemo;
    TObjectRef<TMemo> FMemoQuery;
    QString FOnNewMessageEvent;
    QString FOnOpenAIExceptionEvent;
    QString FOnExceptionEvent;
    QString FNewMessageContent;

private:
    void AddMessage(const QString& content, bool fromUser, bool error = false);
    void StartRequest();
    void RunEvent(const QString& name);

    QString FToken;
    TDefaultedRef<TkvOpenAIAPI> FAPI; // by default its own, a component of the engine
    std::vector<TChatMessage> FBuffer;
    float FTemperature = 0.2f;
    QString FChatId;
    std::function<void()> FLastRequest;
    bool FIsTyping = false;
    QThreadPool* FPool = nullptr;
    // Shared with the requests in flight: false once the engine is gone.
    std::shared_ptr<std::atomic<bool>> FAlive;
};

} // namespace kv
