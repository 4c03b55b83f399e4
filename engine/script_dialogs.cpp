/*
 * Keeps one process-wide pointer to the dialog service, handed back on replacement so callers can
 * restore it.
 */
#include "engine/script_dialogs.h"

namespace kv {

namespace {
TsxScriptDialogs* gDialogs = nullptr;
} // namespace

TsxScriptDialogs* SetScriptDialogs(TsxScriptDialogs* dialogs) {
    TsxScriptDialogs* previous = gDialogs;
    gDialogs = dialogs;
    return previous;
}

TsxScriptDialogs* ScriptDialogs() {
    return gDialogs;
}

} // namespace kv
