/*
 * Holds the one user record of the process and converts it to and from the JSON of the remembered
 * account. Writing builds the text by hand, which fixes the member order and the escaping, and
 * passes the password through ProtectedPassword. Reading parses the text and fetches each member
 * through helpers that raise EJSONException instead of returning a default. IsLoggedIn takes no
 * part in either direction, so loading an account does not sign anybody in.
 */
#include "platform/base/user_info.h"

#include "platform/base/app_log.h"
#include "platform/base/secret_protector.h"
#include "platform/rtl/json.h"

#include <limits>
#include <memory>

namespace kv {

namespace {

// A JSON string with '"' and '\' escaped and every code unit below 32 or
// above 127 as \uXXXX (upper-case digits), so the text is plain ASCII.
void AppendJsonString(QString& out, const QString& s) {
    static const char kHex[] = "0123456789ABCDEF";
    out += u'"';
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += u'\\';
            out += c;
        } else if (u < 32 || u > 127) {
            out += QStringLiteral("\\u");
            // Four digits from the highest down: U+0131 gives 0, 1, 3, 1. A character outside the
            // 16-bit range is two code units and so becomes two escapes.
            for (int shift = 12; shift >= 0; shift -= 4) out += QLatin1Char(kHex[(u >> shift) & 0xF]);
        } else {
            out += c;
        }
    }
    out += u'"';
}

// The reference points into the parsed document and is valid only as long as that lives.
const TJSONValue& Member(const TJSONObject& object, const char* key) {
    const TJSONValue* value = object.GetValue(QLatin1String(key));
    if (!value) throw EJSONException(QStringLiteral("Value '%1' not found").arg(QLatin1String(key)));
    return *value;
}

QString StringMember(const TJSONObject& object, const char* key) {
    const TJSONValue& value = Member(object, key);
    if (value.Kind() != jkString)
        throw EJSONException(QStringLiteral("Value '%1' is not a string").arg(QLatin1String(key)));
    return value.Value();
}

std::int32_t IntegerMember(const TJSONObject& object, const char* key) {
    const TJSONValue& value = Member(object, key);
    if (value.Kind() != jkNumber)
        throw EJSONException(QStringLiteral("Value '%1' is not a number").arg(QLatin1String(key)));
    const double number = static_cast<const TJSONNumber&>(value).AsDouble();
    // The range is tested first because converting a double outside the 32-bit range to an integer
    // is undefined. The last test refuses fractions: 1.5 converts to 1, which differs from 1.5.
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max() ||
        number != static_cast<double>(static_cast<std::int32_t>(number)))
        throw EJSONException(QStringLiteral("Value '%1' is not an integer").arg(QLatin1String(key)));
    return static_cast<std::int32_t>(number);
}

QString ProtectedPassword(const QString& password) {
    // An empty password stays empty without a call to ProtectSecret, so nothing is logged for it.
    if (password.isEmpty()) return password;
    try {
        return ProtectSecret(password);
    } catch (const Exception& e) {
        // Never the clear password: the account is remembered without it,
        // and the user signs in by hand next time.
        LogError(QStringLiteral("Account"), QStringLiteral("Password not remembered: ") + e.Message());
        return QString();
    }
}

} // namespace

TUserInfo& UserInfo() {
    // Created on the first call and shared by all callers, so a change made through the reference
    // is seen everywhere.
    static TUserInfo info;
    return info;
}

void ResetUserInfo() {
    // Assigns over the record in place, so references obtained from UserInfo() earlier stay valid.
    UserInfo() = TUserInfo();
}

QString UserInfoToJson() {
    const TUserInfo& user = UserInfo();
    QString json = QStringLiteral("{\"UserGUID\":");
    AppendJsonString(json, user.UserGUID);
    json += QStringLiteral(",\"UserName\":");
    AppendJsonString(json, user.UserName);
    json += QStringLiteral(",\"UserPassword\":");
    // A user who did not ask to be remembered leaves no password behind.
    AppendJsonString(json, user.AutoLoginEnabled ? ProtectedPassword(user.UserPassword) : QString());
    json += QStringLiteral(",\"UserDisplayName\":");
    AppendJsonString(json, user.UserDisplayName);
    json += QStringLiteral(",\"AutoLoginEnabled\":") + QString::number(user.AutoLoginEnabled) + u'}';
    return json;
}

void UserInfoFromJson(const QString& Text) {
    const std::unique_ptr<TJSONValue, TFreeJSON> doc(TJSONValue::ParseJSONValue(Text));
    // The kind must be checked before the cast below, which does not check it itself.
    if (!doc || doc->Kind() != jkObject)
        throw EJSONException(QStringLiteral("The remembered account is not a JSON object"));
    const TJSONObject& root = static_cast<const TJSONObject&>(*doc);
    TUserInfo& user = UserInfo();
    user.UserGUID = StringMember(root, "UserGUID");
    user.UserName = StringMember(root, "UserName");
    const QString stored = StringMember(root, "UserPassword");
    QString password;
    // The local password counts only when UnprotectSecret returns true; otherwise the stored text
    // itself is used.
    user.UserPassword = UnprotectSecret(stored, password) ? password : stored;
    user.UserDisplayName = StringMember(root, "UserDisplayName");
    user.AutoLoginEnabled = IntegerMember(root, "AutoLoginEnabled");
}

} // namespace kv
