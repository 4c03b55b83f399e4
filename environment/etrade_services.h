#pragma once
// TkvETradeServices: a script's client of the customer web service. Its
// replies and errors are kept in ReturnStringList, a log that keeps its
// latest kETradeLogLimit lines.

#include "platform/rtl/object.h"
#include "platform/rtl/object_ref.h"

#include <QString>
#include <memory>

namespace kv {

class ProvekWebServiceSoap;
class TStringList;

inline constexpr int kETradeLogLimit = 1000;

class TkvETradeServices : public TObject {
    KV_OBJECT(TkvETradeServices, TObject)
public:
    ~TkvETradeServices() override;

    QString fETradeToken; // published as ETradeToken; the class does not read it
    std::shared_ptr<ProvekWebServiceSoap> ProvekService; // obtained on first use
    QString ReturnServiceStr;                            // the last successful reply
    // Made on first use and freed with the object; a list a script puts
    // here stays the script's.
    TOwnedRef<TStringList> ReturnStringList;

    // The service's reply to "[" + AParams + "]"; errors reach the caller.
    QString DoOperation(const QString& AParams);
    // Returns at once; the call runs later on the user-interface thread and
    // hands its reply ("params;reply") to OnComplatedProc, or its error
    // ("params;previous reply;message") to OnErrorProc, when the current
    // unit holds them. Nothing runs once the object is freed or the
    // environment was reset.
    void DoOperationThread(const QString& AParams, const QString& OnComplatedProc, const QString& OnErrorProc);

private:
    TStringList* Log();
    void AddLog(const QString& line);
    void RunDeferred(const QString& AParams, const QString& OnComplatedProc, const QString& OnErrorProc);
};

} // namespace kv
