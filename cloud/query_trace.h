#pragma once
// The query trace: a process-wide list of diagnostic texts shown on the
// script console. "EXEC ZBNCLOUD.." and "PrgProc_SG_Cloud_" shorten to "_";
// texts that name "SendQuery2Server" (the sent statements) are not listed;
// once the list holds more than 3 entries every call writes the whole list
// to the console, on the user-interface thread. The current token, session
// key and session GUID never appear in it ("***" stands in their place).

#include "cloud/cloud_context.h"

#include <QString>
#include <QStringList>

namespace kv {

void TraceQuery(const QString& text);
inline void TraceQueryW(const QString& text) {
    TraceQuery(text);
}

// The most entries kept; older ones drop out, so a long session cannot grow
// the list (and every console write) without bound.
constexpr int kQueryTraceLimit = 200;

QStringList QueryTraceEntries();
// Where the whole list goes (the script console installs itself); returns
// the previous sink. Both are the installed cloud context's.
TQueryTraceSink SetQueryTraceSink(TQueryTraceSink sink);

} // namespace kv
