#include "engine/event_dispatcher.h"

#include "engine/event_broker.h"
#include "engine/scripter.h"
#include "engine/unit_registry.h"
#include "platform/rtl/deferred_free.h"

#include <vector>

namespace kv {

QString RoutinePartOf(const QString& qualifiedName) {
    if (!qualifiedName.startsWith(u'[')) return qualifiedName;
    const int close = qualifiedName.indexOf(u']');
    return close < 0 ? QString() : qualifiedName.mid(close + 1);
}

// ---------------------------------------------------------------- removal notice

void TsxDispatcherRemoveNotificator::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FDispatcher && AComponent && AComponent == FDispatcher->FInstance)
        FDispatcher->InstanceRemoved(AComponent);
}

void TsxEventDispatcher::InstanceRemoved(TComponent* component) {
    if (component->HasState(csDestroying)) {
        // The object goes: forget it, touch nothing of it again. The
        // dispatcher stays until its broker goes.
        FInstance = nullptr;
        FIsComponent = false;
        return;
    }
    // It left its owner but lives on. May free this dispatcher.
    Unset();
}

// ---------------------------------------------------------------- dispatcher

TsxEventDispatcher::TsxEventDispatcher(TCollection* ACollection) : TCollectionItem(ACollection) {}

TsxEventDispatcher::~TsxEventDispatcher() {
    SetInstance(nullptr);
}

TsxScript* TsxEventDispatcher::Script() const {
    return FScriptId ? FindScriptUnit(FScriptId) : nullptr;
}

void TsxEventDispatcher::SetScript(TsxScript* value) {
    FScriptId = value ? value->UnitId() : 0;
}

void TsxEventDispatcher::SetInstance(TObject* value) {
    if (value == FInstance) return;
    if (FIsComponent && FInstance) FNotificator.RemoveFreeNotification(static_cast<TComponent*>(FInstance));
    FInstance = value;
    FIsComponent = value && value->InheritsFrom(TComponent::StaticClass());
    if (FIsComponent) FNotificator.FreeNotification(static_cast<TComponent*>(value));
}

TMethod TsxEventDispatcher::AsMethod() const {
    return TMethod{FAdapter ? FAdapter->MethodCode() : nullptr,
                   static_cast<void*>(static_cast<TObject*>(const_cast<TsxEventDispatcher*>(this)))};
}

TsxScripterEventBroker* TsxEventDispatcher::EventBroker() const {
    TCollection* c = Collection();
    return c ? ObjectAs<TsxScripterEventBroker>(c->Owner()) : nullptr;
}

bool TsxEventDispatcher::Unset() {
    TsxScripterEventBroker* broker = EventBroker();
    return broker && broker->UnsetDispatcher(this);
}

bool TsxEventDispatcher::ExecuteAllowed() {
    bool allowed = true;
    if (TsxScripterEventBroker* broker = EventBroker())
        if (broker->OnExecuteEvent.Assigned()) broker->OnExecuteEvent(this, allowed);
    return allowed;
}

void TsxEventDispatcher::ReceiveEvent(const TTypeInfo* eventType, std::span<Variant> args, Variant& result) {
    // The dispatcher and the object whose event fires stay whole while the
    // handlers run, whatever they free: the object's own code goes on
    // after them.
    const TObjectHold heldDispatcher(this);
    const TObjectHold heldInstance(FInstance);
    if (!ExecuteAllowed()) return;
    // What this firing calls, taken before the first call: any of the calls
    // may change or unset this binding and its neighbours.
    const TMethod before = FBeforeCall;
    const TMethod after = FAfterCall;
    TsxCustomScripter* scripter = FScripter;
    const QString routine = FRoutineName;
    const TMethodSignature* signature = eventType ? eventType->Signature : nullptr;
    auto callHandler = [&](const TMethod& handler) {
        if (IsMethodAssigned(handler) && signature && signature->Invoke) {
            Variant r = signature->Invoke(handler, args);
            if (!r.IsEmpty()) result = r;
        }
    };
    callHandler(before);
    // A binding without a routine (an event cleared by a script) runs
    // nothing: the empty name would run the unit's main block.
    if (scripter && IsLiveObject(scripter) && !RoutinePartOf(routine).isEmpty()) {
        Variant r = ExecuteRoutine(scripter, routine, args);
        if (signature && signature->ResultType) result = r;
    }
    callHandler(after);
}

Variant TsxEventDispatcher::ExecuteRoutine(TsxCustomScripter* scripter, const QString& routineName,
                                           std::span<Variant> args) {
    // By-reference arguments come back through the values.
    std::vector<TVarRec> input;
    input.reserve(args.size());
    for (Variant& v : args) input.emplace_back(&v);
    return scripter->ExecuteSubroutine(routineName, input);
}

void TsxEventDispatcher::Release(TsxEventDispatcher* dispatcher) {
    if (!dispatcher) return;
    if (IsBusy(dispatcher)) {
        // Out of its broker's and its instance's sight at once; freed once
        // its firing, which may still hold its handler, is over.
        dispatcher->SetInstance(nullptr);
        dispatcher->SetCollection(nullptr);
    }
    TObject::Free(dispatcher);
}

} // namespace kv
