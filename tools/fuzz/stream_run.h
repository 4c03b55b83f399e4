#pragma once
// Loads a compiled-code stream into a fresh scripter and runs it within a
// budget of instructions and allocated bytes, in the records as emitted; a run that
// ends within the bound runs again in the machine's execution form. Every
// outcome must be an ordinary error of the engine (a refused stream, a
// run-time error), never a crash, a hang or a leak; both forms must end
// the same way.

#include "engine/engine_errors.h"
#include "instruction_budget.h"
#include "outcome_compare.h"
#include "platform/rtl/streams.h"
#include "stream_scripter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace kv {

constexpr int kStreamInstructionBudget = 100000;

struct TStreamOutcome {
    bool Loaded = false;
    bool OutOfBudget = false;
    QString Text; // the result, or the error's class and message
};

// A result as text; an array as its elements, which both forms must give
// alike as well.
inline QString OutcomeText(const TScriptValue& v, int depth = 0) {
    if (!v.IsArray()) return v.AsString();
    if (depth > 2 || v.ArrayDimCount() != 1) return QStringLiteral("(array)");
    QStringList items;
    for (int i = v.ArrayLowBound(1); i <= v.ArrayHighBound(1) && items.size() < 64; ++i)
        items << OutcomeText(v.ArrayGet(i), depth + 1);
    return u'[' + items.join(u',') + u']';
}

// counted: under the instruction budget, which runs the emitted records.
inline TStreamOutcome RunStream(const QByteArray& bytes, bool counted) {
    TStreamOutcome o;
    std::optional<TInstructionBudget> budget;
    try {
        const std::unique_ptr<NXOScripter> scripter = NewStreamScripter();
        TBytesStream stream(bytes);
        TsxScript* unit = scripter->CurrentScript();
        unit->LoadCodeFromStream(&stream);
        o.Loaded = true;
        if (counted) budget.emplace(*unit->VirtualMachine(), kStreamInstructionBudget);
        const TScriptValue r = scripter->Execute();
        o.Text = OutcomeText(r);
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
    if (!OutcomesApart(emitted.Text, fast.Text, [&] { return RunStream(bytes, true).Text; })) return;
    std::fprintf(stderr, "emitted records: %s\nexecution form: %s\n", qPrintable(emitted.Text),
                 qPrintable(fast.Text));
    std::abort();
}

} // namespace kv
