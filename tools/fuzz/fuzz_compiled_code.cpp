// Loads arbitrary bytes as a unit's compiled code and, when they load, runs
// the code for a bounded number of instructions. Every outcome must be an
// ordinary error of the engine (a refused stream, a run-time error), never
// a crash, a hang or a leak.
//
// Seeds: with KV_CODE_SEEDS set to a folder, the program writes the
// compiled code of a few sample units there and ends, so that
//   KV_CODE_SEEDS=corpus ./fuzz_compiled_code && ./fuzz_compiled_code corpus
// starts from valid streams.

#include "engine/engine_errors.h"
#include "instruction_budget.h"
#include "languages/product_scripter.h"
#include "platform/rtl/streams.h"

#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

namespace {
constexpr int kInstructionBudget = 100000;

const char* const kSamples[] = {
    "Result := 1 + 2 * 3",
    "var s, i; begin s := ''; for i := 1 to 3 do s := s + 'ab'; Result := s end",
    "function Fib(n); begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end;\r\n"
    "begin Result := Fib(10) end",
    "var g, n;\r\nprocedure P(a; var b); var g; begin g := 5; a := a + g; b := b + a end;\r\n"
    "begin g := 1; n := 1; P(g, n); Result := g * 100 + n end",
    "var x, r; begin r := ''; for x := 0 to 5 do case x of 1, 3: r := r + 'o'; 2: r := r + 'e' "
    "else r := r + '-' end; Result := r end",
    "var r; begin r := 0; try try r := 1 div 0 finally r := r + 100 end except r := r + 10 end; Result := r "
    "end",
    "var a: array[0..4]; i; begin for i := 0 to 4 do a[i] := i * i; Result := a[3] + a[4] end",
};

void WriteSeeds(const QString& folder) {
    QDir().mkpath(folder);
    int n = 0;
    for (const char* sample : kSamples) {
        NXOScripter scripter(nullptr, slPascal);
        scripter.CurrentScript()->SetSourceText(QString::fromUtf8(sample));
        TFileStream file(QDir(folder).filePath(QStringLiteral("seed%1").arg(n++)), fmCreate);
        scripter.SaveCodeToStream(&file);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("KV_CODE_SEEDS")) {
        WriteSeeds(QString::fromLocal8Bit(folder));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 100000) return 0;
    try {
        NXOScripter scripter(nullptr, slPascal);
        TBytesStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        TsxScript* unit = scripter.CurrentScript();
        unit->LoadCodeFromStream(&stream);
        const TInstructionBudget budget(*unit->VirtualMachine(), kInstructionBudget);
        scripter.Execute();
    } catch (const Exception&) {
        // A refused stream or a run-time error is the expected outcome of most inputs.
    }
    return 0;
}
