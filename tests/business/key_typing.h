#pragma once
// Typing into an edit as a user does: the edit focused, its text selected
// and deleted, each character's key pressed and released on the window of
// its form, so that the edit's own filter decides what it takes.

#include "platform/ui/edit.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>

namespace kv::test {

inline void PressKey(TCommonCustomForm* AForm, int AKey, const QString& AText = QString()) {
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
    QApplication::sendEvent(AForm->Window(), &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier, AText);
    QApplication::sendEvent(AForm->Window(), &release);
}

inline void TypeKeys(TCommonCustomForm* AForm, TCustomEdit* AEdit, const QString& AText) {
    AEdit->SetFocus();
    AEdit->SelectAll();
    PressKey(AForm, Qt::Key_Delete);
    for (QChar c : AText) PressKey(AForm, c.toUpper().unicode(), QString(c));
}

} // namespace kv::test
