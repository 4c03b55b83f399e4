#pragma once
// Toasts from anywhere: any thread may raise one; it is shown on the
// active form (TScreen's) by the user-interface thread, which gets copies
// of the text and type. Raised on that thread, it shows at once. With no
// active form the toast is dropped.

#include "shell/toast_frame.h"

#include <QString>

namespace kv {

void ShowToast(const QString& Msg, int AType);
void ShowErrorToast(const QString& Msg);

} // namespace kv
