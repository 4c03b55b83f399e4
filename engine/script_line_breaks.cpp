/*
 * Keeps a unit's breakpoints by row and turns them into real breakpoints on the virtual machines.
 * A new row or a call of ApplyAll leads to ApplyToUnits, which frees what was set before and then
 * visits the owning unit and its derived units. A unit whose rows cannot be resolved yet is passed
 * over until the next application. A line break and the breakpoints it set point at each other, so
 * the link is cut before a breakpoint is deleted.
 */
#include "engine/script_line_breaks.h"

#include "engine/script.h"
#include "engine/script_breakpoints.h"
#include "engine/scripter.h"
#include "engine/virtual_machine.h"

#include <algorithm>

namespace kv {

// ---------------------------------------------------------------- one line break

TsxScriptBreak::~TsxScriptBreak() {
    FreeBreakPoints();
}

// A fresh line break has row -1 and touches no unit until its first new row; setting the row it
// already has does not apply it again.
void TsxScriptBreak::SetLine(int value) {
    if (value == FLine) return;
    FLine = value;
    ApplyToUnits();
}

void TsxScriptBreak::FreeBreakPoints() {
    // The entry leaves the list and loses its link back before the collection deletes it, so
    // nothing reached from that deletion finds this line break through it.
    while (!FBreakList.empty()) {
        TsxScriptBreakPoint* b = FBreakList.back();
        FBreakList.pop_back();
        b->SetNotifyBreak(nullptr);
        b->Collection()->Delete(b);
    }
}

void TsxScriptBreak::Forget(TsxScriptBreakPoint* breakpoint) {
    FBreakList.erase(std::remove(FBreakList.begin(), FBreakList.end(), breakpoint), FBreakList.end());
}

void TsxScriptBreak::ApplyToUnits() {
    FreeBreakPoints();
    TsxScript* unit = FOwner->Script();
    ApplyTo(unit);
    for (TsxScript* d : unit->DerivedScripts()) ApplyTo(d);
}

void TsxScriptBreak::ApplyTo(TsxScript* unit) {
    // Rows are known only once the code is compiled, bound and expanded.
    TsxVirtualMachine* m = unit->VirtualMachine();
    if (!m || !unit->ExpandedDebugInfo() || !unit->Compiled() || !unit->SolvedAddressing()) return;
    TsxScriptBreakPoint* b = m->BreakPoints()->InsertNormalBreak(m->InstructionByLine(FLine));
    if (!b) return;
    b->SetNotifyBreak(this);
    FBreakList.push_back(b);
    // The stopping instruction calls AutoLineBreakHit with this object as its data, so the
    // breakpoint must not outlive the line break; the destructor sees to that.
    if (FAutoDestroy) b->BreakInst()->vProc = {&AutoLineBreakHit, this};
}

void TsxScriptBreak::AutoLineBreakHit(TsxVirtualMachine&, void* data) {
    auto* self = static_cast<TsxScriptBreak*>(data);
    // The owner is read first because `self` is gone once Delete returns.
    TsxScriptBreaks* owner = self->FOwner;
    if (TsxCustomScripter* s = owner->Script()->Scripter()) s->SetPaused(true);
    // Its breakpoints go with it: the record that stopped runs next, as
    // itself.
    owner->Delete(self);
}

// ---------------------------------------------------------------- the collection

TsxScriptBreaks::~TsxScriptBreaks() {
    while (!FItems.empty()) Delete(FItems.back().get());
}

TsxScriptBreak* TsxScriptBreaks::GetItem(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return FItems[static_cast<std::size_t>(index)].get();
}

TsxScriptBreak* TsxScriptBreaks::Add() {
    FItems.push_back(std::make_unique<TsxScriptBreak>(this));
    return FItems.back().get();
}

TsxScriptBreak* TsxScriptBreaks::FindByLine(int line) const {
    for (const auto& b : FItems)
        if (b->FLine == line) return b.get();
    return nullptr;
}

void TsxScriptBreaks::ToggleBreak(int line) {
    if (TsxScriptBreak* b = FindByLine(line))
        Delete(b);
    else
        Add()->SetLine(line);
}

void TsxScriptBreaks::Delete(TsxScriptBreak* lineBreak) {
    const auto it = std::find_if(FItems.begin(), FItems.end(),
                                 [lineBreak](const auto& item) { return item.get() == lineBreak; });
    if (it == FItems.end()) return;
    // Held here, the line break is destroyed on return, after the erase, so its destructor runs
    // while the list no longer contains it.
    std::unique_ptr<TsxScriptBreak> gone = std::move(*it);
    FItems.erase(it);
}

void TsxScriptBreaks::ApplyAll() {
    if (TsxScript* original = FScript->OriginalScript()) original->Breaks()->ApplyAll();
    for (const auto& b : FItems) b->ApplyToUnits();
}

} // namespace kv
