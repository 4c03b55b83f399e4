// Compiles arbitrary text as a Base Language unit and, when it compiles,
// runs it for a bounded number of instructions. Every outcome must be an
// ordinary error of the engine, never a crash, a hang or a leak.

#include "engine/engine_errors.h"
#include "engine/virtual_machine.h"
#include "languages/product_scripter.h"

#include <QString>

#include <cstddef>
#include <cstdint>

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        NXOScripter scripter(nullptr, slPascal);
        TsxScript* unit = scripter.CurrentScript();
        unit->SetSourceText(text);
        unit->Compile();
        Budget budget;
        TsxVirtualMachine* machine = unit->VirtualMachine();
        machine->SetCallExecHookEvent(true);
        machine->OnExecHook = {&CountInstruction, &budget};
        scripter.Execute();
    } catch (const Exception&) {
        // Compile and run-time errors are the expected outcome of most inputs.
    }
    return 0;
}
