/*
 * Drops user input aimed at windows that were open when the hold began, by an event filter on the
 * application object that lasts as long as the returned pointer. An event is first judged by its
 * type, then its target is traced to a window, and that window and its parents are compared with
 * the recorded ones.
 */
#include "platform/ui/input_hold.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace kv {

namespace {

bool IsUserInput(const QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    // Sent to the focus before a key reaches a shortcut.
    case QEvent::ShortcutOverride: return true;
    // The window's close button; the program closes its windows itself.
    case QEvent::Close: return e->spontaneous();
    default: return false;
    }
}

QWindow* WindowOf(QObject* target) {
    if (auto* window = qobject_cast<QWindow*>(target)) return window;
    // The handle is null while the widget's top-level window has no native window yet; Holds then
    // says no and the event passes.
    if (auto* widget = qobject_cast<QWidget*>(target)) return widget->window()->windowHandle();
    return nullptr;
}

class TInputHold : public QObject {
public:
    TInputHold() {
        // Guarded pointers turn null when a window is destroyed, so a later window at the same
        // address is not taken for a held one.
        for (QWindow* window : QGuiApplication::allWindows()) FWindows.emplace_back(window);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TInputHold() override {
        // The application object may already be gone if the hold outlives it.
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (!IsUserInput(e) || !Holds(WindowOf(target))) return false;
        // A key that reaches no shortcut goes on as a key press, which is
        // then dropped here too.
        if (e->type() == QEvent::ShortcutOverride) e->accept();
        return true;
    }

private:
    // Parents count too, so a child window made inside a held window is held with it. Transient
    // parents are not followed, which leaves a dialog opened over a held window free.
    bool Holds(QWindow* window) const {
        for (; window; window = window->parent())
            for (const QPointer<QWindow>& held : FWindows)
                if (held == window) return true;
        return false;
    }
    std::vector<QPointer<QWindow>> FWindows;
};

} // namespace

std::shared_ptr<void> HoldUserInput() {
    // Without a GUI application there is nothing to hold, and the caller gets an empty pointer.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return std::make_shared<TInputHold>();
}

} // namespace kv
