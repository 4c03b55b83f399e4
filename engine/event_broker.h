#pragma once
// The event broker of a scripter: it owns the scripter's event dispatchers
// and binds, unbinds and finds them.
//
// The bindings of one property form a chain: the property's value is the
// newest binding, and each dispatcher's OldCall is the binding (or host
// handler) below it. Binding on top makes the routine run before the
// handler below, at the bottom after it, replacing not at all. Unbinding
// any link repairs the chain so that no dispatcher refers to the removed
// one, and rewrites the property only when the removed binding was on top.

#include "engine/event_adapters.h"
#include "engine/event_dispatcher.h"
#include "platform/rtl/component.h"
#include "platform/rtl/method.h"

#include <QString>

namespace kv {

class TsxCustomScripter;
class TsxScript;

enum TsxEventPlacement { epReplaceCall, epTopCall, epBottomCall };
enum TEventSetMode { esReplaceEvent, esAddEventOnTop, esAddEventOnBottom };
enum TEventUnsetMode { euReplaceNil, euOriginalEvent, euClearEvent, euPreviousEvent };

// A firing is about to run; clearing AExecute skips it.
using TExecuteEventProc = Event<void(TsxEventDispatcher* AEventDispatcher, bool& AExecute)>;
// A binding is about to be made; clearing AProcede vetoes it.
using TSettingEventProc =
    Event<void(TObject* Sender, TObject* AInstance, const QString& APropName, const QString& ARoutineName,
               TsxCustomScripter* AScripter, TsxEventPlacement APlacement, bool& AProcede)>;
// A binding was made.
using TSetEventProc = Event<void(TsxEventDispatcher* AEventDispatcher)>;
// A binding is about to go; clearing AProcede vetoes it. The same
// signature as TExecuteEventProc, and so the same type record.
using TUnsetEventProc = Event<void(TsxEventDispatcher* AEventDispatcher, bool& AProcede)>;

struct TTypeInfo;
const TTypeInfo* KvTypeInfo(const TsxEventPlacement*);
const TTypeInfo* KvTypeInfo(const TExecuteEventProc*);
const TTypeInfo* KvTypeInfo(const TSettingEventProc*);
const TTypeInfo* KvTypeInfo(const TSetEventProc*);

class TsxEventDispatchers : public TOwnedCollection {
    KV_OBJECT(TsxEventDispatchers, TOwnedCollection)
public:
    explicit TsxEventDispatchers(TPersistent* owner);
    TsxEventDispatcher* Items(int index) const;
};

class TsxScripterEventBroker : public TComponent {
    KV_OBJECT(TsxScripterEventBroker, TComponent)
public:
    // AOwner: the scripter.
    explicit TsxScripterEventBroker(TComponent* AOwner);
    ~TsxScripterEventBroker() override;

    TsxCustomScripter* Scripter() const { return FScripter; }
    TsxEventAdapters* EventAdapters() const { return FEventAdapters; }
    void SetEventAdapters(TsxEventAdapters* value) { FEventAdapters = value; }
    TsxEventDispatchers& Dispatchers() { return FDispatchers; }
    // The collection as scripts and form text see it. Writing it replaces
    // the dispatchers with copies of the given ones; the bindings of the
    // current ones are undone first, so no property is left with a handler
    // on a dispatcher that goes.
    TsxEventDispatchers* DispatcherList() { return &FDispatchers; }
    void SetDispatchers(TsxEventDispatchers* value);

    TExecuteEventProc OnExecuteEvent;
    TSettingEventProc OnSettingEvent;
    TSetEventProc OnSetEvent;
    TUnsetEventProc OnUnsettingEvent;

    // Binds the property of the instance to the routine; nil when
    // OnSettingEvent vetoed. AScript: the unit of the routine (none: the
    // scripter's current unit).
    TsxEventDispatcher* SetEvent(TObject* AInstance, const QString& APropName, const QString& ARoutineName,
                                 TsxCustomScripter* AScripter, TsxEventPlacement APlacement,
                                 TsxScript* AScript = nullptr);
    // Removes the newest binding of the routine (any routine for '') made
    // for the scripter (any scripter for nil).
    bool UnsetEvent(TObject* AInstance, const QString& APropName, const QString& ARoutineName,
                    TsxCustomScripter* AScripter);
    // Removes every binding of the property.
    bool UnsetEvents(TObject* AInstance, const QString& APropName);
    void UnsetAllEvents();
    // The routine (without its unit) bound by the scripter, or ''.
    QString GetAssignedRoutineName(TObject* AInstance, const QString& APropName,
                                   TsxCustomScripter* AScripter);

    // The bindings of a unit go when it is cleared; after it was compiled
    // again only those whose routine it lost.
    void UnsetScriptEvents(TsxScript* AScript, bool AKeepExistingRoutines);

    // For the scripter's event-property translation.
    TsxEventDispatcher* DoSetEvent(TObject* AInstance, const TPropertyInfo* APropInfo,
                                   const QString& ARoutineName, TsxCustomScripter* AScripter,
                                   TsxEventPlacement APlacement, TsxScript* AScript);
    bool DoUnsetEvent(TObject* AInstance, const TPropertyInfo* APropInfo, const QString& ARoutineName,
                      TsxCustomScripter* AScripter);
    bool UnsetAllOf(TObject* AInstance, const TPropertyInfo* APropInfo);
    // Removes exactly this binding of the broker.
    bool UnsetDispatcher(TsxEventDispatcher* ADispatcher);
    // The property's value; the empty reference when the instance has no
    // such event property.
    static TMethod GetEventValue(TObject* AInstance, const TPropertyInfo* APropInfo);
    static void SetEventValue(TObject* AInstance, const TPropertyInfo* APropInfo, const TMethod& AValue);

    // The dispatcher a method reference is bound to, or none.
    static TsxEventDispatcher* DispatcherOf(const TMethod& method);

private:
    static TMethod PreviousCall(const TMethod& method);
    // The walk down the chain to the first binding that matches, and its
    // removal.
    template <class Match>
    bool UnsetMatching(TObject* AInstance, const TPropertyInfo* APropInfo, Match&& match);
    bool IsDispatcherFor(const TMethod& method, const QString& ARoutineName,
                         TsxCustomScripter* AScripter) const;
    static const TPropertyInfo* CheckedPropInfo(TObject* AInstance, const QString& APropName,
                                                const QString& message);

    TsxCustomScripter* FScripter = nullptr;
    TsxEventDispatchers FDispatchers{this};
    TsxEventAdapters* FEventAdapters = nullptr;
};

} // namespace kv
