#pragma once
// The product library "KavrenaLib": 32 global routines every project
// script can call (questions and input dialogs that call script routines
// back, text and file helpers, float-property animations, members reached
// by name, conversions, CallProc), the record wrapper TSuperRecord, and the
// event adapters through which scripts bind routines to click and mouse
// events (run by TsxKavrenaDispatcher).
//
// The library is registered for explicit load: PrepareScripter adds it to
// every scripter that runs project code, and a script may load it by name.
// Every routine reads its arguments by position; one the call left out
// reads as empty (kavrena_library_routines.cpp).

#include "engine/event_dispatcher.h"
#include "engine/record_wrapper.h"
#include "engine/script_library.h"

namespace kv {

class TStringList;

class TsxKavrenaLibrary : public TsxScripterLibrary {
    KV_OBJECT(TsxKavrenaLibrary, TsxScripterLibrary)
public:
    explicit TsxKavrenaLibrary(TsxCustomScripter* AScripter = nullptr) : TsxScripterLibrary(AScripter) {}

    static QString ClassLibraryName() { return QStringLiteral("KavrenaLib"); }
    QString LibraryName() const override { return ClassLibraryName(); }
    // TSuperRecord, the three event adapters (replacing, never adding), then
    // the routines in their table order.
    void Init() override;
};

class TSuperRecord : public TsxRecordWrapper {
    KV_OBJECT(TSuperRecord, TsxRecordWrapper)
public:
    TSuperRecord() = default;
    // Copies the numbers and shares the list of the record given.
    explicit TSuperRecord(TSuperRecord* ARecord);

    std::int32_t FX = 0;
    std::int32_t FY = 0;
    TStringList* FDef = nullptr; // referenced, not owned
};

// Runs the routine bound to a click or mouse event with the event's values
// as scripts take them: the button as its ordinal, the shift state as bits
// (bit n for the member of ordinal n), X and Y unchanged.
class TsxKavrenaDispatcher : public TsxEventDispatcher {
    KV_OBJECT(TsxKavrenaDispatcher, TsxEventDispatcher)
public:
    explicit TsxKavrenaDispatcher(TCollection* ACollection) : TsxEventDispatcher(ACollection) {}

    void ReceiveEvent(const TTypeInfo* eventType, std::span<Variant> args, Variant& result) override;

    void DispatchNotifyEvent(TsxCustomScripter* scripter, const QString& routine, std::span<Variant> args);
    void DispatchMouseEvent(TsxCustomScripter* scripter, const QString& routine, std::span<Variant> args);
    void DispatchMouseMoveEvent(TsxCustomScripter* scripter, const QString& routine, std::span<Variant> args);

protected:
    Variant ExecuteRoutine(TsxCustomScripter* scripter, const QString& routineName,
                           std::span<Variant> args) override;

private:
    const TTypeInfo* FFiring = nullptr;
};

// Adds the library to the process-wide list (explicit load); once.
void RegisterKavrenaLibrary();

} // namespace kv
