#pragma once
// Test programs that draw with OpenGL: the display of the CTest fixture
// "xvfb" (tests/support/xvfb_server.sh) is set before the one Qt
// application of the run, which stays on the offscreen platform (its
// OpenGL goes through that display). Include this header instead of
// ui_environment.h in one source file of the test program.

#include "platform/ui/application.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kv::test {

class TGlDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        QFile file(BuildPath("KV_XVFB_DIR") + QStringLiteral("/display"));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray number = file.readAll().trimmed();
            if (!number.isEmpty()) qputenv("DISPLAY", ":" + number);
        }
        EnsureQtApplication();
        Application();
    }
};

inline const bool kGlDisplayEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(new TGlDisplayEnvironment), true);

} // namespace kv::test
