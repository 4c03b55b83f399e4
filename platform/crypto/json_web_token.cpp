/*
 * Builds signed JSON Web Tokens from a list of claims and contains the small JSON writer this
 * needs. SetClaimValue tries a value on the writer before storing it, so an unsupported type fails
 * there and not first in Sign. Sign writes header and claims as JSON, encodes both, and appends
 * the HMAC of that text. The writer functions append to the caller's buffer and add no whitespace.
 */
#include "platform/crypto/json_web_token.h"

#include "platform/crypto/byte_text.h"
#include "platform/crypto/digests.h"
#include "platform/rtl/exceptions.h"

#include <cmath>

namespace kv {

void AppendJsonString(QByteArray& out, const QString& text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    // Going byte by byte works because all bytes of a multi-byte UTF-8 character are 0x80 or
    // above, so none looks like a quote, backslash or control character.
    for (char ch : utf8) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and pass the test for
        // control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20)
                out += QByteArrayLiteral("\\u00") + QByteArray::number(c, 16).rightJustified(2, '0');
            else
                out += ch;
        }
    }
    out += '"';
}

void AppendJsonValue(QByteArray& out, const Variant& v) {
    const Variant& value = v.Deref();
    if (value.IsEmpty() || value.IsNull()) {
        out += "null";
    } else if (value.VType() == varBoolean) {
        // Tested ahead of the ordinal branch, so a Boolean is written as a word and not as a
        // number.
        out += value.AsBoolean() ? "true" : "false";
    } else if (value.IsOrdinalKind()) {
        // Unsigned values above 2^63 - 1 do not fit AsInt64, hence the separate path.
        out += value.VType() == varUInt64 ? QByteArray::number(value.AsUInt64())
                                          : QByteArray::number(value.AsInt64());
    } else if (value.IsFloatKind()) {
        const double d = value.AsDouble();
        // JSON has no notation for infinity or NaN.
        if (!std::isfinite(d))
            throw EArgumentException(QStringLiteral("A claim cannot hold an infinite number"));
        // 17 significant digits let every double read back unchanged, at the price that 0.1 is
        // written as 0.10000000000000001.
        out += QByteArray::number(d, 'g', 17);
    } else if (value.IsStringKind()) {
        AppendJsonString(out, value.AsString());
    } else if (value.IsArray()) {
        out += '[';
        bool first = true;
        for (const Variant& item : value.ArrayItems()) {
            if (!first) out += ',';
            first = false;
            // Recursion covers nested arrays. If an item is refused, out is left holding the
            // partial text.
            AppendJsonValue(out, item);
        }
        out += ']';
    } else {
        throw EArgumentException(QStringLiteral("A claim cannot hold a value of this type"));
    }
}

void TJWT::SetClaimValue(const QString& name, const Variant& value) {
    QByteArray check;
    AppendJsonValue(check, value); // refuses what a claim cannot hold before it is stored
    // The search keeps names unique. Comparison is case-sensitive, so "exp" and "Exp" are two
    // claims.
    for (auto& claim : FClaims)
        if (claim.first == name) {
            claim.second = value.Deref();
            return;
        }
    FClaims.emplace_back(name, value.Deref());
}

bool TJWT::HasClaim(const QString& name) const {
    for (const auto& claim : FClaims)
        if (claim.first == name) return true;
    return false;
}

QByteArray TJWT::ClaimsJSON() const {
    QByteArray out = "{";
    bool first = true;
    for (const auto& [name, value] : FClaims) {
        // The comma goes before each member but the first, and a token without claims gives {}.
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, name);
        out += ':';
        AppendJsonValue(out, value);
    }
    out += '}';
    return out;
}

QByteArray TJWT::HeaderJSON(TJWTAlgorithm algorithm) const {
    const char* alg = algorithm == TJWTAlgorithm::HS256   ? "HS256"
                      : algorithm == TJWTAlgorithm::HS384 ? "HS384"
                                                          : "HS512";
    return QByteArrayLiteral("{\"alg\":\"") + alg + QByteArrayLiteral("\",\"typ\":\"JWT\"}");
}

QByteArray TJWT::Sign(TJWTAlgorithm algorithm, const QByteArray& key) const {
    // The digest must match the name HeaderJSON writes, so a new algorithm needs a branch in both;
    // otherwise it falls through to HS512.
    const TDigestKind kind = algorithm == TJWTAlgorithm::HS256   ? TDigestKind::SHA256
                             : algorithm == TJWTAlgorithm::HS384 ? TDigestKind::SHA384
                                                                 : TDigestKind::SHA512;
    // The MAC covers the encoded text including the dot, so the same array is signed and then
    // returned.
    const QByteArray signingInput =
        Base64UrlEncode(HeaderJSON(algorithm)) + '.' + Base64UrlEncode(ClaimsJSON());
    return signingInput + '.' + Base64UrlEncode(SigningHmac(kind, key, signingInput));
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TJWT) {
    c.Constructor<>("Create");
    c.Method("HasClaim", &TJWT::HasClaim, {"AName"});
    c.Method("ClearClaims", &TJWT::ClearClaims);
    // Bound to ClaimsText, which gives a QString where the method ClaimsJSON gives bytes.
    c.Property("ClaimsJSON", &TJWT::ClaimsText);
}

} // namespace kv
