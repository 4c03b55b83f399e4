/*
 * Binds event properties of host objects to script routines by putting a dispatcher into the
 * property, and keeps the chain whole when a binding goes. No list records the chain: it is read
 * from the property's value down through each dispatcher's OldCall until a reference that is no
 * dispatcher. Binding asks OnSettingEvent, fills a new item of the broker's collection and writes
 * the property last. Unbinding, by name, by unit or for everything, ends in one walk that finds
 * the link, asks OnUnsettingEvent, repairs the link above and releases the dispatcher.
 */
#include "engine/event_broker.h"

#include "engine/engine_errors.h"
#include "engine/script.h"
#include "engine/scripter.h"
#include "platform/rtl/names.h"
#include "platform/rtl/reflection_builder.h"

namespace kv {

// ---------------------------------------------------------------- collection

TsxEventDispatchers::TsxEventDispatchers(TPersistent* owner)
    : TOwnedCollection(owner, TsxEventDispatcher::StaticClass()) {}

TsxEventDispatcher* TsxEventDispatchers::Items(int index) const {
    return static_cast<TsxEventDispatcher*>(TCollection::Items(index));
}

// ---------------------------------------------------------------- broker

TsxScripterEventBroker::TsxScripterEventBroker(TComponent* AOwner)
    : TComponent(AOwner), FScripter(ObjectAs<TsxCustomScripter>(AOwner)),
      FEventAdapters(&kv::EventAdapters()) {}

// The destroying state comes first because UnsetMatching tests it to bypass OnUnsettingEvent. The
// bindings are undone while the collection is still whole, and Clear then frees the dispatchers
// that UnsetAllEvents had to leave, such as those whose instance is gone.
TsxScripterEventBroker::~TsxScripterEventBroker() {
    Destroying();
    UnsetAllEvents();
    FDispatchers.Clear();
}

const TPropertyInfo* TsxScripterEventBroker::CheckedPropInfo(TObject* AInstance, const QString& APropName,
                                                             const QString& message) {
    // Just the instance and the name are checked here. The result of the lookup is passed on as it
    // is, and UnsetMatching makes its own test for null.
    if (!AInstance || APropName.isEmpty()) RaiseScripterFatal(message);
    return GetPropInfo(AInstance->ClassType(), APropName);
}

TsxEventDispatcher* TsxScripterEventBroker::SetEvent(TObject* AInstance, const QString& APropName,
                                                     const QString& ARoutineName,
                                                     TsxCustomScripter* AScripter,
                                                     TsxEventPlacement APlacement, TsxScript* AScript) {
    const TPropertyInfo* prop =
        CheckedPropInfo(AInstance, APropName,
                        QStringLiteral("Cannot set event without an instance and a published property name"));
    // Starts as true, so that without a handler the binding is made. The question comes before a
    // dispatcher exists, so a veto has nothing to undo.
    bool proceed = true;
    if (OnSettingEvent.Assigned())
        OnSettingEvent(this, AInstance, APropName, ARoutineName, AScripter, APlacement, proceed);
    if (!proceed) return nullptr;
    return DoSetEvent(AInstance, prop, ARoutineName, AScripter, APlacement, AScript);
}

TsxEventDispatcher* TsxScripterEventBroker::DoSetEvent(TObject* AInstance, const TPropertyInfo* APropInfo,
                                                       const QString& ARoutineName,
                                                       TsxCustomScripter* AScripter,
                                                       TsxEventPlacement APlacement, TsxScript* AScript) {
    TsxEventAdapter* adapter = FEventAdapters->AdapterByPropInfo(APropInfo);
    // The adapter found for the property decides the dispatcher's class, and the item is created
    // inside FDispatchers, through which the dispatcher later finds its broker.
    auto* d = static_cast<TsxEventDispatcher*>(adapter->DispatcherClass()->FCreateItem(&FDispatchers));
    try {
        d->AfterConstruction();
        d->SetAdapter(adapter);
        d->SetInstance(AInstance);
        d->SetPropInfo(APropInfo);
        d->SetScripter(AScripter);
        // The given unit wins, then the scripter's current one, then none. For unit 7 the name
        // Click is stored as "[7]Click", without a unit as "[0]Click", while "[3]Click" is kept as
        // given. An empty name becomes "[7]", whose routine part is empty, so a firing runs no
        // routine.
        TsxScript* unit = AScript ? AScript : AScripter ? AScripter->CurrentScript() : nullptr;
        d->SetScript(unit);
        // Units are named by their identity, which no later unit takes.
        if (ARoutineName.startsWith(u'['))
            d->SetRoutineName(ARoutineName);
        else
            d->SetRoutineName(QStringLiteral("[%1]").arg(unit ? unit->UnitId() : 0) + ARoutineName);
        // Must be read before the property is written below, or the dispatcher would find itself
        // as its own predecessor. It is kept for epReplaceCall too: the old handler is then not
        // called, but unbinding can still put it back.
        d->SetOldCall(GetEventValue(AInstance, APropInfo));
        if (APlacement == epTopCall)
            d->SetAfterCall(d->OldCall());
        else if (APlacement == epBottomCall)
            d->SetBeforeCall(d->OldCall());
        // The property is written last, so a firing cannot reach a dispatcher that is half filled.
        SetEventValue(AInstance, APropInfo, d->AsMethod());
    } catch (...) {
        TObject::Free(d);
        throw;
    }
    // Stands outside the try block: the property already refers to the dispatcher, so an error
    // raised by this handler must not free it.
    if (OnSetEvent.Assigned()) OnSetEvent(d);
    return d;
}

TMethod TsxScripterEventBroker::GetEventValue(TObject* AInstance, const TPropertyInfo* APropInfo) {
    if (!AInstance || !APropInfo) return {};
    // A property record of another class is looked up again by name on the
    // instance's own class, so an accessor never sees an object of a class
    // it was not made for.
    const TPropertyInfo* prop = APropInfo;
    if (!prop->FOwnerClass || !AInstance->InheritsFrom(prop->FOwnerClass))
        prop = GetProperty(AInstance->ClassType(), APropInfo->Name());
    // A property that is missing, is no event or cannot be read gives the empty reference, which
    // callers treat as the end of a chain.
    if (!prop || !prop->IsEvent() || !prop->IsReadable()) return {};
    return prop->GetMethodValue(AInstance);
}

void TsxScripterEventBroker::SetEventValue(TObject* AInstance, const TPropertyInfo* APropInfo,
                                           const TMethod& AValue) {
    if (!AInstance || !APropInfo) return;
    const TPropertyInfo* prop = APropInfo;
    if (!prop->FOwnerClass || !AInstance->InheritsFrom(prop->FOwnerClass))
        prop = GetProperty(AInstance->ClassType(), APropInfo->Name());
    if (!prop || !prop->IsEvent() || !prop->IsWritable()) return;
    prop->SetMethodValue(AInstance, AValue);
}

// ---------------------------------------------------------------- chains

TsxEventDispatcher* TsxScripterEventBroker::DispatcherOf(const TMethod& method) {
    // The data of a method reference need not be an object at all (a plain
    // function's is the function): only a live object is looked at.
    if (!method.Data || !IsLiveObject(method.Data)) return nullptr;
    // AsMethod stores the address of the TObject part, so the pointer is read back as TObject
    // before the checked conversion. A dispatcher has two bases, and a direct cast from void*
    // would rely on their layout. A live object of another class gives null.
    return ObjectAs<TsxEventDispatcher>(static_cast<TObject*>(method.Data));
}

// A host handler has no known predecessor, so the empty reference returned for it ends the walks
// over the chain.
TMethod TsxScripterEventBroker::PreviousCall(const TMethod& method) {
    TsxEventDispatcher* d = DispatcherOf(method);
    return d ? d->OldCall() : TMethod{};
}

bool TsxScripterEventBroker::IsDispatcherFor(const TMethod& method, const QString& ARoutineName,
                                             TsxCustomScripter* AScripter) const {
    TsxEventDispatcher* d = DispatcherOf(method);
    // The name is compared with the whole stored one, unit included: "[7]Click" can match, Click
    // alone does not match it. A dispatcher of another broker fails here, yet the walk goes on
    // below it.
    return d && d->EventBroker() == this && (!AScripter || AScripter == d->Scripter()) &&
           (ARoutineName.isEmpty() || SameName(ARoutineName, d->RoutineName()));
}

template <class Match>
bool TsxScripterEventBroker::UnsetMatching(TObject* AInstance, const TPropertyInfo* APropInfo,
                                           Match&& match) {
    // A non-component instance may have been freed: only a live one is
    // touched.
    if (!AInstance || !IsLiveObject(AInstance)) return false;
    if (auto* component = ObjectAs<TComponent>(AInstance); component && component->HasState(csDestroying))
        return false;
    // Comes after the tests of the instance, so a freed or dying instance gives false and not an
    // error, even without property information.
    if (!APropInfo)
        RaiseScripterFatal(
            QStringLiteral("Invalid property (event) information or property is not published"));
    const TMethod first = GetEventValue(AInstance, APropInfo);
    TMethod prev, current = first;
    // prev trails one link above current, because the repair below has to change the dispatcher
    // that refers to the removed one. It stays empty when the newest binding matches.
    while (IsMethodAssigned(current) && !match(current)) {
        prev = current;
        current = PreviousCall(current);
    }
    if (!IsMethodAssigned(current)) return false;
    TsxEventDispatcher* matched = DispatcherOf(current);
    bool proceed = true;
    // A broker that is going frees every dispatcher: none may stay bound,
    // whatever a handler would say.
    if (OnUnsettingEvent.Assigned() && !HasState(csDestroying)) OnUnsettingEvent(matched, proceed);
    if (!proceed) return false;
    // No dispatcher keeps a reference to the one that goes.
    const TMethod value = matched->OldCall();
    // The neighbour's call slot must be compared before its OldCall is overwritten, since equality
    // with OldCall tells which slot refers to the removed link. With A above B above C, removing B
    // makes C the OldCall of A, and also its BeforeCall or AfterCall if A was placed at the bottom
    // or on top. A replacing binding has both slots empty, so just its OldCall changes.
    if (TsxEventDispatcher* above = DispatcherOf(prev)) {
        if (SameMethod(above->OldCall(), above->BeforeCall()))
            above->SetBeforeCall(value);
        else if (SameMethod(above->OldCall(), above->AfterCall()))
            above->SetAfterCall(value);
        above->SetOldCall(value);
    }
    if (SameMethod(current, first)) SetEventValue(AInstance, APropInfo, value);
    // Released last, when neither the chain nor the property leads to it. Release postpones the
    // freeing if the dispatcher is in the middle of a firing.
    TsxEventDispatcher::Release(matched);
    return true;
}

bool TsxScripterEventBroker::DoUnsetEvent(TObject* AInstance, const TPropertyInfo* APropInfo,
                                          const QString& ARoutineName, TsxCustomScripter* AScripter) {
    return UnsetMatching(AInstance, APropInfo,
                         [&](const TMethod& m) { return IsDispatcherFor(m, ARoutineName, AScripter); });
}

bool TsxScripterEventBroker::UnsetDispatcher(TsxEventDispatcher* ADispatcher) {
    // A dispatcher released during its firing has already left its collection and so has no
    // broker, which makes a second unsetting return false.
    if (!ADispatcher || ADispatcher->EventBroker() != this) return false;
    return UnsetMatching(ADispatcher->Instance(), ADispatcher->PropInfo(),
                         [&](const TMethod& m) { return DispatcherOf(m) == ADispatcher; });
}

// Each pass starts again at the property and removes the newest binding of this broker, whatever
// its routine or scripter. The loop ends when none is left or OnUnsettingEvent refuses one. Host
// handlers and other brokers' bindings stay in the chain.
bool TsxScripterEventBroker::UnsetAllOf(TObject* AInstance, const TPropertyInfo* APropInfo) {
    bool any = false;
    while (DoUnsetEvent(AInstance, APropInfo, QString(), nullptr)) any = true;
    return any;
}

bool TsxScripterEventBroker::UnsetEvent(TObject* AInstance, const QString& APropName,
                                        const QString& ARoutineName, TsxCustomScripter* AScripter) {
    const TPropertyInfo* prop = CheckedPropInfo(
        AInstance, APropName,
        QStringLiteral("Cannot unset event without an instance and a published property name"));
    return DoUnsetEvent(AInstance, prop, ARoutineName, AScripter);
}

bool TsxScripterEventBroker::UnsetEvents(TObject* AInstance, const QString& APropName) {
    const TPropertyInfo* prop = CheckedPropInfo(
        AInstance, APropName,
        QStringLiteral("Cannot unset events without an instance and a published property name"));
    return UnsetAllOf(AInstance, prop);
}

void TsxScripterEventBroker::UnsetAllEvents() {
    // Every binding whose instance still lives goes, so no object is left
    // with a handler on a freed dispatcher; DoUnsetEvent refuses freed and
    // dying instances, whose dispatchers go with the collection.
    for (int i = FDispatchers.Count() - 1; i >= 0; --i) {
        // A handler of OnUnsettingEvent may remove further dispatchers, so the index is tested
        // again. If i is 4 and three items remain, 4 and 3 are skipped and the loop goes on at 2.
        if (i >= FDispatchers.Count()) continue;
        UnsetDispatcher(FDispatchers.Items(i));
    }
}

void TsxScripterEventBroker::SetDispatchers(TsxEventDispatchers* value) {
    // Writing the collection to itself must not undo the bindings it holds.
    if (value == &FDispatchers) return;
    UnsetAllEvents();
    // What stays is either bound still (an unsetting was vetoed) or has
    // lost its instance; only the latter may go.
    for (int i = 0; i < FDispatchers.Count(); ++i)
        if (FDispatchers.Items(i)->Instance())
            RaiseScripterFatal(QStringLiteral("Cannot replace event dispatchers while an event is bound"));
    FDispatchers.Assign(value);
}

void TsxScripterEventBroker::UnsetScriptEvents(TsxScript* AScript, bool AKeepExistingRoutines) {
    if (!AScript) return;
    for (int i = FDispatchers.Count() - 1; i >= 0; --i) {
        if (i >= FDispatchers.Count()) continue;
        TsxEventDispatcher* d = FDispatchers.Items(i);
        // Script() looks the unit up by its id, so a dispatcher without a unit gives null and
        // cannot equal AScript.
        if (d->Script() != AScript) continue;
        // After a new compilation "[7]Click" stays if the unit still has a routine Click, and is
        // unset otherwise. Without the flag the unit's bindings go whatever they name, unless
        // vetoed.
        if (AKeepExistingRoutines) {
            // A binding that names no routine (a cleared event) stays too.
            const QString routine = RoutinePartOf(d->RoutineName());
            if (routine.isEmpty() || AScript->ScriptInfo()->RoutineByName(routine)) continue;
        }
        UnsetDispatcher(d);
    }
}

QString TsxScripterEventBroker::GetAssignedRoutineName(TObject* AInstance, const QString& APropName,
                                                       TsxCustomScripter* AScripter) {
    const TPropertyInfo* prop = AInstance ? GetPropInfo(AInstance->ClassType(), APropName) : nullptr;
    if (!prop)
        RaiseScripterFatal(
            QStringLiteral("Invalid property (event) information or property is not published"));
    // The newest matching binding decides. If it was cleared, its name is just "[7]" and the
    // result is empty, the same as for no binding at all.
    for (TMethod m = GetEventValue(AInstance, prop); IsMethodAssigned(m); m = PreviousCall(m))
        if (IsDispatcherFor(m, QString(), AScripter)) return RoutinePartOf(DispatcherOf(m)->RoutineName());
    return QString();
}

// What scripts and form text see of the broker.
KV_REFLECT_ENUM(TsxEventPlacement, "epReplaceCall", "epTopCall", "epBottomCall")
KV_REFLECT_EVENT(TExecuteEventProc, "AEventDispatcher", "AExecute")
KV_REFLECT_EVENT(TSettingEventProc, "Sender", "AInstance", "APropName", "ARoutineName", "AScripter", "APlacement",
                 "AProcede")
KV_REFLECT_EVENT(TSetEventProc, "AEventDispatcher")

KV_REFLECT(TsxScripterEventBroker) {
    using B = TsxScripterEventBroker;
    // Writing goes through SetDispatchers, so a replacement from a script or form text also undoes
    // the current bindings first.
    c.Published("Dispatchers", &B::DispatcherList, &B::SetDispatchers);
    c.Event("OnExecuteEvent", &B::OnExecuteEvent);
    c.Event("OnSettingEvent", &B::OnSettingEvent);
    c.Event("OnSetEvent", &B::OnSetEvent);
    // Needs no type record of its own: its type is that of OnExecuteEvent, so the shared record
    // names the flag AExecute.
    c.Event("OnUnsettingEvent", &B::OnUnsettingEvent);
}

} // namespace kv
