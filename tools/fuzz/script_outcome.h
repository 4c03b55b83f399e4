#pragma once
// Compiles a unit of a language and, when it compiles, runs it within a
// budget of instructions and allocated bytes. Every outcome must be an ordinary error of the
// engine, never a crash, a hang or a leak. A run that ends within the bound
// in the records as the compiler emitted them runs again in the machine's
// execution form: both must end the same way.

#include "engine/engine_errors.h"
#include "instruction_budget.h"
#include "outcome_compare.h"
#include "languages/product_scripter.h"

#include <QString>

#include <cstdlib>
#include <optional>

namespace kv {

constexpr int kFuzzInstructionBudget = 200000;

struct TFuzzOutcome {
    bool Compiled = false;
    bool OutOfBudget = false;
    QString Text; // the result, or the error's class and message
};

// counted: under the instruction budget, which runs the emitted records.
inline TFuzzOutcome RunFuzzedUnit(const QString& text, TScriptLanguage language, bool counted) {
    TFuzzOutcome o;
    std::optional<TInstructionBudget> budget;
    try {
        NXOScripter scripter(nullptr, language);
        TsxScript* unit = scripter.CurrentScript();
        unit->SetSourceText(text);
        unit->Compile();
        o.Compiled = true;
        if (counted) budget.emplace(*unit->VirtualMachine(), kFuzzInstructionBudget);
        const TScriptValue r = scripter.Execute();
        o.Text = r.IsArray() ? QStringLiteral("(array)") : r.AsString();
    } catch (const Exception& e) {
        // Compile and run-time errors are the expected outcome of most inputs.
        o.Text = e.ClassName() + u':' + e.Message();
    }
    o.OutOfBudget = budget && budget->Exhausted();
    return o;
}

inline void CheckFuzzedUnit(const QString& text, TScriptLanguage language) {
    const TFuzzOutcome emitted = RunFuzzedUnit(text, language, true);
    if (!emitted.Compiled || emitted.OutOfBudget) return;
    const TFuzzOutcome fast = RunFuzzedUnit(text, language, false);
    if (OutcomesApart(emitted.Text, fast.Text, [&] { return RunFuzzedUnit(text, language, true).Text; }))
        std::abort();
}

} // namespace kv
