#pragma once
// An event dispatcher is one binding: one event property of one host object
// bound to one script routine. The property holds (dispatcher, adapter
// code), so a firing reaches ReceiveEvent with the event's arguments as
// values, which runs the binding's neighbours and the routine:
//
//   1. nothing when the broker's OnExecuteEvent says no;
//   2. the handler below the binding when it was placed at the bottom;
//   3. the routine, through the scripter's ExecuteSubroutine;
//   4. the handler below the binding when it was placed on top.
//
// What a firing calls is copied before the first call, and dispatchers
// unset while any firing runs are freed only after the outermost firing,
// so a routine may unset its own binding or any other.

#include "platform/rtl/component.h"
#include "platform/rtl/event_receiver.h"
#include "platform/rtl/reflection.h"

#include <cstdint>

namespace kv {

class TsxCustomScripter;
class TsxScript;
class TsxEventAdapter;
class TsxEventDispatcher;
class TsxScripterEventBroker;

// Hears of the removal of the dispatcher's instance.
class TsxDispatcherRemoveNotificator : public TComponent {
    KV_OBJECT(TsxDispatcherRemoveNotificator, TComponent)
public:
    explicit TsxDispatcherRemoveNotificator(TsxEventDispatcher* dispatcher = nullptr)
        : TComponent(nullptr), FDispatcher(dispatcher) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TsxEventDispatcher* FDispatcher;
};

class TsxEventDispatcher : public TCollectionItem, public TEventReceiver {
    KV_OBJECT(TsxEventDispatcher, TCollectionItem)
public:
    explicit TsxEventDispatcher(TCollection* ACollection);
    ~TsxEventDispatcher() override;

    TsxCustomScripter* Scripter() const { return FScripter; }
    void SetScripter(TsxCustomScripter* value) { FScripter = value; }
    // The unit whose routine is bound; none once it is gone.
    TsxScript* Script() const;
    void SetScript(TsxScript* value);
    const TMethod& BeforeCall() const { return FBeforeCall; }
    void SetBeforeCall(const TMethod& value) { FBeforeCall = value; }
    const TMethod& AfterCall() const { return FAfterCall; }
    void SetAfterCall(const TMethod& value) { FAfterCall = value; }
    const TMethod& OldCall() const { return FOldCall; }
    void SetOldCall(const TMethod& value) { FOldCall = value; }
    // "[unit id]routine".
    const QString& RoutineName() const { return FRoutineName; }
    void SetRoutineName(const QString& value) { FRoutineName = value; }
    TsxEventAdapter* Adapter() const { return FAdapter; }
    void SetAdapter(TsxEventAdapter* value) { FAdapter = value; }
    TObject* Instance() const { return FInstance; }
    // A component instance is watched: its destruction makes the dispatcher
    // forget it, its departure from its owner unsets the binding.
    void SetInstance(TObject* value);
    const TPropertyInfo* PropInfo() const { return FPropInfo; }
    void SetPropInfo(const TPropertyInfo* value) { FPropInfo = value; }
    // Free for dispatcher classes; the engine neither sets nor reads it.
    const TMethod& CustomCall() const { return FCustomCall; }
    void SetCustomCall(const TMethod& value) { FCustomCall = value; }

    // This binding as the value of its property.
    TMethod AsMethod() const;
    // Removes exactly this binding and repairs the chain.
    bool Unset();
    // The broker whose collection holds the dispatcher; none once unset.
    TsxScripterEventBroker* EventBroker() const;
    // Asks the broker's OnExecuteEvent.
    bool ExecuteAllowed();

    void ReceiveEvent(const TTypeInfo* eventType, std::span<Variant> args, Variant& result) override;

    // Frees the dispatcher now, or once its firing is over when one runs.
    static void Release(TsxEventDispatcher* dispatcher);

protected:
    // Runs the bound routine with the event's arguments (step 3); its result.
    virtual Variant ExecuteRoutine(TsxCustomScripter* scripter, const QString& routineName,
                                   std::span<Variant> args);

private:
    friend class TsxDispatcherRemoveNotificator;
    void InstanceRemoved(TComponent* component);

    TMethod FBeforeCall;
    TMethod FAfterCall;
    TMethod FOldCall;
    TsxCustomScripter* FScripter = nullptr;
    QString FRoutineName;
    TMethod FCustomCall;
    TsxEventAdapter* FAdapter = nullptr;
    TObject* FInstance = nullptr;
    const TPropertyInfo* FPropInfo = nullptr;
    TsxDispatcherRemoveNotificator FNotificator{this};
    bool FIsComponent = false;
    // Units are known by their identity, never by address.
    std::int64_t FScriptId = 0;
};

// The routine part of a qualified routine name ("[id]name" gives "name").
QString RoutinePartOf(const QString& qualifiedName);

} // namespace kv
