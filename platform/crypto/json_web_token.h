#pragma once
// TJWT: the JSON Web Token of the JOSE library, a header and a set of
// claims kept in the order they were first set, signed with HMAC and
// written in the JWS compact form (RFC 7515, RFC 7519):
// Base64url(header) "." Base64url(claims) "." Base64url(signature).

#include "platform/rtl/object.h"
#include "platform/rtl/variant.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace kv {

enum class TJWTAlgorithm { HS256, HS384, HS512 };

class TJWT : public TObject {
    KV_OBJECT(TJWT, TObject)
public:
    TJWT() = default;

    // Sets a claim, replacing its value in place when it exists. Texts,
    // numbers, Booleans, Null and arrays of them are allowed; anything else
    // raises EArgumentException.
    void SetClaimValue(const QString& name, const Variant& value);
    bool HasClaim(const QString& name) const;
    void ClearClaims() { FClaims.clear(); }
    // The compact claims JSON, members in insertion order.
    QByteArray ClaimsJSON() const;
    QString ClaimsText() const { return QString::fromUtf8(ClaimsJSON()); }
    QByteArray HeaderJSON(TJWTAlgorithm algorithm) const;

    // The signed compact serialisation; the key is used as given, and an
    // empty one raises ECryptoError "The signing secret is empty".
    QByteArray Sign(TJWTAlgorithm algorithm, const QByteArray& key) const;

private:
    std::vector<std::pair<QString, Variant>> FClaims;
};

// A compact JSON text of a Variant (strings escaped per RFC 8259).
void AppendJsonValue(QByteArray& out, const Variant& value);
void AppendJsonString(QByteArray& out, const QString& text);

} // namespace kv
