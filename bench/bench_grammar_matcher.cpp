// Matching a generated 5,000-line unit against a Pascal-like grammar of
// realistic size: with the parser of an earlier compile (nodes reused) and
// with a fresh parser, as a unit's first compile has.

#include "engine/syntax_parser.h"
#include "tests/fixtures/pascal_like_grammar.h"

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// The generated source lines are made once, on first use, and shared by the benchmarks that match
// or walk the 5,000-line unit. Each benchmark sets up the grammar, hands over the text and then
// calls CheckLanguage, whose result must be srCorrect for the timing to count. They differ in what
// stays outside the timed loop: the parser with its text, nothing at all, or the finished match
// when only the tree walk is timed. A last benchmark varies the length of a special program
// instead.
const QStringList& Program() {
    static const QStringList lines = fixtures::GeneratePascalLikeProgram(5000);
    return lines;
}

// Keeps one parser and its text across all passes, so only CheckLanguage is timed. The flag is the
// sole difference between the two callers, which lets their rows show what the lead filter saves.
void MatchProgram(benchmark::State& state, bool leadFilter) {
    TsxSyntaxParser parser;
    fixtures::SetUpPascalLikeParser(parser);
    parser.SetLeadFilter(leadFilter);
    parser.SetStrings(Program());
    for (auto _ : state) {
        const TParsingResults r = parser.CheckLanguage();
        if (r.Result != srCorrect) state.SkipWithError("the generated unit does not parse");
        benchmark::DoNotOptimize(r);
    }
    // Plain counters are reported as they stand, not divided by the number of iterations.
    state.counters["effort"] = parser.Effort();
    state.counters["chars"] = double(parser.Input().size());
}

void BM_Match5000Lines(benchmark::State& state) {
    MatchProgram(state, true);
}
BENCHMARK(BM_Match5000Lines)->Unit(benchmark::kMillisecond);

// Every match made, none settled by its first character.
void BM_Match5000LinesWithoutLeads(benchmark::State& state) {
    MatchProgram(state, false);
}
BENCHMARK(BM_Match5000LinesWithoutLeads)->Unit(benchmark::kMillisecond);

// Construction, grammar set-up, loading the text and destruction all fall inside the timed loop.
// The lead filter is left at the parser's default.
void BM_Match5000LinesFreshParser(benchmark::State& state) {
    for (auto _ : state) {
        TsxSyntaxParser parser;
        fixtures::SetUpPascalLikeParser(parser);
        parser.SetStrings(Program());
        const TParsingResults r = parser.CheckLanguage();
        if (r.Result != srCorrect) state.SkipWithError("the generated unit does not parse");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Match5000LinesFreshParser)->Unit(benchmark::kMillisecond);

void BM_ScanTree5000Lines(benchmark::State& state) {
    TsxSyntaxParser parser;
    fixtures::SetUpPascalLikeParser(parser);
    parser.SetStrings(Program());
    long long visited = 0;
    // Every nonterminal gets the same counting callback, so the total covers the nodes of all
    // kinds that the walk reports.
    for (int i = 0; i < parser.NoTerminals().Count(); ++i)
        parser.NoTerminals()[i]->AssignNodeScanningEvents([&visited](TNoTerminalNode*) { ++visited; }, nullptr);
    // The walk needs a matched tree, so the match is made once, before timing starts.
    if (parser.CheckLanguage().Result != srCorrect) state.SkipWithError("the generated unit does not parse");
    for (auto _ : state) parser.ScanSyntaxTree();
    // The count grows over all walks; 30,000 visits in 3 iterations give 10,000 nodes.
    state.counters["nodes"] = double(visited) / double(state.iterations());
}
BENCHMARK(BM_ScanTree5000Lines)->Unit(benchmark::kMillisecond);

void BM_RepeatPrefixedStatements(benchmark::State& state) {
    TsxSyntaxParser parser;
    fixtures::SetUpPascalLikeParser(parser);
    parser.SetStrings(fixtures::RepeatPrefixedProgram(int(state.range(0))));
    for (auto _ : state) {
        const TParsingResults r = parser.CheckLanguage();
        if (r.Result != srCorrect) state.SkipWithError("does not parse");
    }
    // Effort at arguments 50 and 200 shows how the work grows: a linear matcher would need about
    // four times as much for the larger one.
    state.counters["effort"] = parser.Effort();
}
BENCHMARK(BM_RepeatPrefixedStatements)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
