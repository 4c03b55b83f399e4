/*
 * Matches event types with the handler code and dispatcher class that serve them. Generated and
 * host-defined adapters alike enter through DefineEventAdapter, which checks them, and
 * AdapterByPropInfo finds the one for a property. List order matters, since one type may have
 * several entries.
 */
#include "engine/event_adapters.h"

#include "engine/engine_errors.h"
#include "engine/event_dispatcher.h"
#include "platform/rtl/event_receiver.h"
#include "platform/rtl/format.h"

namespace kv {

// Copies the three fields without calling the inherited Assign; a source of another kind is left
// to the base class.
void TsxEventAdapter::Assign(TPersistent* source) {
    if (auto* other = ObjectAs<TsxEventAdapter>(source)) {
        FRttiInfo = other->FRttiInfo;
        FMethodCode = other->FMethodCode;
        FDispatcherClass = other->FDispatcherClass;
        return;
    }
    TCollectionItem::Assign(source);
}

TsxEventAdapters::TsxEventAdapters() : TCollection(TsxEventAdapter::StaticClass()) {}

// The cast holds because the constructor gives the collection TsxEventAdapter as its item class.
TsxEventAdapter* TsxEventAdapters::Add() {
    return static_cast<TsxEventAdapter*>(TCollection::Add());
}

TsxEventAdapter* TsxEventAdapters::GetItem(int index) const {
    return static_cast<TsxEventAdapter*>(Items(index));
}

// Types are compared by address, not by name.
TsxEventAdapter* TsxEventAdapters::FindAdapter(const TTypeInfo* ARttiInfo) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->FRttiInfo == ARttiInfo) return GetItem(i);
    return nullptr;
}

TsxEventAdapter* TsxEventAdapters::DefineEventAdapter(const TTypeInfo* ARttiInfo,
                                                      TDispatcherClass ADispatcherClass,
                                                      TMethodCode AMethodCode, bool ACheck) {
    // All checks come before the list is touched, so a refused definition leaves it as it was.
    if (!ARttiInfo || ARttiInfo->Kind != TTypeKind::tkMethod)
        RaiseScripterFatal(QStringLiteral("Invalid procedure type information on DefineEventAdapter"));
    // Bindings create dispatchers of the class in a collection: it must be a
    // dispatcher class with its collection constructor.
    if (!ADispatcherClass || !ADispatcherClass->InheritsFrom(TsxEventDispatcher::StaticClass()) ||
        !ADispatcherClass->FCreateItem)
        RaiseScripterFatal(QStringLiteral("Invalid class reference on DefineEventAdapter"));
    if (!AMethodCode) RaiseScripterFatal(QStringLiteral("Invalid method pointer on DefineEventAdapter"));
    // Without ACheck a second entry for the same type is appended: FindAdapter still returns the
    // first, AdapterByPropInfo the last.
    TsxEventAdapter* adapter = ACheck ? FindAdapter(ARttiInfo) : nullptr;
    if (!adapter) adapter = Add();
    adapter->FRttiInfo = ARttiInfo;
    adapter->FDispatcherClass = ADispatcherClass;
    adapter->FMethodCode = AMethodCode;
    return adapter;
}

TsxEventAdapter* TsxEventAdapters::AdapterByPropInfo(const TPropertyInfo* APropInfo) {
    if (!APropInfo)
        RaiseScripterFatal(
            QStringLiteral("Invalid property (event) information or property is not published"));
    const TTypeInfo* type = APropInfo->PropertyType();
    if (type && type->Kind == TTypeKind::tkMethod) {
        // A later definition of a type wins over an earlier one.
        for (int i = Count() - 1; i >= 0; --i)
            if (GetItem(i)->FRttiInfo == type) return GetItem(i);
        // No entry matched above, so this adds one from the type's generated receiver, and later
        // lookups find it in the loop. A type with no receiver code falls through to the error.
        if (type->Signature && type->Signature->ReceiverCode)
            return DefineEventAdapter(type, TsxEventDispatcher::StaticClass(), type->Signature->ReceiverCode,
                                      true);
    }
    RaiseScripterFatal(Format(QStringLiteral("Event adapter not defined for '%s' property (%s)"),
                              {Variant(APropInfo->Name()), Variant(TypeInfoName(type))}));
}

TsxEventAdapters& EventAdapters() {
    // Never destroyed: bindings of objects with static storage may be
    // undone after everything else has gone.
    static TsxEventAdapters* adapters = [] {
        auto* list = new TsxEventAdapters;
        // Types without receiver code are skipped here, as DefineEventAdapter would raise for
        // them. ACheck is true, so a type listed twice still gets one adapter.
        for (const TTypeInfo* type : EventTypes())
            if (type->Signature && type->Signature->ReceiverCode)
                list->DefineEventAdapter(type, TsxEventDispatcher::StaticClass(),
                                         type->Signature->ReceiverCode, true);
        return list;
    }();
    return *adapters;
}

TsxEventAdapter* RegisterEventAdapter(const TTypeInfo* ARttiInfo, TDispatcherClass ADispatcherClass,
                                      TMethodCode AMethodCode, bool ACheck) {
    // EventAdapters() fills the list before the host's definition goes in. With ACheck the host's
    // values overwrite the generated entry; without it they form a later entry, which
    // AdapterByPropInfo prefers.
    return EventAdapters().DefineEventAdapter(ARttiInfo, ADispatcherClass, AMethodCode, ACheck);
}

} // namespace kv
