// The machine on hand-built instruction lists shaped as the front ends emit
// them: an integer for-loop, string concatenation and script routine calls.
// Reports instructions per second.

#include "engine/script.h"
#include "engine/scripter.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace kv;

namespace {

struct Program {
    std::unique_ptr<TsxCustomScripter> scripter = std::make_unique<TsxCustomScripter>();
    TsxScript& script = *scripter->CurrentScript();
    TSimplifiedCode& Op(TInstruction op, int vInteger = 0, int vByte = 0) {
        TSimplifiedCode* c = script.EmitInstruction(op);
        c->vInteger = vInteger;
        c->vByte = static_cast<std::uint8_t>(vByte);
        return *c;
    }
    int Next() const { return script.CodeLine() + 1; }
};

// for i := 1 to n do <body>, with i in local 0, as the front end emits it:
// the test, the body, the increment and the jump back (9 records besides
// the body per iteration).
template <class Body> void ForLoop(Program& p, std::int64_t n, Body body) {
    p.Op(inStoreVarInteger, 0).valueInt64 = 1;
    const int loop = p.Next();
    p.Op(inPushVar, 0);
    p.Op(inPushInteger).valueInt64 = n;
    p.Op(inOperLE);
    TSimplifiedCode& exit = p.Op(inJumpIfFalse);
    body();
    p.Op(inPushVar, 0);
    p.Op(inPushInteger).valueInt64 = 1;
    p.Op(inOperAdd);
    p.Op(inStoreVar, 0);
    p.Op(inJump, loop);
    exit.vInteger = p.Next();
}

void Measure(benchmark::State& state, Program& p, double instructionsPerRun) {
    p.script.MarkAsCompiled();
    for (auto _ : state) benchmark::DoNotOptimize(p.scripter->Execute());
    state.counters["instr/s"] =
        benchmark::Counter(instructionsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// for i := 1 to n do s := s + i;   (locals: 0 = i, 1 = s)
void BM_IntegerForLoop(benchmark::State& state) {
    const std::int64_t n = 100000;
    Program p;
    p.Op(inPrepare, 2);
    p.Op(inStoreVarInteger, 1).valueInt64 = 0;
    ForLoop(p, n, [&] {
        p.Op(inPushVar, 1);
        p.Op(inPushVar, 0);
        p.Op(inOperAdd);
        p.Op(inStoreVar, 1);
    });
    p.Op(inPushVar, 1);
    Measure(state, p, static_cast<double>(n * 13 + 5));
}
BENCHMARK(BM_IntegerForLoop)->Unit(benchmark::kMillisecond);

// for i := 1 to n do s := s + 'x';   (locals: 0 = i, 1 = s)
void BM_StringConcat(benchmark::State& state) {
    const std::int64_t n = 10000;
    Program p;
    p.Op(inPrepare, 2);
    TSimplifiedCode& init = p.Op(inStoreVarString, 1);
    init.vString = QStringLiteral("s");
    init.vInteger3 = 0;
    ForLoop(p, n, [&] {
        p.Op(inPushVar, 1);
        p.Op(inPushString).vString = QStringLiteral("x");
        p.Op(inOperAdd);
        p.Op(inStoreVar, 1);
    });
    p.Op(inPushVar, 1);
    Measure(state, p, static_cast<double>(n * 13 + 5));
}
BENCHMARK(BM_StringConcat)->Unit(benchmark::kMillisecond);

// for i := 1 to n do s := Inc(s);  with  function Inc(x): Result := x + 1
void BM_RoutineCalls(benchmark::State& state) {
    const std::int64_t n = 100000;
    Program p;
    p.Op(inPrepare, 2);
    p.Op(inStoreVarInteger, 1).valueInt64 = 0;
    TSimplifiedCode* call = nullptr;
    ForLoop(p, n, [&] {
        p.Op(inPushVar, 1);
        call = &p.Op(inCall, 0, 1);
        p.Op(inPushOutput, 0);
        p.Op(inStoreVar, 1);
    });
    p.Op(inPushVar, 1);
    p.Op(inRet);
    call->vInteger = p.Next();
    p.Op(inPrepare, 1).vString = QStringLiteral("Inc");
    p.Op(inPushVar, -1);
    p.Op(inPushInteger).valueInt64 = 1;
    p.Op(inOperAdd);
    p.Op(inStoreVar, 0);
    p.Op(inPushVar, 0);
    p.Op(inRet);
    Measure(state, p, static_cast<double>(n * 20 + 5));
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoutineCalls)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
