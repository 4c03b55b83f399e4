#pragma once
// The cached session: the user, the token and its expiry in Unix seconds.

#include <QString>

namespace kv {

struct TSessionInfo {
    QString UserId;
    QString Jwt;
    qint64 ExpUtc = 0;
};

} // namespace kv
