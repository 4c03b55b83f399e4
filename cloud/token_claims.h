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

// Whether a text has the shape of the tokens the account service issues:
// three non-empty parts of Base64url characters (A-Z, a-z, 0-9, "-", "_")
// joined by ".", and no longer than maxLength. Nothing else is taken as a
// token: it goes into a header of every query and into the cache.
bool IsTokenShaped(const QString& text, int maxLength);

// False (parts untouched) for a text with fewer than three "."-parts.
bool DecodeToken(const QString& token, TTokenParts& parts);
// The claim at path of a payload as text (a number as its digits); empty
// when the payload is not JSON or has no such claim.
QString ClaimOf(const QByteArray& payload, const QString& path);

} // namespace kv
