/*
 * Stands in for the current dialog provider while it lives and puts the previous one back when
 * destroyed, so nested instances must end in reverse order. Each request is recorded first, then
 * answered by Answerer if set, else by the front of the queue, else by a fixed reply for its kind.
 */
#include "platform/ui/dialog_answers.h"

namespace kv {

TAnsweringDialogs::TAnsweringDialogs() : FPrevious(SetDialogProvider(this)) {}

TAnsweringDialogs::~TAnsweringDialogs() {
    SetDialogProvider(FPrevious);
}

void TAnsweringDialogs::Answer(TModalResult result) {
    TDialogAnswer a;
    a.Result = result;
    // mrNo counts as accepted: the flag says that a choice was made, not that it was Yes.
    a.Accepted = result != mrCancel && result != mrNone;
    FAnswers.push_back(a);
}

void TAnsweringDialogs::AnswerInput(bool confirmed, const QStringList& values) {
    TDialogAnswer a;
    a.Accepted = confirmed;
    a.Result = confirmed ? mrOk : mrCancel;
    a.Values = values;
    FAnswers.push_back(a);
}

void TAnsweringDialogs::AnswerFiles(bool confirmed, const QStringList& files) {
    TDialogAnswer a;
    a.Accepted = confirmed;
    a.Result = confirmed ? mrOk : mrCancel;
    a.Files = files;
    FAnswers.push_back(a);
}

QStringList TAnsweringDialogs::Texts() const {
    QStringList texts;
    for (const TDialogRequest& r : FRequests)
        texts << (r.Kind == TDialogKind::dkInputQuery ? r.Caption : r.Text);
    return texts;
}

void TAnsweringDialogs::Clear() {
    FRequests.clear();
    FAnswers.clear();
}

TDialogAnswer TAnsweringDialogs::Ask(const TDialogRequest& request) {
    FRequests.push_back(request);
    if (Answerer) return Answerer(request);
    // Answers are taken in order whatever the request's kind, so they must be queued in the order
    // the dialogs will appear.
    if (!FAnswers.empty()) {
        TDialogAnswer a = FAnswers.front();
        FAnswers.pop_front();
        // Confirming without values acts like pressing OK on untouched fields: the request's
        // initial values come back.
        if (request.Kind == TDialogKind::dkInputQuery && a.Accepted && a.Values.isEmpty())
            a.Values = request.Values;
        return a;
    }
    TDialogAnswer a;
    switch (request.Kind) {
    case TDialogKind::dkMessage:
        a.Result = mrOk;
        a.Accepted = true;
        break;
    case TDialogKind::dkMessageDialog: {
        TMsgDlgBtn chosen = request.DefaultButton;
        if (!request.HasDefaultButton || !request.Buttons.Contains(chosen)) {
            // Takes the lowest enumerator in the set: with No and Cancel and no usable default, No
            // is chosen.
            for (int b = 0; b < 12; ++b)
                if (request.Buttons.Contains(TMsgDlgBtn(b))) {
                    chosen = TMsgDlgBtn(b);
                    break;
                }
        }
        a.Result = request.Buttons.IsEmpty() ? mrOk : ModalResultOf(chosen);
        a.Accepted = true;
        break;
    }
    case TDialogKind::dkTaskDialog:
        a.Result = FirstCustomButton + request.DefaultCustomButton;
        a.Accepted = true;
        break;
    default: a.Result = mrCancel; break;
    }
    return a;
}

} // namespace kv
