#pragma once
// The dialogs a script can open (ShowMessage, InputQuery) and the beep,
// behind the service the user-interface layer installs. The machine's
// show-message and input-query operations ask the service; without one a
// message goes nowhere, an input is cancelled and the beep is silent.

#include <QString>

namespace kv {

class TsxScriptDialogs {
public:
    virtual ~TsxScriptDialogs() = default;
    virtual void ShowMessage(const QString& text) = 0;
    // True when the user confirmed; the value may have been edited.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    virtual void Beep() = 0;
};

// The installed service (not owned); returns the previous one.
TsxScriptDialogs* SetScriptDialogs(TsxScriptDialogs* dialogs);
TsxScriptDialogs* ScriptDialogs();

} // namespace kv
