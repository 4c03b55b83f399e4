// The product library's costs: a mouse-move reaching an empty script routine
// through its adapter against the same routine run directly, and typed-array
// Add calls, which grow linearly with their count.

#include "bench/qt_bench_main.h"
#include "engine/event_broker.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/typed_arrays.h"
#include "languages/product_scripter.h"
#include "platform/ui/buttons.h"
#include "app/script_classes.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// A complete script environment is built around one compiled routine, Move, which two benchmarks
// then reach by different paths. One fires a button's mouse event, which the event broker routes
// to the routine; the other passes its name and arguments to ExecuteSubroutine. Each makes its own
// environment before timing, so set-up and compilation stay out of the figures. The typed-array
// benchmark needs none of this.
struct TEnvironment {
    QTemporaryDir FRoot;
    TEnvironment() {
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        ResetScriptEnvironment();
        // Fetched after the reset, so the pointer belongs to the environment just made.
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->MainScripter->CurrentScript()->SetSourceText(
            "procedure Move(Sender: TObject; Shift: Integer; X, Y: Double); begin end;\r\nbegin end.");
        app->MainScripter->CurrentScript()->Compile();
    }
    // The body runs before the members are destroyed, so the temporary folder still exists while
    // the environment is freed.
    ~TEnvironment() { FreeScriptEnvironment(); }
};

void BM_MouseMoveToAnEmptyRoutine(benchmark::State& state) {
    TEnvironment env;
    NXOScripter* s = AppObject()->MainScripter;
    // Declared after the environment, so it is destroyed first, while the scripter its event is
    // bound to still exists.
    TButton button(nullptr);
    s->EventBroker().SetEvent(&button, "OnMouseMove", "Move", s, epReplaceCall, s->CurrentScript());
    for (auto _ : state) button.OnMouseMove(&button, TShiftState{ssShift, ssLeft}, 3.5f, 4.0f);
}
BENCHMARK(BM_MouseMoveToAnEmptyRoutine)->Unit(benchmark::kMicrosecond);

void BM_DirectExecuteSubroutine(benchmark::State& state) {
    TEnvironment env;
    NXOScripter* s = AppObject()->MainScripter;
    TButton button(nullptr);
    for (auto _ : state) {
        // The values follow Move's parameters: Sender, Shift, X, Y. The list is complete before
        // the addresses of its elements are taken below; growing it afterwards could move them.
        // Building both lists is part of the measured cost.
        std::vector<Variant> values{ObjectToVariant(&button), Variant(9), Variant(3.5), Variant(4.0)};
        std::vector<TVarRec> input;
        for (Variant& v : values) input.emplace_back(&v);
        s->ExecuteSubroutine(QStringLiteral("Move"), input);
    }
}
BENCHMARK(BM_DirectExecuteSubroutine)->Unit(benchmark::kMicrosecond);

void BM_TypedArrayAdd(benchmark::State& state) {
    for (auto _ : state) {
        // Starts empty on each pass, so the cost of growing the storage is included.
        TKvArrayInteger a;
        for (std::int64_t i = 0; i < state.range(0); ++i) a.Add(static_cast<std::int32_t>(i));
        benchmark::DoNotOptimize(a.Count());
    }
    state.SetComplexityN(state.range(0));
}
// Runs 1,000, 10,000, 100,000 and 1,000,000 adds and fits the times to a straight line; if each
// Add copied the whole array, the fit would be visibly poor.
BENCHMARK(BM_TypedArrayAdd)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    return kv::RunQtBenchmarks(argc, argv);
}
