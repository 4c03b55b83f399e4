// This program ends as soon as its tests have run and their results are
// printed, without the process's static clean-up: Qt Multimedia's sound
// connection is torn down there, and libpulse's main loop can abort in that
// teardown when the machine is busy (an assertion in its clean-up of I/O
// events), failing a run whose tests all passed. Under the sanitizers the
// leak check that the clean-up would have run runs here first.

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

class TEndWithoutStaticCleanUp : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        std::fflush(stdout);
        std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
        if (__lsan_do_recoverable_leak_check() != 0) _exit(1);
#endif
        _exit(unit.Passed() ? 0 : 1);
    }
};

const bool kEndListenerAdded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TEndWithoutStaticCleanUp);
    return true;
}();

} // namespace
