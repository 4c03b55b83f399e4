#include "cloud/offline_cache_documents.h"

#include "platform/rtl/exceptions.h"

#include <QCryptographicHash>
#include <limits>
#include <nlohmann/json.hpp>

namespace kv {

namespace {

// Members keep their order when a document is written anew.
using TJson = nlohmann::ordered_json;

bool IsDigest(const QString& text) {
    if (text.size() != 64) return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

// The user record keeps the digest protected with the user's key
// (platform/base/secret_protector.h): "kvp1:" and Base64. That text is no clear
// password, and hashing it would lose the digest inside.
bool IsProtectedSecret(const QString& text) {
    static const QString prefix = QStringLiteral("kvp1:");
    if (!text.startsWith(prefix) || text.size() == prefix.size()) return false;
    return static_cast<bool>(QByteArray::fromBase64Encoding(text.mid(prefix.size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors));
}

TJson Parse(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return TJson::parse(utf8.constBegin(), utf8.constEnd(), nullptr, /*allow_exceptions=*/false);
}

} // namespace

QString PasswordDigest(const QString& APassword) {
    return QString::fromLatin1(
        QCryptographicHash::hash(APassword.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString AccountInDigestForm(const QString& AJson, bool& AChanged) {
    AChanged = false;
    TJson doc = Parse(AJson);
    if (!doc.is_object()) return AJson;
    const auto member = doc.find("UserPassword");
    if (member == doc.end()) return AJson;
    // A number is a password too: its digits are what the user typed.
    QString password;
    if (member->is_string())
        password = QString::fromStdString(member->get<std::string>());
    else if (member->is_number())
        password = QString::fromStdString(member->dump());
    else
        return AJson;
    if (password.isEmpty() || IsDigest(password) || IsProtectedSecret(password)) return AJson;

    *member = PasswordDigest(password).toStdString();
    AChanged = true;
    // ASCII escapes, as the platform's JSON writer puts non-ASCII characters.
    return QString::fromStdString(doc.dump(-1, ' ', /*ensure_ascii=*/true, TJson::error_handler_t::replace));
}

std::int64_t ExpClaim(const QString& APayload) {
    const TJson payload = Parse(APayload);
    if (!payload.is_object()) throw Exception(QStringLiteral("Invalid JWT"));
    const auto exp = payload.find("exp");
    if (exp != payload.end()) {
        if (exp->is_number_unsigned()) {
            const auto value = exp->get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(value);
        } else if (exp->is_number_integer()) {
            return exp->get<std::int64_t>();
        }
    }
    throw Exception(QStringLiteral("JWT exp missing"));
}

} // namespace kv
