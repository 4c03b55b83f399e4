#pragma once
// The Qt widget behind an input control (an edit, a memo, a combo box, a
// grid): it lives in the scene as a proxy under the control's graphics
// item, so it moves, clips, fades and stacks with the control, and it
// always covers the control's local rectangle.
//
// Input reaches it from the form only: the form window hands it the mouse
// when the control under the pointer hosts a widget, and the keys that the
// form's and the control's key handlers left alone (form_window.cpp).
// Signals of the widget must call back into the control through GuardUi.

#include <QPointer>
#include <QWidget>

class QGraphicsProxyWidget;

namespace kv {

class TControl;

class TWidgetHost {
public:
    // Takes the widget over.
    TWidgetHost(TControl* control, QWidget* widget);
    ~TWidgetHost();
    TWidgetHost(const TWidgetHost&) = delete;
    TWidgetHost& operator=(const TWidgetHost&) = delete;

    QWidget* Widget() const { return FWidget; }
    // After the control's size or state changed.
    void UpdateGeometry();
    void UpdateEnabled();
    // Gives the widget the keyboard focus within the scene, or takes it away.
    void SetFocused(bool focused);
    // The widget's popup (a combo box's list) opens as a window of its own
    // over the form: inside the scene it would be clipped by the control's
    // parents and covered by the controls drawn after them.
    void ShowPopupAsWindow(QWidget* popup);

private:
    TControl* FControl;
    QPointer<QWidget> FWidget;
    QGraphicsProxyWidget* FProxy;
};

} // namespace kv
