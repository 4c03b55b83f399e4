#pragma once
// Dialogs behind one provider: ShowMessage, MessageDlg with buttons and
// modal results, InputQuery, open and save file dialogs. The program shows
// real Qt dialogs; a test installs an answering provider
// (dialog_answers.h) and reads what was asked. Every dialog is modal and
// returns when it is closed; called from a worker thread it runs on the
// main thread while the worker waits.
//
// TDialogService offers the platform's newer shape (a close handler that
// receives the result); on the desktop it also runs modally and calls the
// handler before it returns.

#include "platform/rtl/reflection_values.h"
#include "platform/ui/fmx_types.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

enum class TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn : std::uint8_t {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose,
};
using TMsgDlgButtons = TSet<TMsgDlgBtn, 2>;
const TTypeInfo* KvTypeInfo(const TMsgDlgType*);
const TTypeInfo* KvTypeInfo(const TMsgDlgBtn*);
const TTypeInfo* KvTypeInfo(const TMsgDlgButtons*);

// The modal result a button gives.
TModalResult ModalResultOf(TMsgDlgBtn button);

enum class TDialogKind : std::uint8_t { dkMessage, dkMessageDialog, dkInputQuery, dkOpenFile, dkSaveFile, dkTaskDialog };

// The number of a task dialog's first custom button; the next ones follow.
constexpr TModalResult FirstCustomButton = 100;

// Everything a dialog asks.
struct TDialogRequest {
    TDialogKind Kind = TDialogKind::dkMessage;
    QString Caption;
    QString Text;
    TMsgDlgType Type = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn DefaultButton = TMsgDlgBtn::mbOK;
    bool HasDefaultButton = false;
    int HelpContext = 0;
    QStringList Prompts; // input: one per value; a prompt starting below #32 masks its input
    QStringList Values;  // input: the starting values
    QString Filter;      // files: "Pictures|*.jpg;*.png|All|*.*"
    int FilterIndex = 1;
    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    bool MultiSelect = false;
    bool OverwritePrompt = false;
    QStringList CustomButtons; // task dialog: the buttons' captions, numbered from FirstCustomButton
    int DefaultCustomButton = 0; // task dialog: the index of the button that Return presses
};

// The answer: the modal result (messages), whether it was confirmed and
// the values (input) or the chosen files (files).
struct TDialogAnswer {
    TModalResult Result = mrNone;
    bool Accepted = false;
    QStringList Values;
    QStringList Files;
    int FilterIndex = 1;
};

class TDialogProvider {
public:
    virtual ~TDialogProvider() = default;
    virtual TDialogAnswer Ask(const TDialogRequest& request) = 0;
};

// The provider in use (the Qt one unless another was installed); returns
// the previous one. The provider is not owned.
TDialogProvider* SetDialogProvider(TDialogProvider* provider);
TDialogProvider* DialogProvider();
// Asks the provider on the main thread.
TDialogAnswer AskDialog(const TDialogRequest& request);

void ShowMessage(const QString& text);
TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                        TMsgDlgBtn defaultButton);
// On confirmation the edited text goes into value and the result is true.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
bool InputQuery(const QString& caption, const QStringList& prompts, QStringList& values);
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue);

enum class TDialogServiceMode : std::uint8_t { Platform, Async, Sync };

class TDialogService {
public:
    using TCloseProc = std::function<void(TModalResult result)>;
    using TInputCloseProc = std::function<void(TModalResult result, const QStringList& values)>;

    static TDialogServiceMode PreferredMode() { return FPreferredMode; }
    static void SetPreferredMode(TDialogServiceMode mode) { FPreferredMode = mode; }

    static void ShowMessage(const QString& message, const TCloseProc& closeProc = nullptr);
    static void MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                              TMsgDlgBtn defaultButton, int helpContext, const TCloseProc& closeProc);
    static void InputQuery(const QString& caption, const QStringList& prompts, const QStringList& values,
                           const TInputCloseProc& closeProc);

private:
    static inline TDialogServiceMode FPreferredMode = TDialogServiceMode::Platform;
};

} // namespace kv
