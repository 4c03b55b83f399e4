// The Python form's output: one call that prints 10,000 lines, then the
// queued flush that shows them. Target: one flush per call, whatever the
// number of lines (the counter flushes_per_call).

#include "bench/qt_bench_main.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/threads.h"
#include "platform/ui/form.h"
#include "platform/ui/memo.h"
#include "shell/forms/python_form.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

void BM_PythonFormTenThousandPrintedLines(benchmark::State& state) {
    auto* form = TCommonCustomForm::Create<TkvPythonForm>(nullptr);
    const int before = form->QueuedFlushCount();
    int lines = 0;
    for (auto _ : state) {
        form->ExecPyScript("for i in range(10000): print('line', i)");
        CheckSynchronize();
        state.PauseTiming();
        lines = form->pyOut->Lines()->Count();
        form->pyOut->Lines()->Clear();
        state.ResumeTiming();
    }
    state.counters["flushes_per_call"] =
        double(form->QueuedFlushCount() - before) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["lines_shown"] = lines;
    TObject::Free(form);
}
BENCHMARK(BM_PythonFormTenThousandPrintedLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kv::RunQtBenchmarks(argc, argv, [] {
        // The runtime plugin lies beside the client in the build.
        if (!qEnvironmentVariableIsSet("KV_PYTHON_PLUGIN_DIR"))
            qputenv("KV_PYTHON_PLUGIN_DIR", QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../app"))
                                                .absolutePath()
                                                .toLocal8Bit());
        return true;
    });
}
