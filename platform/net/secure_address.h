#pragma once
// Whether an address may carry something private (a token, the client's
// own address): https, or plain http to this machine's loopback, which
// never leaves it (the local stand-ins of the services).

#include <QString>

namespace kv {

bool IsHttpsOrLoopback(const QString& AUrl);
// The transport rule of every request: https or loopback, and any other
// http address only when plain http is allowed.
bool IsAllowedTransport(const QString& AUrl, bool AAllowPlainHttp);

} // namespace kv
