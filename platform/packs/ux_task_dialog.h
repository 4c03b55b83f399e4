#pragma once
// TUxTaskDialog: the UI extras' task dialog, a question with buttons of its
// own captions. Execute shows it modally through the dialog service
// (dialogs.h), so tests answer it as any other dialog; the button pressed
// is numbered from FirstCustomButton (100) in the order of CustomButtons
// and reaches OnDialogButtonClick before Execute returns. Closing the
// dialog without a button (Escape) answers mrCancel and calls no handler.

#include "platform/rtl/component.h"
#include "platform/rtl/method.h"
#include "platform/ui/fmx_types.h"

#include <QString>
#include <QStringList>

namespace kv {

using TUxTaskDialogButtonClickEvent = Event<void(TObject* Sender, TModalResult AButtonID)>;

class TUxTaskDialog : public TComponent {
    KV_OBJECT(TUxTaskDialog, TComponent)
public:
    explicit TUxTaskDialog(TComponent* AOwner);

    QString Title;
    QString Content;
    // The captions of the buttons, first to last.
    QStringList CustomButtons;
    // The button that Return presses, numbered as the answers are (none:
    // the first): a question whose Yes destroys something defaults to No.
    TModalResult DefaultButton = mrNone;
    TUxTaskDialogButtonClickEvent OnDialogButtonClick;

    // Shows the dialog and waits for it; true when a button was pressed.
    bool Execute();
    // The button of the last Execute (mrCancel when none was pressed).
    TModalResult ModalResult() const { return FModalResult; }

private:
    TModalResult FModalResult = mrNone;
};

} // namespace kv
