/*
 * Shortens diagnostic texts, masks the session's secrets in them and adds them to the cloud
 * context's trace, which holds both the entries and the sink.
 */
#include "cloud/query_trace.h"

#include "cloud/auth_service.h"
#include "cloud/cloud_context.h"
#include "cloud/main_thread.h"
#include "cloud/token_claims.h"

namespace kv {

QStringList QueryTraceEntries() {
    return CloudContext().Trace().Entries();
}

TQueryTraceSink SetQueryTraceSink(TQueryTraceSink sink) {
    return CloudContext().Trace().SetSink(std::move(sink));
}

void TraceQuery(const QString& text) {
    QString shortened = text;
    shortened.replace(QStringLiteral("EXEC ZBNCLOUD.."), QStringLiteral("_"));
    shortened.replace(QStringLiteral("PrgProc_SG_Cloud_"), QStringLiteral("_"));
    // The session GUID signs every statement: it is as secret as the token.
    const TAuthService::TSessionPair session = AuthService().Snapshot();
    TTokenParts parts;
    const QString sessionGuid =
        DecodeToken(session.Token, parts) ? ClaimOf(parts.Payload, QStringLiteral("User")) : QString();
    // The check for empty matters: replacing an empty text would put "***" around every character.
    // The session GUID is empty when the token does not decode.
    for (const QString& secret : {session.Token, session.SecretKey, sessionGuid})
        if (!secret.isEmpty()) shortened.replace(secret, QStringLiteral("***"));

    TQueryTraceSink sink;
    const QString whole = CloudContext().Trace().Add(
        shortened, !text.contains(QStringLiteral("SendQuery2Server")), kQueryTraceLimit, sink);
    // The sink and the text are captured by value because the queued call may run after this
    // function has returned.
    if (sink) QueueOnMainThread([sink, whole] { sink(whole); });
}

} // namespace kv
