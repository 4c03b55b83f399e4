// The application object's questions to the user.

#include "environment/application_object.h"
#include "environment/routine_call.h"
#include "platform/ui/dialog_helpers.h"
#include "platform/ui/dialogs.h"

#include <memory>

namespace kv {

bool TKvaApp::Ask(const QString& AskStr) {
    return kv::Ask(AskStr);
}

void TKvaApp::AskAndCall(const QString& xAskStr, const QString& CallYesProc, const QString& CallNoProc) {
    if (!FActiveScripter) {
        ShowMessage(QStringLiteral("ActiveScripter is Nil"));
        return;
    }
    TDialogService::SetPreferredMode(TDialogServiceMode::Platform);
    // The dialog is modal here: its answer is known when the call returns,
    // and the routine runs before AskAndCall does. Shared, so that a close
    // handler run later writes nothing that has gone.
    auto answer = std::make_shared<TModalResult>(mrNone);
    TDialogService::MessageDialog(xAskStr, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                                  TMsgDlgBtn::mbCancel, 0, [answer](TModalResult r) { *answer = r; });
    CallScriptRoutine(*answer == mrYes ? CallYesProc : CallNoProc);
}

} // namespace kv
