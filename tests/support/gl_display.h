#pragma once
// Test programs that draw with OpenGL: the display of the CTest fixture
// "xvfb" (tests/support/xvfb_server.sh) is set while the program loads, so
// the one Qt application of the run (ui_environment.h), which stays on the
// offscreen platform, finds its OpenGL through that display. Include this
// header in one source file of the test program.

#include "tests/support/test_paths.h"
#include "tests/support/ui_environment.h"

#include <QFile>

namespace kv::test {

inline bool UseGlTestDisplay() {
    QFile file(BuildPath("KV_XVFB_DIR") + QStringLiteral("/display"));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray number = file.readAll().trimmed();
    if (number.isEmpty()) return false;
    qputenv("DISPLAY", ":" + number);
    return true;
}

inline const bool kGlTestDisplaySet = UseGlTestDisplay();

} // namespace kv::test
