#pragma once
// The main of a benchmark program that needs a Qt application: offscreen
// unless the environment names a platform, with the UI layer's application
// object. Prepare runs before the benchmarks (false: the program stops
// with 1), finish after them.

#include "platform/ui/application.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

namespace kv {

inline int RunQtBenchmarks(int argc, char** argv, const std::function<bool()>& prepare = {},
                           const std::function<void()>& finish = {}) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application();
    if (prepare && !prepare()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish) finish();
    return 0;
}

} // namespace kv
