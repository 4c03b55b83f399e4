// Feeds arbitrary text to the readers of a token: its shape, its three
// parts and their claims, the cache's expiry, and the session key derived
// from it. A token is read without being trusted: nothing raises but the
// cache's own "Invalid JWT" and "JWT exp missing", and the key is the
// derived key's length or empty.

#include "cloud/auth_service.h"
#include "cloud/offline_cache.h"
#include "cloud/offline_cache_documents.h"
#include "cloud/token_claims.h"
#include "fuzz_check.h"
#include "platform/rtl/exceptions.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

using kv::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    if (IsTokenShaped(text, 8192)) {
        Check(text.count(u'.') == 2 && !text.startsWith(u'.') && !text.endsWith(u'.'));
    }
    TTokenParts parts;
    if (DecodeToken(text, parts)) {
        ClaimOf(parts.Payload, QStringLiteral("User"));
        ClaimOf(parts.Payload, QStringLiteral("exp"));
    }
    ClaimOf(bytes, QStringLiteral("n.a[1]"));
    try {
        TCacheLib::JwtExpiry(text);
    } catch (const Exception& e) {
        Check(e.Message() == u"Invalid JWT" || e.Message() == u"JWT exp missing");
    }
    try {
        ExpClaim(text);
    } catch (const Exception&) {
    }
    TAuthService auth;
    auth.SetToken(text);
    const QString key = auth.GetSecretKey();
    Check(key.isEmpty() || key.size() <= 32);
    Check(!key.contains(u';') && !key.contains(u':'));
    auth.GetSessionGUID();
    auth.TokenExpirationDate();
    return 0;
}
