#include "cloud/offline_cache_documents.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/json.h"

#include <QCryptographicHash>
#include <limits>
#include <memory>

namespace kv {

namespace {

struct TFreeJSON {
    void operator()(TJSONValue* v) const { TJSONAncestor::FreeUnheld(v); }
};
using TJSONDocument = std::unique_ptr<TJSONValue, TFreeJSON>;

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

TJSONObject* AsObject(const TJSONDocument& doc) {
    return doc && doc->Kind() == jkObject ? static_cast<TJSONObject*>(doc.get()) : nullptr;
}

} // namespace

QString PasswordDigest(const QString& APassword) {
    return QString::fromLatin1(
        QCryptographicHash::hash(APassword.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString AccountInDigestForm(const QString& AJson, bool& AChanged) {
    AChanged = false;
    const TJSONDocument doc(TJSONValue::ParseJSONValue(AJson));
    TJSONObject* account = AsObject(doc);
    if (!account) return AJson;
    TJSONPair* member = account->Get(QStringLiteral("UserPassword"));
    if (!member) return AJson;
    // A number is a password too: its digits are what the user typed.
    const TJSONKind kind = member->JsonValue()->Kind();
    if (kind != jkString && kind != jkNumber) return AJson;
    const QString password = member->JsonValue()->Value();
    if (password.isEmpty() || IsDigest(password) || IsProtectedSecret(password)) return AJson;

    member->SetJsonValue(new TJSONString(PasswordDigest(password)));
    AChanged = true;
    // ASCII escapes, as the platform's JSON writer puts non-ASCII characters.
    return account->ToJSON();
}

std::int64_t ExpClaim(const QString& APayload) {
    const TJSONDocument doc(TJSONValue::ParseJSONValue(APayload));
    const TJSONObject* payload = AsObject(doc);
    if (!payload) throw Exception(QStringLiteral("Invalid JWT"));
    const TJSONValue* exp = payload->GetValue(QStringLiteral("exp"));
    std::int64_t value = 0;
    // A whole number written without fraction or exponent, within 64 bits.
    if (exp && exp->Kind() == jkNumber) {
        const QString text = exp->Value();
        bool ok = false;
        value = text.toLongLong(&ok);
        if (ok) return value;
    }
    throw Exception(QStringLiteral("JWT exp missing"));
}

} // namespace kv
