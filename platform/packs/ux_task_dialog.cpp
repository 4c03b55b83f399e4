/*
 * Turns the public fields into one AskDialog request, stores the answer and passes a pressed
 * button on to the handler.
 */
#include "platform/packs/ux_task_dialog.h"

#include "platform/ui/dialogs.h"

namespace kv {

TUxTaskDialog::TUxTaskDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TUxTaskDialog::Execute() {
    TDialogRequest request;
    request.Kind = TDialogKind::dkTaskDialog;
    request.Caption = Title;
    request.Text = Content;
    request.CustomButtons = CustomButtons;
    // The request counts buttons from 0: 101 becomes 1, while 100 or no default becomes 0.
    request.DefaultCustomButton = DefaultButton > FirstCustomButton ? DefaultButton - FirstCustomButton : 0;
    FModalResult = AskDialog(request).Result;
    const bool pressed = FModalResult >= FirstCustomButton;
    if (pressed) OnDialogButtonClick(this, FModalResult);
    return pressed;
}

} // namespace kv
