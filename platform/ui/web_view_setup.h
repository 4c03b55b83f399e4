#pragma once
// What web views need of the process before the Qt application exists:
// shared GL contexts, and, for the root user only (Chromium's sandbox
// cannot start for it), QTWEBENGINE_DISABLE_SANDBOX. EnsureQtApplication
// and the client's main call it first; a web view calls it again before
// it is made, for programs that made their application themselves.

namespace kv {

void PrepareWebViews();
// Whether this process turned the sandbox off (the client logs it).
bool WebViewSandboxDisabled();

} // namespace kv
