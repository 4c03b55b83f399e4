// Compiling Base Language units: a generated 5,000-line unit of routines,
// loops and case statements; runs of statements that begin like a repeat
// loop ("repeatCount := ..."), which the matcher tries as loops that take
// every statement after them; units of the sizes a hostile unit may have
// (long statement lists, millions of empty lines, tens of thousands of
// declarations, a case of ten thousand branches); loading the compiled code
// of the 5,000-line unit; and a compiled integer loop run.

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

// The compiled code of the 5,000-line unit, saved and loaded again (with
// its checks) into a unit of another scripter.
void BM_LoadCompiledCode5000Lines(benchmark::State& state) {
    TBenchScripter writer;
    writer.CurrentScript()->SetSourceText(MixedUnit(5000));
    TMemoryStream code;
    writer.SaveCodeToStream(&code);
    TBenchScripter reader;
    for (auto _ : state) {
        code.SetPosition(0);
        reader.LoadCodeFromStream(&code);
    }
    state.counters["bytes"] = double(code.Size());
    state.counters["instructions"] = double(reader.CurrentScript()->InstructionCount());
}
BENCHMARK(BM_LoadCompiledCode5000Lines)->Unit(benchmark::kMillisecond);

void BM_CompileRepeatPrefixedStatements(benchmark::State& state) {
    Compile(state, RepeatPrefixed(int(state.range(0))));
}
BENCHMARK(BM_CompileRepeatPrefixedStatements)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_CompileStatementList(benchmark::State& state) {
    QString text = QStringLiteral("var x;\r\nbegin\r\nx := 0;\r\n");
    for (int i = 0; i < int(state.range(0)); ++i) text += QStringLiteral("x := x + 1;\r\n");
    Compile(state, text + QStringLiteral("Result := x\r\nend."));
}
BENCHMARK(BM_CompileStatementList)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

// The text is set anew each time: breaking it into lines is what costs.
void BM_SetAndCompileEmptyLines(benchmark::State& state) {
    QString text;
    text.reserve(2 * state.range(0) + 32);
    for (int i = 0; i < int(state.range(0)); ++i) text += QStringLiteral("\r\n");
    text += QStringLiteral("begin Result := 1 end.");
    TBenchScripter scripter;
    TsxScript* unit = scripter.CurrentScript();
    for (auto _ : state) {
        unit->SetSourceText(text);
        unit->Compile();
    }
    state.counters["lines"] = double(unit->SourceCode().size());
}
BENCHMARK(BM_SetAndCompileEmptyLines)->Arg(1000000)->Arg(8000000)->Unit(benchmark::kMillisecond);

void BM_CompileGlobalDeclarations(benchmark::State& state) {
    QString text;
    for (int i = 0; i < int(state.range(0)); ++i) text += QStringLiteral("var v%1;\r\n").arg(i);
    Compile(state, text + QStringLiteral("begin Result := v0 end."));
}
BENCHMARK(BM_CompileGlobalDeclarations)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_CompileCaseBranches(benchmark::State& state) {
    QString text = QStringLiteral("var x, r;\r\nbegin\r\nx := 1;\r\ncase x of\r\n");
    for (int i = 0; i < int(state.range(0)); ++i) text += QStringLiteral("%1: r := %1;\r\n").arg(i);
    Compile(state, text + QStringLiteral("end;\r\nResult := r\r\nend."));
}
BENCHMARK(BM_CompileCaseBranches)->Arg(10000)->Unit(benchmark::kMillisecond);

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
