#pragma once
// The mouse as a user moves it over a shown form: Qt's events sent to the
// view of the form's window, in client coordinates. (A touch screen's
// touches reach the form the same way: Qt turns them into these.)

#include "platform/ui/form.h"
#include "platform/ui/geometry.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kv::test {

inline QWidget* FormViewport(TCommonCustomForm* AForm) {
    return qobject_cast<QAbstractScrollArea*>(AForm->Window())->viewport();
}

inline void SendMouse(TCommonCustomForm* AForm, QEvent::Type AType, const TPointF& AAt, Qt::MouseButtons AButtons) {
    QWidget* viewport = FormViewport(AForm);
    const QPointF at = AAt.ToQt();
    QMouseEvent event(AType, at, viewport->mapToGlobal(at), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      AButtons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// The left button pressed at AFrom, moved along the points of APath in
// steps of at most 8 units, and released at the last; AHeld runs before
// the release.
inline void DragWithMouse(TCommonCustomForm* AForm, const TPointF& AFrom, const std::vector<TPointF>& APath,
                          const std::function<void()>& AHeld = {}) {
    SendMouse(AForm, QEvent::MouseButtonPress, AFrom, Qt::LeftButton);
    TPointF at = AFrom;
    for (const TPointF& to : APath) {
        const int steps = std::max(1, int(std::ceil(std::hypot(to.X - at.X, to.Y - at.Y) / 8)));
        for (int i = 1; i <= steps; ++i)
            SendMouse(AForm, QEvent::MouseMove,
                      TPointF(at.X + (to.X - at.X) * float(i) / float(steps),
                              at.Y + (to.Y - at.Y) * float(i) / float(steps)),
                      Qt::LeftButton);
        at = to;
    }
    if (AHeld) AHeld();
    SendMouse(AForm, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

inline void ClickWithMouse(TCommonCustomForm* AForm, const TPointF& AAt) {
    DragWithMouse(AForm, AAt, {});
}

// One notch of the wheel (120 away from the user, -120 towards).
inline void WheelWithMouse(TCommonCustomForm* AForm, const TPointF& AAt, int ADelta) {
    QWidget* viewport = FormViewport(AForm);
    const QPointF at = AAt.ToQt();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace kv::test
