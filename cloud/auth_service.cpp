/*
 * Signs users in with the login service and keeps the resulting token, the key derived from it and
 * the decoded token parts for the rest of the program. UserLogin picks one of two login calls,
 * which store the token, and then either clears the cached session or passes the new one through
 * the cache. Shared members are guarded by FLock, a mutex that is not recursive, so a method must
 * release it before calling another that takes it. Account requests such as registration only
 * encode their arguments and return the service's reply as it came.
 */
#include "cloud/auth_service.h"

#include "cloud/cloud_errors.h"
#include "cloud/cloud_settings.h"
#include "cloud/login_descriptor.h"
#include "cloud/login_service_client.h"
#include "cloud/offline_cache.h"
#include "cloud/reachability.h"
#include "cloud/request_encoding.h"
#include "cloud/rz_mes.h"
#include "cloud/token_claims.h"
#include "platform/crypto/digests.h"
#include "platform/net/json_peek.h"
#include "platform/rtl/strings.h"
#include "platform/base/app_log.h"
#include "platform/base/user_info.h"

#include <QDateTime>

namespace kv {

namespace {

const char16_t kRefusedAddressGroup[] = u"Uygulama Izin Verilen IP Grubunda Calismiyor!";

} // namespace

QString NotSignedInText() {
    return QStringLiteral("Login olmanız gerekir");
}

TAuthService& AuthService() {
    static TAuthService instance; // thread-safe initialisation
    return instance;
}

// ------------------------------------------------------------ logins

bool TAuthService::UserLogin(const QString& userName, const QString& Password, TzbnLoginType loginType,
                             bool passwordIsDigest, bool rememberSession) {
    // Without a connection the login ends here, before any stored state changes.
    if (!IsInternetAvailable()) return false;
    // Addresses are folded as ASCII: a locale's rules must not turn "I" into
    // a dotless i in an e-mail address.
    const bool ok = loginType == kvtNormal ? DoLogin(LowerCase(Trim(userName)), Password, passwordIsDigest)
                                           : DoMobileLogin(Trim(userName), Password);
    if (!ok) return false;
    UserInfo().IsLoggedIn = true;
    if (!rememberSession) {
        // Nothing that could sign in is kept, neither this session nor an
        // older one: the next start asks for the password. The token still
        // has to read as the cache reads it.
        TCacheLib::JwtExpiry(GetToken());
        TCacheLib::ClearSession();
        return true;
    }
    // The session goes through the offline cache and is read back from it, so
    // the token in use is the one a later start will find there. Without a
    // usable cache the token of the login stays.
    TCacheLib::SaveSession(userName, GetToken());
    TSessionInfo session;
    if (TCacheLib::LoadSession(session)) SetToken(session.Jwt);
    SetSecretKey();
    return true;
}

// All or nothing: without a token, or with one whose expiry cannot be read, the session comes back
// as constructed. The user id and token are filled in only after the expiry was read.
TSessionInfo TAuthService::SignedInSession(const QString& userId) const {
    TSessionInfo session;
    const QString token = GetToken();
    if (token.isEmpty()) return session;
    try {
        session.ExpUtc = TCacheLib::JwtExpiry(token);
    } catch (const Exception&) {
        return session;
    }
    session.UserId = userId;
    session.Jwt = token;
    return session;
}

bool TAuthService::DoLogin(const QString& userName, const QString& password, bool passwordIsDigest) {
    const QString digest = passwordIsDigest ? password : HashWithSHA256(password);
    {
        // The digest is stored before the service has answered; GetHashedPassword gives it out
        // only while isLoginSuccess is true.
        std::lock_guard<std::mutex> hold(FLock);
        myHashedPassword = digest;
    }
    const QString reply = TLoginServiceClient().cLogin(ScrambleText(userName), ScrambleText(digest),
                                                       ScrambleText(LoginDescriptor()), QString(), QString());
    // Six characters or more is the service's token; taken only in the form
    // the service issues it (anything else would travel in a header).
    const bool token = reply.size() >= 6 && IsTokenShaped(reply, CloudSettings().MaxTokenLength);
    if (reply.size() >= 6 && !token)
        LogError(QStringLiteral("Login"), QStringLiteral("The login reply is not a token; the login is refused"));
    if (token) {
        // Token and key are in place before isLoginSuccess turns true, so a thread that sees the
        // flag set by this login does not find the session still missing.
        SetToken(reply);
        SetSecretKey();
        std::lock_guard<std::mutex> hold(FLock);
        isLoginSuccess = true;
        return true;
    }
    {
        std::lock_guard<std::mutex> hold(FLock);
        // Only the flag drops here; the token and key already held are not cleared.
        isLoginSuccess = false;
    }
    // The code "-22" is shorter than six characters, so it is never taken for a token. It is the
    // one refusal explained to the user here; for other replies the caller only gets false.
    if (reply == u"-22") RzMes(QString::fromUtf16(kRefusedAddressGroup));
    return false;
}

bool TAuthService::DoMobileLogin(const QString& userGUID, const QString& password) {
    const QString reply = TLoginServiceClient().cLoginMobile(userGUID, password);
    // A reply must pass both tests: more than three characters once trimmed, and the form of a
    // token. Otherwise the token already held stays in use.
    if (Trim(reply).size() <= 3 || !IsTokenShaped(reply, CloudSettings().MaxTokenLength)) return false;
    SetToken(reply);
    SetSecretKey();
    return true;
}

QString TAuthService::DoRegister(const QString& Username, const QString& Mail, const QString& Password,
                                 const QString& BirthDate, const QString& Gender,
                                 const QString& Inviter_GUID) {
    // The password is hashed before it is encoded, as in DoLogin, so the digest registered is the
    // one a later login sends.
    return TLoginServiceClient().cDoRegister(ScrambleText(Username), ScrambleText(Mail),
                                             ScrambleText(HashWithSHA256(Password)), ScrambleText(BirthDate),
                                             ScrambleText(Gender), ScrambleText(Inviter_GUID));
}

QString TAuthService::ValMemActCode(const QString& Mail, const QString& ActivationCode) {
    return TLoginServiceClient().cValMemActCode(ScrambleText(Mail), ScrambleText(ActivationCode));
}

QString TAuthService::ValMemResendActCode(const QString& Mail) {
    return TLoginServiceClient().cValMemResendActCode(ScrambleText(Mail));
}

QString TAuthService::DoRecoverPassword(const QString& Mail) {
    return TLoginServiceClient().cRecoverPassword(ScrambleText(Mail));
}

QString TAuthService::DoChangePassword(const QString& Mail, const QString& ConfirmCode,
                                       const QString& NewPassword, const QString& ReNewPassword) {
    // Both entries are hashed in the same way, so equal passwords still give equal digests.
    return TLoginServiceClient().cChangePassword(ScrambleText(Mail), ScrambleText(ConfirmCode),
                                                 ScrambleText(HashWithSHA256(NewPassword)),
                                                 ScrambleText(HashWithSHA256(ReNewPassword)));
}

QString TAuthService::HashWithSHA256(const QString& textValue) {
    return Sha256Hex(textValue);
}

// Answers the word "none", not an empty text, when the last password login did not succeed.
QString TAuthService::GetHashedPassword() const {
    std::lock_guard<std::mutex> hold(FLock);
    return isLoginSuccess ? myHashedPassword : QStringLiteral("none");
}

// ------------------------------------------------------------ token and key

QString TAuthService::KeyOf(const QString& token) {
    // The key depends on two claims: the first ten characters of User without dashes and the last
    // five of exp. User "ab12-cd34-ef56" and exp "1700000123" give "ab12cd34ef;00123" as the text
    // to derive from. A token that cannot be decoded gives an empty key. This runs without taking
    // FLock, which SetSecretKey depends on.
    TTokenParts parts;
    if (!DecodeToken(token, parts)) return QString();
    const QString user =
        ReplaceAllTextW(ClaimOf(parts.Payload, QStringLiteral("User")), QStringLiteral("-"), QString());
    const QString exp = ClaimOf(parts.Payload, QStringLiteral("exp"));
    return DeriveSessionKey(user.left(10) + QLatin1Char(';') + exp.right(5));
}

void TAuthService::SetToken(const QString& token) {
    // Derived before the lock is taken, which keeps the decoding out of the locked part; token and
    // key are then replaced together.
    const QString key = KeyOf(token);
    std::lock_guard<std::mutex> hold(FLock);
    myToken = token;
    mySecretKey = key;
}

QString TAuthService::GetToken() const {
    std::lock_guard<std::mutex> hold(FLock);
    return myToken;
}

void TAuthService::SetSecretKey() {
    std::lock_guard<std::mutex> hold(FLock);
    mySecretKey = KeyOf(myToken);
}

QString TAuthService::GetSecretKey() const {
    std::lock_guard<std::mutex> hold(FLock);
    return mySecretKey;
}

// Copies both values under one lock. Calling GetToken and then GetSecretKey could pair an old
// token with a new key if a login came in between.
TAuthService::TSessionPair TAuthService::Snapshot() const {
    std::lock_guard<std::mutex> hold(FLock);
    return {myToken, mySecretKey};
}

bool TAuthService::IsLoginSuccess() const {
    std::lock_guard<std::mutex> hold(FLock);
    return isLoginSuccess;
}

// A token that cannot be decoded leaves the parts of the previous one in place, so the result has
// to be checked before Header, Payload or Signature is read.
bool TAuthService::Decode(const QString& AJsonWebToken) {
    TTokenParts parts;
    if (!DecodeToken(AJsonWebToken, parts)) return false;
    std::lock_guard<std::mutex> hold(FLock);
    FHeader = parts.Header;
    FPayload = parts.Payload;
    FSignature = parts.Signature;
    return true;
}

QByteArray TAuthService::Base64UrlDecode(const QString& AEncodedString) {
    // The namespace is needed: the bare name would find this method and call itself without end.
    return kv::Base64UrlDecode(AEncodedString);
}

QByteArray TAuthService::Header() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FHeader;
}

