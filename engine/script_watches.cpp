#include "engine/script_watches.h"

#include "engine/script.h"
#include "engine/scripter.h"
#include "engine/unit_registry.h"
#include "engine/virtual_machine.h"
#include "platform/rtl/variant_ops.h"

#include <algorithm>

namespace kv {

const char* const kDebugWatchVariable = "_TatDebugWatch_expression_";

namespace {

template <class T> T* ItemAt(const std::vector<std::unique_ptr<T>>& items, int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
    return items[static_cast<std::size_t>(index)].get();
}

template <class T> void EraseItem(std::vector<std::unique_ptr<T>>& items, T* item) {
    const auto it =
        std::find_if(items.begin(), items.end(), [item](const auto& p) { return p.get() == item; });
    if (it == items.end()) return;
    std::unique_ptr<T> gone = std::move(*it);
    items.erase(it);
}

bool SameValue(const TScriptValue& a, const TScriptValue& b) {
    if (a.VType() != b.VType()) return false;
    try {
        return VarEquals(a, b);
    } catch (const Exception&) {
        // Values that cannot be compared count as changed.
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------- the debug unit

TWatchDebugUnit::TWatchDebugUnit(TsxCustomScripter* scripter) : FScripter(scripter) {
    if (!scripter) return;
    FScript = scripter->AddScript();
    FScript->SetIsDebugScript(true);
    FUnitId = FScript->UnitId();
}

TWatchDebugUnit::~TWatchDebugUnit() {
    // A scripter that is going frees its units itself.
    if (TsxScript* s = Get(); s && !FScripter->Destroying()) FScripter->RemoveScript(s);
}

TsxScript* TWatchDebugUnit::Get() const {
    return FScript && FindScriptUnit(FUnitId) == FScript ? FScript : nullptr;
}

void TWatchDebugUnit::SetExpression(const QString& expression) {
    if (TsxScript* s = Get())
        s->SetSourceText(s->WatchScriptText(QString::fromLatin1(kDebugWatchVariable), expression));
}

void TWatchDebugUnit::Clear() {
    if (TsxScript* s = Get()) s->Clear();
}

// ---------------------------------------------------------------- machine watches

TsxDebugWatch::TsxDebugWatch(TsxDebugWatches* owner)
    : FOwner(owner), FDebugScript(owner->Machine() ? owner->Machine()->Scripter() : nullptr) {}

TsxVirtualMachine* TsxDebugWatch::Machine() const {
    return FOwner->Machine();
}

void TsxDebugWatch::SetExpression(const QString& value) {
    if (value == FExpression) return;
    FExpression = value;
    FDebugScript.SetExpression(value);
    FWatchStatus = wsNotEvaluated;
}

void TsxDebugWatch::SetLastResult(const TScriptValue& value) {
    FResultChanged = !SameValue(value, FLastResult);
    if (FResultChanged) FLastResult = value;
}

void TsxDebugWatch::Reset() {
    FDebugScript.Clear();
    SetLastResult(TScriptValue::Null());
    FWatchStatus = wsNotEvaluated;
}

void TsxDebugWatch::CompileAndEvaluate() {
    FWatchStatus = wsNotEvaluated;
    try {
        TsxVirtualMachine* m = Machine();
        if (!m || !m->Running()) throw EAbort();
        m->CompileDebugScript(FDebugScript.Get());
        Evaluate();
    } catch (const Exception&) {
        FWatchStatus = wsCompileError;
    }
}

void TsxDebugWatch::Evaluate() {
    FWatchStatus = wsNotEvaluated;
    try {
        TsxVirtualMachine* m = Machine();
        if (!m || !m->Running()) throw EAbort();
        m->EvaluateDebugScript(FDebugScript.Get(), nullptr, this);
    } catch (const Exception&) {
        FWatchStatus = wsRuntimeError;
    }
}

void TsxDebugWatch::FullEvaluate() {
    FOwner->Evaluate(this);
}

TsxDebugWatch* TsxDebugWatches::GetItem(int index) const {
    return ItemAt(FItems, index);
}

TsxDebugWatch* TsxDebugWatches::Add() {
    FItems.push_back(std::make_unique<TsxDebugWatch>(this));
    return FItems.back().get();
}

void TsxDebugWatches::Delete(TsxDebugWatch* watch) {
    EraseItem(FItems, watch);
}

void TsxDebugWatches::CompileAndEvaluate(TsxDebugWatch* watch) {
    if (watch->FEnabled && !watch->FExpression.isEmpty()) watch->CompileAndEvaluate();
}

void TsxDebugWatches::Evaluate(TsxDebugWatch* watch) {
    if (!watch->FEnabled || watch->FExpression.isEmpty()) return;
    if (watch->FAlwaysCompile || watch->FWatchStatus == wsNotEvaluated)
        watch->CompileAndEvaluate();
    else
        watch->Evaluate();
}

void TsxDebugWatches::CompileAndEvaluateAll() {
    for (const auto& w : FItems) CompileAndEvaluate(w.get());
}

void TsxDebugWatches::EvaluateAll() {
    for (const auto& w : FItems) Evaluate(w.get());
}

void TsxDebugWatches::Reset() {
    for (const auto& w : FItems) w->Reset();
}

// ---------------------------------------------------------------- scripter watches

TsxScripterWatch::TsxScripterWatch(TsxScripterWatches* owner)
    : FOwner(owner), FDebugScript(owner->Scripter()) {
    Reset();
}

void TsxScripterWatch::SetExpression(const QString& value) {
    if (value == FExpression) return;
    Reset();
    FExpression = value;
    FDebugScript.SetExpression(value);
}

void TsxScripterWatch::Reset() {
    FDebugScript.Clear();
    FLastResult = TScriptValue::Null();
    FWatchStatus = wsNotEvaluated;
}

void TsxScripterWatch::Evaluate() {
    Reset();
    TsxScript* current = FOwner->Scripter()->CurrentScript();
    if (current && current->VirtualMachine()) EvaluateOn(*current->VirtualMachine());
}

void TsxScripterWatch::EvaluateOn(TsxVirtualMachine& machine) {
    Reset();
    if (!FEnabled) return;
    if (!machine.Running()) {
        FWatchStatus = wsProcessNotAvailable;
        return;
    }
    try {
        machine.CompileDebugScript(FDebugScript.Get());
    } catch (...) {
        FWatchStatus = wsCompileError;
        return;
    }
    try {
        machine.EvaluateDebugScript(FDebugScript.Get(), this, nullptr);
    } catch (const Exception&) {
        FWatchStatus = wsRuntimeError;
    }
}

TsxScripterWatch* TsxScripterWatches::GetItem(int index) const {
    return ItemAt(FItems, index);
}

TsxScripterWatch* TsxScripterWatches::Add() {
    FItems.push_back(std::make_unique<TsxScripterWatch>(this));
    return FItems.back().get();
}

void TsxScripterWatches::Delete(TsxScripterWatch* watch) {
    EraseItem(FItems, watch);
}

void TsxScripterWatches::EvaluateAll() {
    for (const auto& w : FItems) w->Evaluate();
}

} // namespace kv
