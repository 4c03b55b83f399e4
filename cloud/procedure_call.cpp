/*
 * Traces a statement before sending it, so the trace call has already run when sending raises.
 */
#include "cloud/procedure_call.h"

#include "cloud/auth_service.h"
#include "cloud/query_trace.h"

namespace kv {

QString SendTracedQuery(const QString& AStatement) {
    TraceQueryW(QStringLiteral("AuthService.SendQuery2Server ") + AStatement);
    return AuthService().SendQuery2Server(AStatement);
}

} // namespace kv
