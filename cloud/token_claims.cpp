/*
 * Splits a token at its dots, decodes the parts and reads single claims from the decoded payload.
 * IsTokenShaped checks only the form of the text, and DecodeToken does not call it; ClaimOf takes
 * the Payload that DecodeToken fills.
 */
#include "cloud/token_claims.h"

#include "platform/net/json_peek.h"

#include <QStringList>

namespace kv {

QByteArray Base64UrlDecode(const QString& encoded) {
    QString s = encoded;
    while (s.size() % 4) s += QLatin1Char('=');
    s.replace(QLatin1Char('-'), QLatin1Char('+'));
    s.replace(QLatin1Char('_'), QLatin1Char('/'));
    return QByteArray::fromBase64(s.toLatin1());
}

bool IsTokenShaped(const QString& text, int maxLength) {
    if (text.size() > maxLength) return false;
    int parts = 1;
    qsizetype partLength = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'.') {
            // An empty part ends the check at once, as in "a..b".
            if (partLength == 0) return false;
            ++parts;
            partLength = 0;
        } else if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                   u == u'-' || u == u'_') {
            ++partLength;
        } else {
            return false;
        }
    }
    // No dot follows the last part, so its length is tested here: "a.b." fails.
    return parts == 3 && partLength > 0;
}

bool DecodeToken(const QString& token, TTokenParts& parts) {
    const QStringList split = token.split(QLatin1Char('.'));
    // Parts beyond the third are ignored.
    if (split.size() < 3) return false;
    parts.Header = Base64UrlDecode(split.at(0));
    parts.Payload = Base64UrlDecode(split.at(1));
    parts.Signature = Base64UrlDecode(split.at(2));
    return true;
}

QString ClaimOf(const QByteArray& payload, const QString& path) {
    QString text;
    if (JsonShapeOf(payload) != TJsonShape::Object) return QString();
    return JsonTextAt(payload, path, text) == TJsonLookup::Found ? text : QString();
}

} // namespace kv
