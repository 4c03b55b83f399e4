/*
 * Sets what web views need of the process and remembers whether it was this code that switched the
 * sandbox off.
 */
#include "platform/ui/web_view_setup.h"

#include <QCoreApplication>
#include <unistd.h>

namespace kv {

namespace {
bool gWebSandboxDisabled = false;
} // namespace

void PrepareWebViews() {
    // Qt reads this attribute while the application is constructed, so setting it later is
    // pointless.
    if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        gWebSandboxDisabled = true;
    }
}

bool WebViewSandboxDisabled() {
    return gWebSandboxDisabled;
}

} // namespace kv
