#pragma once
// The dialogs project scripts open (ShowMessage, InputQuery) and their
// beep, on the client's dialog service, so that a test answers them as it
// answers the client's own.

#include "engine/script_dialogs.h"

namespace kv {

class TClientScriptDialogs : public TsxScriptDialogs {
public:
    void ShowMessage(const QString& text) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    void Beep() override;
};

// Installs the client's script dialogs, kept for the life of the process.
void InstallScriptDialogs();

} // namespace kv
