#pragma once
// A key as a user presses it on a shown form: Qt's press and release sent
// to the form's window, which hands them to the focused control and the
// form's handlers.

#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>

namespace kv::test {

inline void PressKey(TCommonCustomForm* AForm, int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier,
                     const QString& AText = QString()) {
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, AText);
    QApplication::sendEvent(AForm->Window(), &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers, AText);
    QApplication::sendEvent(AForm->Window(), &release);
}

} // namespace kv::test
