#pragma once
// A TCP connection made and closed at once, to learn whether a host can be
// reached at all. No data is sent or read.

#include <QString>

namespace kv {

// True when a connection to host:port is made within connectTimeoutMs
// (name resolution included where the host is a name); false on any error.
bool TcpConnectProbe(const QString& host, int port, int connectTimeoutMs);

} // namespace kv
