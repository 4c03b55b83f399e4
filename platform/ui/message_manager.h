#pragma once
// The platform's message manager: listeners subscribe to a message class
// and hear every message of that class (or a descendant) sent through it.
// The UI layer sends TScaleChangedMessage when the screen's scale changes.

#include "platform/rtl/object.h"

#include <functional>
#include <vector>

namespace kv {

class TMessageBase : public TObject {
    KV_OBJECT(TMessageBase, TObject)
public:
    TMessageBase() = default;
};

class TScaleChangedMessage : public TMessageBase {
    KV_OBJECT(TScaleChangedMessage, TMessageBase)
public:
    explicit TScaleChangedMessage(float scale = 1) : FScale(scale) {}
    float Scale() const { return FScale; }

private:
    float FScale;
};

class TMessageManager {
public:
    using TListener = std::function<void(TObject* sender, TMessageBase* message)>;

    static TMessageManager& DefaultManager();

    // The subscription's id.
    int SubscribeToMessage(TClass messageClass, TListener listener);
    void Unsubscribe(TClass messageClass, int id);
    // Tells every listener of the message's class, in subscription order.
    void SendMessage(TObject* sender, TMessageBase* message);

private:
    struct TSubscription {
        int Id;
        TClass Class;
        TListener Listener;
    };
    std::vector<TSubscription> FSubscriptions;
    int FNextId = 1;
};

} // namespace kv