QByteArray TAuthService::Payload() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FPayload;
}

QByteArray TAuthService::Signature() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FSignature;
}

QString TAuthService::TokenPayload() {
    return Decode(GetToken()) ? QString::fromUtf8(Payload()) : QString();
}

// Decodes the current token on every call, so a claim follows a token change at once; the stored
// header, payload and signature are replaced along the way.
QString TAuthService::TokenValue(const QString& Value) {
    if (!Decode(GetToken())) return QString();
    return ClaimOf(Payload(), Value);
}

QString TAuthService::TokenExpirationDateToString() {
    return TokenValue(QStringLiteral("exp"));
}

TDateTime TAuthService::TokenExpirationDate() {
    // A missing or non-numeric claim counts as 0, the start of 1970. The offset is the one valid
    // at the expiry itself, so daylight saving is that of that day. With exp 86400 and an offset
    // of three hours (10800 s) the result is 25569 + 97200 / 86400 = 25570.125.
    const qint64 exp = TokenExpirationDateToString().toLongLong();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(exp).toLocalTime();
    // Days since 30 December 1899 in local time; 25569 is 1 January 1970.
    return 25569.0 + static_cast<double>(exp + local.offsetFromUtc()) / 86400.0;
}

QString TAuthService::GetSessionGUIDWithoutTrnk() {
    return TokenValue(QStringLiteral("User"));
}

