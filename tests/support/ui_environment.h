#pragma once
// Test programs that make forms need one Qt application for the whole run
// (offscreen: kv_test sets QT_QPA_PLATFORM). Include this header in one
// source file of the test program.

#include "platform/ui/application.h"

#include <gtest/gtest.h>

namespace kv::test {

class TUiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The Qt application lives until the process ends (windows and
        // timers may still refer to it while statics are torn down).
        EnsureQtApplication();
        Application();
    }
};

inline const bool kUiEnvironmentRegistered = (::testing::AddGlobalTestEnvironment(new TUiEnvironment), true);

} // namespace kv::test
