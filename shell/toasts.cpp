/*
 * Carries a toast request over to the user-interface thread and shows it there.
 */
#include "shell/toasts.h"

#include "platform/rtl/threads.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"

namespace kv {

namespace {

void ShowOnActiveForm(const QString& msg, int type) {
    if (TCommonCustomForm* form = Screen()->ActiveForm())
        TToastFrame::ShowOnForm(form, msg, type, TToastFrame::DefaultDurationMS);
}

} // namespace

void ShowToast(const QString& Msg, int AType) {
    if (IsMainThread()) {
        ShowOnActiveForm(Msg, AType);
        return;
    }
    const QString msg = Msg;
    // The active form is looked up when the queued call runs, so it may be another one than when
    // the toast was raised.
    TThread::Queue(nullptr, [msg, AType] { ShowOnActiveForm(msg, AType); });
}

void ShowErrorToast(const QString& Msg) {
    ShowToast(Msg, ttError);
}

} // namespace kv
