// Compiling Base Language units: a generated 5,000-line unit of routines,
// loops and case statements; runs of statements that begin like a repeat
// loop ("repeatCount := ..."), which the matcher tries as loops that take
// every statement after them; and a compiled integer loop run.

#include "engine/scripter.h"
#include "languages/base/nxo_pascal_script.h"

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

class TBenchScripter : public TsxCustomScripter {
public:
    TBenchScripter() : TsxCustomScripter(nullptr, TScripterSetup{&CreateNXOPascalScript, true, true}) {}
};

QString MixedUnit(int lines) {
    QStringList text{QStringLiteral("var total, i;")};
    int routine = 0;
    while (text.size() < lines - 20) {
        text << QStringLiteral("function F%1(a, b): Integer;").arg(routine) << QStringLiteral("var t, k;")
             << QStringLiteral("begin") << QStringLiteral("  t := a * 2 + b;")
             << QStringLiteral("  if t > 10 then") << QStringLiteral("    Result := t - 1")
             << QStringLiteral("  else") << QStringLiteral("    Result := t + 1;")
             << QStringLiteral("  for k := 1 to 3 do") << QStringLiteral("    t := t + k;")
             << QStringLiteral("  while t > 100 do t := t div 2;")
             << QStringLiteral("  case t of 1, 2: t := 0; 3: t := 1 else t := t end;")
             << QStringLiteral("  Result := Result + t;") << QStringLiteral("end;") << QString();
        ++routine;
    }
    text << QStringLiteral("begin") << QStringLiteral("  total := 0;");
    for (int r = 0; r < routine; r += 8) text << QStringLiteral("  total := total + F%1(%1, 2);").arg(r);
    text << QStringLiteral("  Result := total;") << QStringLiteral("end.");
    return text.join(QLatin1String("\r\n"));
}

QString RepeatPrefixed(int statements) {
    QString text = QStringLiteral("var repeatCount;\r\nbegin\r\n  repeatCount := 0;\r\n");
    for (int i = 0; i < statements; ++i) text += QStringLiteral("  repeatCount := repeatCount + 1;\r\n");
    return text + QStringLiteral("  Result := repeatCount;\r\nend.");
}

void Compile(benchmark::State& state, const QString& source) {
    TBenchScripter scripter;
    TsxScript* unit = scripter.CurrentScript();
    unit->SetSourceText(source);
    for (auto _ : state) {
        try {
            unit->Compile();
        } catch (const Exception& e) {
            state.SkipWithError(e.Message().toUtf8().constData());
            break;
        }
    }
    state.counters["lines"] = double(unit->SourceCode().size());
    state.counters["effort"] = double(unit->Parser()->Effort());
    state.counters["instructions"] = double(unit->InstructionCount());
}

void BM_CompileMixedUnit5000Lines(benchmark::State& state) {
    Compile(state, MixedUnit(5000));
}
BENCHMARK(BM_CompileMixedUnit5000Lines)->Unit(benchmark::kMillisecond);

void BM_CompileRepeatPrefixedStatements(benchmark::State& state) {
    Compile(state, RepeatPrefixed(int(state.range(0))));
}
BENCHMARK(BM_CompileRepeatPrefixedStatements)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RunIntegerLoop(benchmark::State& state) {
    TBenchScripter scripter;
    scripter.CurrentScript()->SetSourceText(
        QStringLiteral("var i, s; begin s := 0; for i := 1 to 1000000 do s := s + i mod 7; Result := s end"));
    scripter.Compile();
    for (auto _ : state) benchmark::DoNotOptimize(scripter.Execute());
}
BENCHMARK(BM_RunIntegerLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
