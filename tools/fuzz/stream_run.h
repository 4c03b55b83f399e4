#pragma once
// Loads a compiled-code stream into a fresh scripter and runs it for a
// bounded number of instructions, in the records as emitted; a run that
// ends within the bound runs again in the machine's execution form. Every
// outcome must be an ordinary error of the engine (a refused stream, a
// run-time error), never a crash, a hang or a leak; both forms must end
// the same way.

#include "engine/engine_errors.h"
#include "instruction_budget.h"
#include "languages/product_scripter.h"
#include "platform/rtl/streams.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <optional>

namespace kv {

constexpr int kStreamInstructionBudget = 100000;

struct TStreamOutcome {
    bool Loaded = false;
    bool OutOfBudget = false;
    QString Text; // the result, or the error's class and message
};

// counted: under the instruction budget, which runs the emitted records.
inline TStreamOutcome RunStream(const QByteArray& bytes, bool counted) {
    TStreamOutcome o;
    std::optional<TInstructionBudget> budget;
    try {
        NXOScripter scripter(nullptr, slPascal);
        TBytesStream stream(bytes);
        TsxScript* unit = scripter.CurrentScript();
        unit->LoadCodeFromStream(&stream);
        o.Loaded = true;
        if (counted) budget.emplace(*unit->VirtualMachine(), kStreamInstructionBudget);
        const TScriptValue r = scripter.Execute();
        o.Text = r.IsArray() ? QStringLiteral("(array)") : r.AsString();
    } catch (const Exception& e) {
        o.Text = e.ClassName() + u':' + e.Message();
    }
    o.OutOfBudget = budget && budget->Exhausted();
    return o;
}

inline void CheckStream(const QByteArray& bytes) {
    const TStreamOutcome emitted = RunStream(bytes, true);
    if (!emitted.Loaded || emitted.OutOfBudget) return;
    const TStreamOutcome fast = RunStream(bytes, false);
    if (fast.Text != emitted.Text) std::abort();
}

} // namespace kv
