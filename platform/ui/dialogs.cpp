/*
 * Turns each dialog call into a TDialogRequest, has the current provider answer it, and translates
 * the answer back for the caller. The free functions build the request and pass it to AskDialog,
 * which moves to the main thread if needed and asks the provider. TDialogService sits on top of
 * them and reports through callbacks. Unless another provider is set with SetDialogProvider, the
 * Qt one builds a modal dialog, blocks until it closes and reads the result from its widgets.
 */
#include "platform/ui/dialogs.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/threads.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/user_wait.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace kv {

KV_REFLECT_ENUM(TMsgDlgType, "mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom")
KV_REFLECT_ENUM(TMsgDlgBtn, "mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll",
                "mbNoToAll", "mbYesToAll", "mbHelp", "mbClose")
KV_REFLECT_SET(TMsgDlgButtons)

TModalResult ModalResultOf(TMsgDlgBtn button) {
    // There is no default case; a value outside the enumeration falls through to mrNone.
    switch (button) {
    case TMsgDlgBtn::mbYes: return mrYes;
    case TMsgDlgBtn::mbNo: return mrNo;
    case TMsgDlgBtn::mbOK: return mrOk;
    case TMsgDlgBtn::mbCancel: return mrCancel;
    case TMsgDlgBtn::mbAbort: return mrAbort;
    case TMsgDlgBtn::mbRetry: return mrRetry;
    case TMsgDlgBtn::mbIgnore: return mrIgnore;
    case TMsgDlgBtn::mbAll: return mrAll;
    case TMsgDlgBtn::mbNoToAll: return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll: return mrYesToAll;
    case TMsgDlgBtn::mbHelp: return mrHelp;
    case TMsgDlgBtn::mbClose: return mrClose;
    }
    return mrNone;
}

