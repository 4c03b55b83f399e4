// Preparing a new scripter for project code, as every project start, event
// fallback and timer tick does: the classes, 269 constants and the named
// objects, with and without a form of twenty components, and without the
// product library.

#include "engine/script_library.h"
#include "environment/application_object.h"
#include "environment/kavrena_library.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "app/script_classes.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

struct TEnvironment {
    QTemporaryDir FRoot;
    TEnvironment() {
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        ResetScriptEnvironment();
    }
    ~TEnvironment() { FreeScriptEnvironment(); }
};

void BM_PrepareNewScripter(benchmark::State& state) {
    TEnvironment env;
    TComponent form(nullptr);
    form.SetName(QStringLiteral("Form1"));
    for (int i = 0; i < 20; ++i) (new TComponent(&form))->SetName(QStringLiteral("C%1").arg(i));
    TComponent* withForm = state.range(0) ? &form : nullptr;
    for (auto _ : state) {
        NXOScripter scripter(nullptr, slPascal);
        AppObject()->PrepareScripter(&scripter, withForm, QStringLiteral("Form1"));
        benchmark::DoNotOptimize(&scripter);
    }
}
BENCHMARK(BM_PrepareNewScripter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same without the product library, to tell what its 32 routines and
// adapters add.
void BM_PrepareNewScripterWithoutProductLibrary(benchmark::State& state) {
    TEnvironment env;
    const TsxScripterLibraryClass product = LibraryClassOf<TsxKavrenaLibrary>();
    LibraryList().Remove(product);
    for (auto _ : state) {
        NXOScripter scripter(nullptr, slPascal);
        AppObject()->PrepareScripter(&scripter, nullptr, QStringLiteral("Form1"));
        benchmark::DoNotOptimize(&scripter);
    }
    RegisterScripterLibrary(product, true);
}
BENCHMARK(BM_PrepareNewScripterWithoutProductLibrary)->Unit(benchmark::kMicrosecond);

// The scripter alone, to tell its own cost from the preparation's.
void BM_NewScripterOnly(benchmark::State& state) {
    for (auto _ : state) {
        NXOScripter scripter(nullptr, slPascal);
        benchmark::DoNotOptimize(&scripter);
    }
}
BENCHMARK(BM_NewScripterOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
