#pragma once
// Reading a JSON Web Token without checking it: its three Base64url parts
// and the claims of its payload. The signature is the service's business.

#include <QByteArray>
#include <QString>

namespace kv {

// "=" appended to a multiple of 4, "-" to "+", "_" to "/", then standard
// Base64 (characters outside the alphabet are skipped, as the platform's
// decoder does).
QByteArray Base64UrlDecode(const QString& encoded);

struct TTokenParts {
    QByteArray Header;
    QByteArray Payload;
    QByteArray Signature;
};

// False (parts untouched) for a text with fewer than three "."-parts.
bool DecodeToken(const QString& token, TTokenParts& parts);
// The claim at path of a payload as text (a number as its digits); empty
// when the payload is not JSON or has no such claim.
QString ClaimOf(const QByteArray& payload, const QString& path);

} // namespace kv
