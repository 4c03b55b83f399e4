#pragma once
// The offline cache's database key: 32 random bytes made on first use and
// kept, as 64 lower-case hexadecimal digits, in a key file that only its
// owner may read or write (mode 0600). Nothing about the device goes into
// it, so it can neither be worked out by others nor change with an update
// of the system.

#include <QByteArray>
#include <QString>

namespace kv {

// The key the file holds; empty when the file is missing, unreadable or
// holds anything but a key. A key file that others may read or write is
// made private (0600) first.
QByteArray ReadCacheKey(const QString& AKeyFile);

// Makes a new random key and stores it in the file (and its folder when
// missing), replacing an earlier key in one step. Raises EInOutError when
// the file cannot be written.
QByteArray CreateCacheKey(const QString& AKeyFile);

} // namespace kv
