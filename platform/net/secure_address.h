#pragma once
// Whether an address may carry something private (a token, the client's
// own address): https, or plain http to this machine's loopback, which
// never leaves it (the local stand-ins of the services).

#include <QString>

namespace kv {

bool IsHttpsOrLoopback(const QString& AUrl);

} // namespace kv