namespace {

// Message dialogs walk this list to add their buttons, since a set has no order of its own. A
// button missing here would never be shown.
constexpr TMsgDlgBtn kAllButtons[] = {
    TMsgDlgBtn::mbYes,     TMsgDlgBtn::mbNo,       TMsgDlgBtn::mbOK,     TMsgDlgBtn::mbCancel,
    TMsgDlgBtn::mbAbort,   TMsgDlgBtn::mbRetry,    TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbAll,
    TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbHelp,   TMsgDlgBtn::mbClose,
};

QMessageBox::StandardButton QtButton(TMsgDlgBtn b) {
    switch (b) {
    case TMsgDlgBtn::mbYes: return QMessageBox::Yes;
    case TMsgDlgBtn::mbNo: return QMessageBox::No;
    case TMsgDlgBtn::mbOK: return QMessageBox::Ok;
    case TMsgDlgBtn::mbCancel: return QMessageBox::Cancel;
    case TMsgDlgBtn::mbAbort: return QMessageBox::Abort;
    case TMsgDlgBtn::mbRetry: return QMessageBox::Retry;
    case TMsgDlgBtn::mbIgnore: return QMessageBox::Ignore;
    // YesAll is Qt's older name for YesToAll, so mbAll and mbYesToAll map to the same standard
    // button. The message dialog therefore tells its buttons apart by pointer, not by standard
    // button.
    case TMsgDlgBtn::mbAll: return QMessageBox::YesAll;
    case TMsgDlgBtn::mbNoToAll: return QMessageBox::NoToAll;
    case TMsgDlgBtn::mbYesToAll: return QMessageBox::YesToAll;
    case TMsgDlgBtn::mbHelp: return QMessageBox::Help;
    case TMsgDlgBtn::mbClose: return QMessageBox::Close;
    }
    return QMessageBox::NoButton;
}

// Falls back from the request's caption to the application's title, then to Qt's application name.
QString TitleOf(const TDialogRequest& r) {
    if (!r.Caption.isEmpty()) return r.Caption;
    const QString title = Application()->Title();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// "Pictures|*.jpg;*.png|All|*.*" in Qt's notation.
QStringList QtFilters(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // The example becomes "Pictures (*.jpg *.png)" and "All (*.*)". A last label without a pattern
    // is dropped, and an empty filter, which splits into one empty part, gives no entries.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return result;
}

// The platform's default extension goes onto a name that has none.
QString WithExtension(const QString& file, const QString& ext) {
    // The extension may come with or without its dot: "report" becomes "report.txt" for both "txt"
    // and ".txt", while "report.md" stays as it is.
    if (ext.isEmpty() || QFileInfo(file).suffix().size() > 0) return file;
    return file + (ext.startsWith(u'.') ? ext : u'.' + ext);
}

// Holds no state between requests: each dialog is a local that lives until its answer has been
// read, so one instance can serve every call.
class TQtDialogProvider final : public TDialogProvider {
public:
    TDialogAnswer Ask(const TDialogRequest& r) override {
        TDialogAnswer a;
        QWidget* parent = nullptr;
        switch (r.Kind) {
        case TDialogKind::dkMessage: {
            QMessageBox box(QMessageBox::NoIcon, TitleOf(r), r.Text, QMessageBox::Ok, parent);
            box.exec();
            a.Result = mrOk;
            a.Accepted = true;
            return a;
        }
        case TDialogKind::dkMessageDialog: {
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            switch (r.Type) {
            case TMsgDlgType::mtWarning: icon = QMessageBox::Warning; break;
            case TMsgDlgType::mtError: icon = QMessageBox::Critical; break;
            case TMsgDlgType::mtInformation: icon = QMessageBox::Information; break;
            case TMsgDlgType::mtConfirmation: icon = QMessageBox::Question; break;
            case TMsgDlgType::mtCustom: break;
            }
            QMessageBox box(icon, TitleOf(r), r.Text, QMessageBox::NoButton, parent);
            std::vector<std::pair<QAbstractButton*, TMsgDlgBtn>> buttons;
            for (TMsgDlgBtn b : kAllButtons)
                if (r.Buttons.Contains(b)) buttons.emplace_back(box.addButton(QtButton(b)), b);
            // QMessageBox would add an OK button by itself, but that one would not be in the list
            // and a click on it would read as mrCancel.
            if (buttons.empty()) buttons.emplace_back(box.addButton(QMessageBox::Ok), TMsgDlgBtn::mbOK);
            // A default button that is not in the set matches nothing, and the choice is left to
            // Qt.
            for (auto& [button, b] : buttons)
                if (r.HasDefaultButton && b == r.DefaultButton)
                    box.setDefaultButton(static_cast<QPushButton*>(button));
            box.exec();
            a.Result = mrCancel; // closed otherwise: neither Yes nor No
            // Qt treats Escape on a box with a single button as a click on that button, so a box
            // with only OK gives mrOk here and not mrCancel.
            for (auto& [button, b] : buttons)
                if (box.clickedButton() == button) a.Result = ModalResultOf(b);
            a.Accepted = a.Result != mrCancel;
            return a;
        }
        case TDialogKind::dkTaskDialog: {
            QMessageBox box(QMessageBox::NoIcon, TitleOf(r), r.Text, QMessageBox::NoButton, parent);
            std::vector<QAbstractButton*> buttons;
            for (const QString& caption : r.CustomButtons)
                buttons.push_back(box.addButton(caption, QMessageBox::AcceptRole));
            // Without custom captions the OK button takes index 0 and is reported as
            // FirstCustomButton.
            if (buttons.empty()) buttons.push_back(box.addButton(QMessageBox::Ok));
            // An index out of range, such as -1, sets no default.
            if (r.DefaultCustomButton >= 0 && r.DefaultCustomButton < int(buttons.size()))
                box.setDefaultButton(static_cast<QPushButton*>(buttons[size_t(r.DefaultCustomButton)]));
            // Buttons of their own captions give the box no button for
            // Escape: a hidden one closes it without an answer.
            QPushButton* escape = box.addButton(QMessageBox::Cancel);
            escape->hide();
            box.setEscapeButton(escape);
            box.exec();
            a.Result = mrCancel; // closed without a button
            // The result encodes the position in CustomButtons: the third caption gives
            // FirstCustomButton + 2. TAnsweringDialogs uses the same encoding for its default
            // reply.
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (box.clickedButton() == buttons[i]) a.Result = FirstCustomButton + int(i);
            a.Accepted = a.Result != mrCancel;
            return a;
        }
        case TDialogKind::dkInputQuery: {
            QDialog dialog(parent);
            dialog.setWindowTitle(TitleOf(r));
            auto* layout = new QFormLayout(&dialog);
            std::vector<QLineEdit*> edits;
            for (int i = 0; i < r.Prompts.size(); ++i) {
                QString prompt = r.Prompts[i];
                // value(i) gives an empty string when there are fewer values than prompts.
                auto* edit = new QLineEdit(r.Values.value(i), &dialog);
                // A first character below 32 (a control character) marks a password field. It is
                // removed so that it does not show in the label.
                if (!prompt.isEmpty() && prompt[0].unicode() < 32) {
                    prompt.remove(0, 1);
                    edit->setEchoMode(QLineEdit::Password);
                }
                layout->addRow(prompt, edit);
                edits.push_back(edit);
            }
            auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
            QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
            QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
            layout->addRow(box);
            a.Accepted = dialog.exec() == QDialog::Accepted;
            a.Result = a.Accepted ? mrOk : mrCancel;
            // The edits belong to the dialog and go with it, so they are read in this scope. They
            // are read after a cancel too; callers must look at Accepted first.
            for (QLineEdit* e : edits) a.Values << e->text();
            return a;
        }
        case TDialogKind::dkOpenFile:
        case TDialogKind::dkSaveFile: {
            QFileDialog dialog(parent, r.Caption, r.InitialDir);
            const QStringList filters = QtFilters(r.Filter);
            if (!filters.isEmpty()) {
                dialog.setNameFilters(filters);
                // FilterIndex counts from 1 and the list from 0: 2 selects entry 1, and both 0 and
                // 1 select entry 0.
                dialog.selectNameFilter(filters.value(std::max(0, r.FilterIndex - 1)));
            }
            if (!r.FileName.isEmpty()) dialog.selectFile(r.FileName);
            if (r.Kind == TDialogKind::dkSaveFile) {
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setFileMode(QFileDialog::AnyFile);
                if (!r.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
            } else {
                dialog.setFileMode(r.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
            }
            a.Accepted = dialog.exec() == QDialog::Accepted;
            a.Result = a.Accepted ? mrOk : mrCancel;
            for (const QString& f : dialog.selectedFiles()) a.Files << WithExtension(f, r.DefaultExt);
            // Back to counting from 1: entry 1 gives 2. A filter that is not in the list gives
            // indexOf -1, hence 0, which is raised to 1.
            a.FilterIndex = std::max(1, int(filters.indexOf(dialog.selectedNameFilter())) + 1);
            return a;
        }
        }
        return a;
    }
};

// Null means that no provider was set and the Qt one answers. The pointer owns nothing, so a
// provider must stay alive for as long as it is set.
TDialogProvider* gProvider = nullptr;

TDialogProvider* QtProvider() {
    static TQtDialogProvider provider;
    return &provider;
}

} // namespace

// The result may be null; passing it back later restores the Qt provider just as well.
TDialogProvider* SetDialogProvider(TDialogProvider* provider) {
    TDialogProvider* previous = gProvider;
    gProvider = provider;
    return previous;
}

TDialogProvider* DialogProvider() {
    return gProvider ? gProvider : QtProvider();
}

TDialogAnswer AskDialog(const TDialogRequest& request) {
    TDialogAnswer answer;
    // The lambda works on this call's locals by reference, so it must have finished before
    // AskDialog returns. Synchronize has to wait for it.
    auto ask = [&] {
        // Qt widgets need an application object, so this comes before the provider is asked.
        EnsureQtApplication();
        NotifyUserWait();
        answer = DialogProvider()->Ask(request);
    };
    if (IsMainThread())
        ask();
    else
        TThread::Synchronize(nullptr, ask);
    return answer;
}

void ShowMessage(const QString& text) {
    TDialogRequest r;
    r.Kind = TDialogKind::dkMessage;
    r.Text = text;
    AskDialog(r);
}

namespace {
// Leaves HasDefaultButton alone; only the MessageDlg overload that takes a default button sets it.
TDialogRequest MessageDialogRequest(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                    int helpContext) {
    TDialogRequest r;
    r.Kind = TDialogKind::dkMessageDialog;
    r.Text = text;
    r.Type = type;
    r.Buttons = buttons;
    r.HelpContext = helpContext;
    return r;
}
} // namespace

TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    return AskDialog(MessageDialogRequest(text, type, buttons, helpContext)).Result;
}

TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                        TMsgDlgBtn defaultButton) {
    TDialogRequest r = MessageDialogRequest(text, type, buttons, helpContext);
    r.DefaultButton = defaultButton;
    r.HasDefaultButton = true;
    return AskDialog(r).Result;
}

bool InputQuery(const QString& caption, const QStringList& prompts, QStringList& values) {
    TDialogRequest r;
    r.Kind = TDialogKind::dkInputQuery;
    r.Caption = caption;
    r.Prompts = prompts;
    r.Values = values;
    const TDialogAnswer a = AskDialog(r);
    if (!a.Accepted) return false;
    // Copies only as many answers as the caller passed values: with two prompts and one value, the
    // second field's text is dropped. After a cancel the values stay untouched.
    for (int i = 0; i < values.size() && i < a.Values.size(); ++i) values[i] = a.Values[i];
    return true;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    QStringList values{value};
    if (!InputQuery(caption, QStringList{prompt}, values)) return false;
    value = values.value(0);
    return true;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue) {
    QString value = defaultValue;
    // A cancel and a confirmation without changes look the same to the caller; InputQuery tells
    // them apart.
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

void TDialogService::ShowMessage(const QString& message, const TCloseProc& closeProc) {
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    kv::ShowMessage(message);
    if (closeProc) closeProc(mrOk);
}

void TDialogService::MessageDialog(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                   TMsgDlgBtn defaultButton, int helpContext, const TCloseProc& closeProc) {
    const TModalResult result = MessageDlg(message, type, buttons, helpContext, defaultButton);
    // The callback runs before this method returns and on the calling thread; only the dialog
    // itself is moved to the main thread.
    if (closeProc) closeProc(result);
}

void TDialogService::InputQuery(const QString& caption, const QStringList& prompts, const QStringList& values,
                                const TInputCloseProc& closeProc) {
    // Padded to one value per prompt, because the free InputQuery returns no more answers than it
    // was given values.
    QStringList edited = values;
    while (edited.size() < prompts.size()) edited << QString();
    const bool ok = kv::InputQuery(caption, prompts, edited);
    // After a cancel the callback gets the caller's own list, without the padding.
    if (closeProc) closeProc(ok ? mrOk : mrCancel, ok ? edited : values);
}

} // namespace kv
