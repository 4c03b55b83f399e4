/*
 * Keeps a list of listeners by message class and hands each sent message to those whose class it
 * has or descends from. The shared manager is built on first use, when it also hooks the primary
 * screen's DPI signal; a change there goes through SendMessage as a TScaleChangedMessage.
 * Listeners run inside the SendMessage call, one after another.
 */
#include "platform/ui/message_manager.h"

#include "platform/ui/application.h"
#include "platform/ui/ui_guard.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace kv {

TMessageManager& TMessageManager::DefaultManager() {
    static TMessageManager* manager = [] {
        // Never deleted, so the screen's handler may hold m for the whole run. The hook is tried
        // once: if no QGuiApplication exists at the first call, later calls do not add it.
        auto* m = new TMessageManager;
        // Qt tells of a new scale through a signal; listeners hear our message.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            if (QScreen* screen = app->primaryScreen())
                QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, [m, screen](qreal) {
                    GuardUi(nullptr, [&] {
                        TScaleChangedMessage message(float(screen->devicePixelRatio()));
                        m->SendMessage(nullptr, &message);
                    });
                });
        return m;
    }();
    return *manager;
}

int TMessageManager::SubscribeToMessage(TClass messageClass, TListener listener) {
    const int id = FNextId++;
    FSubscriptions.push_back({id, messageClass, std::move(listener)});
    return id;
}

void TMessageManager::Unsubscribe(TClass messageClass, int id) {
    // Both id and class must match; an unknown pair removes nothing.
    FSubscriptions.erase(
        std::remove_if(FSubscriptions.begin(), FSubscriptions.end(),
                       [&](const TSubscription& s) { return s.Id == id && s.Class == messageClass; }),
        FSubscriptions.end());
}

void TMessageManager::SendMessage(TObject* sender, TMessageBase* message) {
    if (!message) return;
    // A copy: listeners may unsubscribe while they hear it.
    const std::vector<TSubscription> subscriptions = FSubscriptions;
    // A listener removed during the round still hears this message; one added then waits for the
    // next.
    for (const TSubscription& s : subscriptions)
        if (message->InheritsFrom(s.Class) && s.Listener) s.Listener(sender, message);
}

} // namespace kv
