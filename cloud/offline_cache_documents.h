#pragma once
// What the offline cache reads inside the documents it keeps: the password
// member of a remembered account and the expiry claim of a session token.

#include <QString>
#include <cstdint>

namespace kv {

// The lower-case hexadecimal SHA-256 digest of the text's UTF-8 bytes.
QString PasswordDigest(const QString& APassword);

// The account document with its "UserPassword" in digest form: a member
// that exists, is not empty, is not already 64 lower-case hexadecimal
// digits and is not the user record's protected form of the digest is
// replaced by its digest; everything else stays. AChanged tells
// whether anything was replaced (the text is then written anew, compact).
// A text that is not a JSON object has no such member and stays as it is.
QString AccountInDigestForm(const QString& AJson, bool& AChanged);

// The "exp" claim of a token's decoded payload. Raises "Invalid JWT" when
// the payload is not a JSON object and "JWT exp missing" when the claim is
// absent or not a 64-bit integer.
std::int64_t ExpClaim(const QString& APayload);

} // namespace kv
