// Compiles arbitrary text as a Base Language unit and, when it compiles,
// runs it for a bounded number of instructions. Every outcome must be an
// ordinary error of the engine, never a crash, a hang or a leak. A run that
// ends within the bound in the records as the compiler emitted them runs
// again in the machine's execution form: both must end the same way.

#include "engine/engine_errors.h"
#include "engine/virtual_machine.h"
#include "languages/product_scripter.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

namespace {
constexpr int kInstructionBudget = 200000;

// Halts a run that goes on too long: fuzzed loops may never end.
struct Budget {
    int Left = kInstructionBudget;
};
void CountInstruction(void* data, TsxVirtualMachine& machine) {
    auto* budget = static_cast<Budget*>(data);
    if (--budget->Left <= 0) machine.Halt();
}

struct Outcome {
    bool Compiled = false;
    bool OutOfBudget = false;
    QString Text; // the result, or the error's class and message
};

// counted: under the instruction budget, which runs the emitted records.
Outcome Run(const QString& text, bool counted) {
    Outcome o;
    Budget budget;
    try {
        NXOScripter scripter(nullptr, slPascal);
        TsxScript* unit = scripter.CurrentScript();
        unit->SetSourceText(text);
        unit->Compile();
        o.Compiled = true;
        TsxVirtualMachine* machine = unit->VirtualMachine();
        if (counted) {
            machine->SetCallExecHookEvent(true);
            machine->OnExecHook = {&CountInstruction, &budget};
        }
        const TScriptValue r = scripter.Execute();
        o.Text = r.IsArray() ? QStringLiteral("(array)") : r.AsString();
    } catch (const Exception& e) {
        // Compile and run-time errors are the expected outcome of most inputs.
        o.Text = e.ClassName() + u':' + e.Message();
    }
    o.OutOfBudget = budget.Left <= 0;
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
