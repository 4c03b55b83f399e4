#pragma once
// Event adapters: for one event type (a method type of the reflection
// layer), the code of a handler with exactly that signature and the
// dispatcher class whose instances it runs on.
//
// The process-wide list holds an adapter for every event type the
// reflection layer describes, made from the type's generated receiver (so
// no signature is written out by hand here); hosts may define more or
// replace them with RegisterEventAdapter.

#include "platform/rtl/collection.h"
#include "platform/rtl/reflection.h"

namespace kv {

class TsxEventDispatcher;

// A class reference of TsxEventDispatcher descendants.
using TDispatcherClass = TClass;

class TsxEventAdapter : public TCollectionItem {
    KV_OBJECT(TsxEventAdapter, TCollectionItem)
public:
    explicit TsxEventAdapter(TCollection* collection) : TCollectionItem(collection) {}

    const TTypeInfo* RttiInfo() const { return FRttiInfo; }
    TMethodCode MethodCode() const { return FMethodCode; }
    TDispatcherClass DispatcherClass() const { return FDispatcherClass; }

    void Assign(TPersistent* source) override;

private:
    friend class TsxEventAdapters;
    const TTypeInfo* FRttiInfo = nullptr;
    TMethodCode FMethodCode = nullptr;
    TDispatcherClass FDispatcherClass = nullptr;
};

class TsxEventAdapters : public TCollection {
    KV_OBJECT(TsxEventAdapters, TCollection)
public:
    TsxEventAdapters();

    TsxEventAdapter* Add();
    TsxEventAdapter* GetItem(int index) const;
    // The first adapter of that type, or none.
    TsxEventAdapter* FindAdapter(const TTypeInfo* ARttiInfo) const;
    // With ACheck an existing adapter of the type is updated, else one is
    // added; raises EsxScripterFatal for a missing type (or one that is not
    // a method type), class or code.
    TsxEventAdapter* DefineEventAdapter(const TTypeInfo* ARttiInfo, TDispatcherClass ADispatcherClass,
                                        TMethodCode AMethodCode, bool ACheck);
    // The adapter of an event property's type, the latest defined first (a
    // described event type listed after the list was made gets its
    // generated one); raises EsxScripterFatal when the property is missing
    // or its type has none.
    TsxEventAdapter* AdapterByPropInfo(const TPropertyInfo* APropInfo);
};

// The process-wide adapters, made on first use with one adapter per event
// type of the reflection layer, running on TsxEventDispatcher.
TsxEventAdapters& EventAdapters();
TsxEventAdapter* RegisterEventAdapter(const TTypeInfo* ARttiInfo, TDispatcherClass ADispatcherClass,
                                      TMethodCode AMethodCode, bool ACheck);

} // namespace kv
