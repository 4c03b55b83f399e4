// Compiles arbitrary text as a Base Language unit and, when it compiles,
// runs it for a bounded number of instructions. Every outcome must be an
// ordinary error of the engine, never a crash, a hang or a leak. A run that
// ends within the bound in the records as the compiler emitted them runs
// again in the machine's execution form: both must end the same way.

#include "engine/engine_errors.h"
#include "instruction_budget.h"
#include "languages/product_scripter.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using namespace kv;

namespace {
constexpr int kInstructionBudget = 200000;

struct Outcome {
    bool Compiled = false;
    bool OutOfBudget = false;
    QString Text; // the result, or the error's class and message
};

// counted: under the instruction budget, which runs the emitted records.
Outcome Run(const QString& text, bool counted) {
    Outcome o;
    std::optional<TInstructionBudget> budget;
    try {
        NXOScripter scripter(nullptr, slPascal);
        TsxScript* unit = scripter.CurrentScript();
        unit->SetSourceText(text);
        unit->Compile();
        o.Compiled = true;
        if (counted) budget.emplace(*unit->VirtualMachine(), kInstructionBudget);
        const TScriptValue r = scripter.Execute();
        o.Text = r.IsArray() ? QStringLiteral("(array)") : r.AsString();
    } catch (const Exception& e) {
        // Compile and run-time errors are the expected outcome of most inputs.
        o.Text = e.ClassName() + u':' + e.Message();
    }
    o.OutOfBudget = budget && budget->Exhausted();
    return o;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Outcome emitted = Run(text, true);
    if (!emitted.Compiled || emitted.OutOfBudget) return 0;
    const Outcome fast = Run(text, false);
    if (fast.Text != emitted.Text) std::abort();
    return 0;
}
