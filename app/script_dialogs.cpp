/*
 * Hands a script's message, input and beep requests on to the client's dialogs and to Qt.
 */
#include "app/script_dialogs.h"

#include "platform/ui/dialogs.h"

#include <QApplication>

namespace kv {

void TClientScriptDialogs::ShowMessage(const QString& text) {
    // The kv:: prefix picks the free function; without it the call would find this method and
    // recurse.
    kv::ShowMessage(text);
}

bool TClientScriptDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value) {
    return kv::InputQuery(caption, prompt, value);
}

void TClientScriptDialogs::Beep() {
    QApplication::beep();
}

void InstallScriptDialogs() {
    static TClientScriptDialogs dialogs;
    SetScriptDialogs(&dialogs);
}

} // namespace kv
