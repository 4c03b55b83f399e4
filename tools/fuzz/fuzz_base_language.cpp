// Compiles arbitrary text as a Base Language unit and, when it compiles,
// runs it for a bounded number of instructions. Every outcome must be an
// ordinary error of the engine, never a crash, a hang or a leak.

#include "engine/engine_errors.h"
#include "instruction_budget.h"
#include "languages/product_scripter.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using namespace kv;

namespace {
constexpr int kInstructionBudget = 200000;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        NXOScripter scripter(nullptr, slPascal);
        TsxScript* unit = scripter.CurrentScript();
        unit->SetSourceText(text);
        unit->Compile();
        const TInstructionBudget budget(*unit->VirtualMachine(), kInstructionBudget);
        scripter.Execute();
    } catch (const Exception&) {
        // Compile and run-time errors are the expected outcome of most inputs.
    }
    return 0;
}
