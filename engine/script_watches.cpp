/*
 * Evaluates watch expressions against a script machine and keeps each result with a status.
 * Setting an expression turns it into the source text of a debug unit; evaluation has the machine
 * compile that unit and then run it, passing the watch along with the call. Machine watches keep
 * their compiled code and last result between evaluations so that changes can be detected, whereas
 * scripter watches start from a reset each time. Both kinds sit in a list that owns them and
 * tolerates deletion while it is being walked.
 */
#include "engine/script_watches.h"

#include "engine/script.h"
#include "engine/scripter.h"
#include "engine/unit_registry.h"
#include "engine/virtual_machine.h"
#include "platform/rtl/deferred_free.h"
#include "platform/rtl/object_ref.h"
#include "platform/rtl/variant_ops.h"

#include <algorithm>

namespace kv {

const char* const kDebugWatchVariable = "_TatDebugWatch_expression_";

// ---------------------------------------------------------------- the lists

template <class W> W* TWatchList<W>::GetItem(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return FItems[static_cast<std::size_t>(index)];
}

// The list takes ownership: Delete, Clear or the list's destructor frees the watch.
template <class W> W* TWatchList<W>::Add(W* watch) {
    FItems.push_back(watch);
    return watch;
}

template <class W> void TWatchList<W>::Delete(W* watch) {
    const auto it = std::find(FItems.begin(), FItems.end(), watch);
    if (it == FItems.end()) return;
    // The entry leaves the list before the free, so a watch whose freeing is put off is already
    // out of Count and ForEach.
    FItems.erase(it);
    TObject::Free(watch);
}

template <class W> void TWatchList<W>::Clear() {
    while (!FItems.empty()) Delete(FItems.back());
}

template <class W> template <class F> void TWatchList<W>::ForEach(F f) const {
    // By reference to the live object: a deleted watch may have gone at once
    // and a new one taken its address.
    const std::vector<TObjectRef<W>> items(FItems.begin(), FItems.end());
    // The reference is empty for a freed watch; the search also skips one that was removed but
    // still awaits its deferred free. Watches added during the walk are not visited.
    for (const TObjectRef<W>& item : items)
        if (W* watch = item.Get(); watch && std::find(FItems.begin(), FItems.end(), watch) != FItems.end())
            f(watch);
}

// The member bodies live in this source file, so a list of another watch type needs its own line
// here. ForEach, a member template, is not covered by these lines.
template class TWatchList<TsxDebugWatch>;
template class TWatchList<TsxScripterWatch>;

namespace {

// A watch counts as running while it is evaluated; a delete meanwhile is
// carried out afterwards.
class TEvaluating {
public:
    explicit TEvaluating(int& count) : FCount(count) { ++FCount; }
    ~TEvaluating() {
        // The count drops first, because CodeRunning must be able to report false when the
        // deferred objects are freed.
        --FCount;
        FreeDeferredObjectsLater();
    }
    TEvaluating(const TEvaluating&) = delete;
    TEvaluating& operator=(const TEvaluating&) = delete;

private:
    int& FCount;
};

bool SameValue(const TScriptValue& a, const TScriptValue& b) {
    // An integer 1 followed by a float 1.0 counts as changed, even if the comparison would call
    // them equal.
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
    // Without a scripter FScript stays null, so Get returns nullptr and the other methods do
    // nothing.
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
    // FScript may point to a freed unit, so it is only compared with what the registry finds under
    // the id, never dereferenced here.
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
    // Makes the next evaluation through the collection compile the new text. FLastResult stays, so
    // the new value is compared with the old expression's.
    FWatchStatus = wsNotEvaluated;
}

void TsxDebugWatch::SetLastResult(const TScriptValue& value) {
    // Results 5, 5, 6 after Null give changed, unchanged, changed.
    FResultChanged = !SameValue(value, FLastResult);
    if (FResultChanged) FLastResult = value;
}

void TsxDebugWatch::Reset() {
    FDebugScript.Clear();
    SetLastResult(TScriptValue::Null());
    FWatchStatus = wsNotEvaluated;
}

void TsxDebugWatch::CompileAndEvaluate() {
    // Evaluate below counts again, so FEvaluations goes 0, 1, 2, 1, 0 and the watch counts as
    // running throughout.
    const TEvaluating evaluating(FEvaluations);
    FWatchStatus = wsNotEvaluated;
    try {
        TsxVirtualMachine* m = Machine();
        if (!m || !m->Running()) throw EAbort();
        m->CompileDebugScript(FDebugScript.Get());
        // Evaluate turns its own exceptions into wsRuntimeError, so the handler below does not
        // overwrite that status.
        Evaluate();
    } catch (const Exception&) {
        FWatchStatus = wsCompileError;
    }
}

void TsxDebugWatch::Evaluate() {
    const TEvaluating evaluating(FEvaluations);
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

TsxDebugWatch* TsxDebugWatches::Add() {
    return FItems.Add(new TsxDebugWatch(this));
}

void TsxDebugWatches::CompileAndEvaluate(TsxDebugWatch* watch) {
    if (watch->FEnabled && !watch->FExpression.isEmpty()) watch->CompileAndEvaluate();
}

void TsxDebugWatches::Evaluate(TsxDebugWatch* watch) {
    if (!watch->FEnabled || watch->FExpression.isEmpty()) return;
    // With FAlwaysCompile off, the compiled code is reused until SetExpression or Reset restores
    // wsNotEvaluated.
    if (watch->FAlwaysCompile || watch->FWatchStatus == wsNotEvaluated)
        watch->CompileAndEvaluate();
    else
        watch->Evaluate();
}

void TsxDebugWatches::CompileAndEvaluateAll() {
    FItems.ForEach([this](TsxDebugWatch* w) { CompileAndEvaluate(w); });
}

void TsxDebugWatches::EvaluateAll() {
    FItems.ForEach([this](TsxDebugWatch* w) { Evaluate(w); });
}

void TsxDebugWatches::Reset() {
    FItems.ForEach([](TsxDebugWatch* w) { w->Reset(); });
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
    // Without a current unit or machine the watch ends as Null and not evaluated instead of
    // showing an old value.
    Reset();
    TsxScript* current = FOwner->Scripter()->CurrentScript();
    if (current && current->VirtualMachine()) EvaluateOn(*current->VirtualMachine());
}

void TsxScripterWatch::EvaluateOn(TsxVirtualMachine& machine) {
    const TEvaluating evaluating(FEvaluations);
    Reset();
    // A disabled watch has already lost its previous result to the reset.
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

TsxScripterWatch* TsxScripterWatches::Add() {
    return FItems.Add(new TsxScripterWatch(this));
}

void TsxScripterWatches::EvaluateAll() {
    FItems.ForEach([](TsxScripterWatch* w) { w->Evaluate(); });
}

} // namespace kv
