/*
 * Wraps the dialog service into Yes/No questions and into text file reads and writes that report
 * an Exception in a message instead of passing it on. Both questions go through Confirm, which
 * passes the result to a callback.
 */
#include "platform/ui/dialog_helpers.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/dialogs.h"

#include <QFileInfo>
#include <memory>

namespace kv {

namespace {

const TMsgDlgButtons kYesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};

// No is the default button: Enter alone never confirms.
void Confirm(const QString& Msg, const TDialogService::TCloseProc& closed) {
    TDialogService::MessageDialog(Msg, TMsgDlgType::mtConfirmation, kYesNo, TMsgDlgBtn::mbNo, 0, closed);
}

} // namespace

bool Ask(const QString& Msg) {
    // Shared, so that a handler run after the call (an asynchronous mode)
    // writes nothing that has gone.
    auto yes = std::make_shared<bool>(false);
    Confirm(Msg, [yes](TModalResult result) { *yes = result == mrYes; });
    // Here MessageDialog calls the handler before it returns, so the flag already holds the
    // answer.
    return *yes;
}

void AskAndDo(const QString& Msg, const std::function<void()>& ProcYes, const std::function<void()>& ProcNo) {
    Confirm(Msg, [ProcYes, ProcNo](TModalResult result) {
        // A result other than mrYes or mrNo, such as mrCancel, runs neither procedure.
        if (result == mrYes && ProcYes)
            ProcYes();
        else if (result == mrNo && ProcNo)
            ProcNo();
    });
}

void SaveTextFile(const QString& FileName, const QString& Text) {
    try {
        TStringList lines;
        lines.SetText(Text);
        lines.SaveToFile(FileName);
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    }
}

QString LoadTextFile(const QString& FileName) {
    // A missing file gives an empty text without a message; only a failed read shows one.
    if (!QFileInfo::exists(FileName)) return QString();
    TStringList lines;
    try {
        lines.LoadFromFile(FileName);
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    }
    return lines.Text();
}

} // namespace kv
