#pragma once
// The calling order every stored-procedure operation follows once it has
// composed its statement: the statement is traced (the trace lists only
// what is not a sent statement, see query_trace.h), then sent.

#include <QString>

namespace kv {

// Traces "AuthService.SendQuery2Server " + statement and sends it; the
// reply as SendQuery2Server hands it over. Errors of the transport reach
// the caller.
QString SendTracedQuery(const QString& AStatement);

} // namespace kv
