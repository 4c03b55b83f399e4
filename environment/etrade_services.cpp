/*
 * Sends script requests to the customer web service, at once or deferred, and keeps a bounded log
 * of the deferred ones. DoOperation calls the service directly and lets errors out.
 * DoOperationThread only sets a short timer; when that fires and both this object and the
 * application object are still the same, RunDeferred makes the call, logs the outcome and runs the
 * script routine for success or failure. Routines are looked up in the active scripter's current
 * unit at that moment, not when the call was requested.
 */
#include "environment/etrade_services.h"

#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/customer_web_service.h"
#include "environment/project_units.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/live_objects.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/timer.h"

#include <QDateTime>

namespace kv {

namespace {

// The current unit of the active scripter holds the routine.
bool CurrentUnitHasRoutine(const QString& routine) {
    TKvaApp* app = AppObject();
    NXOScripter* scripter = app ? app->FActiveScripter : nullptr;
    TsxScript* unit = scripter ? scripter->CurrentScript() : nullptr;
    return unit && UnitHasRoutine(unit, routine);
}

// Call only after CurrentUnitHasRoutine has returned true: that check shows that the application
// object and its scripter exist, and nothing here tests them again.
void RunInActiveScripter(const QString& routine, const QString& argument) {
    AppObject()->FActiveScripter->ExecuteSubroutine(routine, Variant(argument));
}

QString ETradeLogTime() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

// Defined here because the header only declares TStringList, and the type must be complete where
// the owned list is released.
TkvETradeServices::~TkvETradeServices() = default;

TStringList* TkvETradeServices::Log() {
    if (!ReturnStringList) ReturnStringList.Keep(new TStringList());
    return ReturnStringList;
}

// With 1000 lines held, a new one makes 1001 and the oldest goes. It is a loop because a list
// supplied by a script may already be far longer.
void TkvETradeServices::AddLog(const QString& line) {
    TStringList* log = Log();
    log->Add(line);
    while (log->Count() > kETradeLogLimit) log->Delete(0);
}

QString TkvETradeServices::DoOperation(const QString& AParams) {
    // Makes sure the list exists even after a direct call, which writes no line of its own.
    Log();
    if (!ProvekService) ProvekService = GetProvekWebServiceSoap(false, QString(), nullptr);
    return ProvekService->DoOperation(u'[' + AParams + u']');
}

void TkvETradeServices::DoOperationThread(const QString& AParams, const QString& OnComplatedProc,
                                          const QString& OnErrorProc) {
    // A missing routine is only logged; the service is still called, and the lookup is repeated
    // before the routine would run.
    for (const QString& routine : {OnComplatedProc, OnErrorProc})
        if (!routine.isEmpty() && !CurrentUnitHasRoutine(routine))
            AddLog(QStringLiteral("Active Rutin Bulunamadı : ") + routine);

    // The work waits for the user-interface thread to be free, as a pool
    // task handing it back would, and is dropped when this object or the
    // application object it was meant for is gone by then.
    TKvaApp* app = AppObject();
    const std::uint64_t generation = app ? app->Generation() : 0;
    // The raw pointer may dangle by the time the timer fires, and its address may belong to
    // another object. The serial tells them apart, so it is compared before self is used.
    const std::uint64_t serial = LiveObjectSerial(this);
    TkvETradeServices* self = this;
    TTimerService* service = TimerService();
    // CreateTimer returns the handle only after the callback has been built, so the callback
    // shares a cell that is filled afterwards; a plain copy would still hold 0.
    auto handle = std::make_shared<TTimerService::THandle>(0);
    *handle = service->CreateTimer(1, [=] {
        service->DestroyTimer(*handle);
        TKvaApp* now = AppObject();
        if (!now || now->Generation() != generation || LiveObjectSerial(self) != serial) return;
        self->RunDeferred(AParams, OnComplatedProc, OnErrorProc);
    });
}

void TkvETradeServices::RunDeferred(const QString& AParams, const QString& OnComplatedProc,
                                    const QString& OnErrorProc) {
    const std::uint64_t serial = LiveObjectSerial(this);
    QString message;
    // The try also covers the completed routine: an error raised there is logged and handed to
    // OnErrorProc just like a failed service call.
    try {
        // Assigned only when the call returns, so a failure leaves the earlier reply in place. A
        // direct DoOperation does not store its reply here.
        ReturnServiceStr = DoOperation(AParams);
        AddLog(ETradeLogTime() + u':' + ReturnServiceStr);
        if (!OnComplatedProc.isEmpty() && CurrentUnitHasRoutine(OnComplatedProc))
            RunInActiveScripter(OnComplatedProc, AParams + u';' + ReturnServiceStr);
        return;
    } catch (const Exception& E) {
        message = E.Message();
    }
    // The completed routine may have freed this object before it failed.
    if (LiveObjectSerial(this) != serial) return;
    const QString time = ETradeLogTime();
    // After a failed call this shows the earlier reply; after a failing completed routine it shows
    // the one just received.
    AddLog(QStringLiteral("ERROR Response:") + time + u':' + ReturnServiceStr);
    AddLog(time + u':' + message);
    if (OnErrorProc.isEmpty() || !CurrentUnitHasRoutine(OnErrorProc)) return;
    try {
        RunInActiveScripter(OnErrorProc, AParams + u';' + ReturnServiceStr + u';' + message);
    } catch (const Exception& E) {
        // No script waits for it: reported as a script's error is.
        ReportScriptException(&E, nullptr, OnErrorProc);
    }
}

KV_REFLECT(TkvETradeServices) {
    c.Constructor<>("Create");
    c.Field("fETradeToken", &TkvETradeServices::fETradeToken);
    c.Published("ETradeToken", &TkvETradeServices::fETradeToken, &TkvETradeServices::fETradeToken);
    c.Field("ReturnServiceStr", &TkvETradeServices::ReturnServiceStr);
    c.Field("ReturnStringList", &TkvETradeServices::ReturnStringList);
    c.Method("DoOperation", &TkvETradeServices::DoOperation, {"AParams"});
    c.Method("DoOperationThread", &TkvETradeServices::DoOperationThread,
             {"AParams", "OnComplatedProc", "OnErrorProc"});
}

} // namespace kv
