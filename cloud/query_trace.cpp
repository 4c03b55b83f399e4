#include "cloud/query_trace.h"

#include "cloud/auth_service.h"
#include "cloud/main_thread.h"

#include <mutex>

namespace kv {

namespace {

std::mutex gLock;
QStringList gEntries;
TQueryTraceSink gSink;

} // namespace

QStringList QueryTraceEntries() {
    std::lock_guard<std::mutex> hold(gLock);
    return gEntries;
}

TQueryTraceSink SetQueryTraceSink(TQueryTraceSink sink) {
    std::lock_guard<std::mutex> hold(gLock);
    std::swap(gSink, sink);
    return sink;
}

void TraceQuery(const QString& text) {
    QString shortened = text;
    shortened.replace(QStringLiteral("EXEC ZBNCLOUD.."), QStringLiteral("_"));
    shortened.replace(QStringLiteral("PrgProc_SG_Cloud_"), QStringLiteral("_"));
    const TAuthService::TSessionPair session = AuthService().Snapshot();
    for (const QString& secret : {session.Token, session.SecretKey})
        if (!secret.isEmpty()) shortened.replace(secret, QStringLiteral("***"));

    QString whole;
    TQueryTraceSink sink;
    {
        std::lock_guard<std::mutex> hold(gLock);
        if (!text.contains(QStringLiteral("SendQuery2Server"))) {
            gEntries.append(shortened);
            while (gEntries.size() > kQueryTraceLimit) gEntries.removeFirst();
        }
        if (gEntries.size() <= 3 || !gSink) return;
        whole = gEntries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        sink = gSink;
    }
    QueueOnMainThread([sink, whole] { sink(whole); });
}

} // namespace kv