QString TAuthService::GetSessionGUID() {
    // Quoted because GetUserGUID puts it straight into the text of a query.
    return QuotedStrW(GetSessionGUIDWithoutTrnk());
}

QString TAuthService::GetUserGUID() {
    // Being signed out is answered with a message in place of the GUID, not with an exception, so
    // callers have to tell the two apart.
    if (!IsLoginSuccess()) return NotSignedInText();
    const QString reply = SendQuery2Server(QStringLiteral("EXEC PrgProc_SG_GetMemberProfile ") +
                                           GetSessionGUID() + QStringLiteral(",''"));
    // Both values are read before the lock is taken: a reply lacking either one raises and leaves
    // the stored GUID and name as they were, and no thread waits on FLock during the query.
    const QString guid = GetValueFromJSON(reply, QStringLiteral("Member_GUID"));
    const QString name = GetValueFromJSON(reply, QStringLiteral("UserName"));
    std::lock_guard<std::mutex> hold(FLock);
    myUserGUID = guid;
    UserName = name;
    return guid;
}

QString TAuthService::GetUserName() const {
    std::lock_guard<std::mutex> hold(FLock);
    return UserName;
}

// For the reply [{"UserName":"x"}] the key UserName is looked up as "[0].UserName"; a key that
// starts with a bracket, such as "[1].UserName", is used as given and can reach another record.
// Invalid JSON and a missing value both raise ECloudReplyError, so a missing value is never passed
// off as an empty one.
QString TAuthService::GetValueFromJSON(const QString& payload, const QString& _key) {
    const QByteArray json = payload.toUtf8();
    QString error;
    const TJsonShape shape = JsonShapeOf(json, &error);
    if (shape == TJsonShape::Invalid)
        throw ECloudReplyError(QStringLiteral("The reply is not JSON (%1)").arg(error));
    // A list reply keeps its brackets: its first record is the one meant.
    const bool list = shape == TJsonShape::ArrayOfObjects && !_key.startsWith(QLatin1Char('['));
    QString text;
    if (JsonTextAt(json, list ? QStringLiteral("[0].") + _key : _key, text) != TJsonLookup::Found)
        throw ECloudReplyError(QStringLiteral("The reply has no value %1").arg(_key));
    return text;
}

} // namespace kv
