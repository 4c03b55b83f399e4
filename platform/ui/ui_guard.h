#pragma once
// Every entry from Qt into our code (events, paints, timers, queued calls)
// runs guarded: an exception never crosses back into Qt, it goes to the
// application's exception handler (TApplication::HandleException).

namespace kv {

class TObject;

// Call inside a catch block: hands the exception being handled to the
// application (nothing is reported for EAbort).
void HandleUiException(TObject* sender);

template <class F> void GuardUi(TObject* sender, F&& f) {
    try {
        f();
    } catch (...) {
        HandleUiException(sender);
    }
}

} // namespace kv
