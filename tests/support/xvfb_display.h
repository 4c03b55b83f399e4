#pragma once
// A virtual X display for test programs whose controls need a real window
// system (web pages draw through native windows, which the offscreen
// platform does not give them): an Xvfb server started before the Qt
// application, with QT_QPA_PLATFORM switched to xcb. Include this header
// instead of ui_environment.h in one source file of the test program.

#include "platform/ui/application.h"

#include <QByteArray>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace kv::test {

class TXvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        FPid = fork();
        ASSERT_GE(FPid, 0);
        if (FPid == 0) {
            // The server ends with the test program, after the Qt application.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const QByteArray fd = QByteArray::number(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        QByteArray number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.isEmpty()) << "Xvfb did not start";
        qputenv("DISPLAY", ":" + number);
        qputenv("QT_QPA_PLATFORM", "xcb");
        EnsureQtApplication();
        Application();
    }

private:
    pid_t FPid = -1;
};

inline const bool kXvfbEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(new TXvfbEnvironment), true);

} // namespace kv::test
