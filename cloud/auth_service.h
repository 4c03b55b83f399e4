#pragma once
// TAuthService: the client of the account service and the holder of the
// signed-in session (token, session key, last password digest), and the
// only sender of cloud statements (SendQuery2Server, query_transport.cpp).
//
// The token and the session key are written on the user-interface thread
// and read from any thread: they are replaced together under one lock, and
// readers take both under it, so a reader sees the old pair or the new one.

#include "cloud/offline_cache.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/object.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>

namespace kv {

enum TzbnLoginType { kvtNormal, kvtMobile };

class TAuthService : public TObject {
    KV_OBJECT(TAuthService, TObject)
public:
    TAuthService() = default;
    TAuthService(const TAuthService&) = delete;
    TAuthService& operator=(const TAuthService&) = delete;

    struct TSessionPair {
        QString Token;
        QString SecretKey;
    };

    // rememberSession: the user asked to be remembered. Only then is the
    // session kept in the offline cache for the next start; otherwise any
    // cached session is dropped and the token lives in this process only.
    bool UserLogin(const QString& userName, const QString& Password, TzbnLoginType loginType,
                   bool passwordIsDigest = false, bool rememberSession = true);
    bool DoLogin(const QString& userName, const QString& password, bool passwordIsDigest = false);
    bool DoMobileLogin(const QString& userGUID, const QString& password);
    QString DoRegister(const QString& Username, const QString& Mail, const QString& Password,
                       const QString& BirthDate, const QString& Gender, const QString& Inviter_GUID);
    QString ValMemActCode(const QString& Mail, const QString& ActivationCode);
    QString ValMemResendActCode(const QString& Mail);
    QString DoRecoverPassword(const QString& Mail);
    QString DoChangePassword(const QString& Mail, const QString& ConfirmCode, const QString& NewPassword,
                             const QString& ReNewPassword);

    static QString HashWithSHA256(const QString& textValue);
    QString GetHashedPassword() const;

    // Installs the token and the session key derived from it, together.
    void SetToken(const QString& token);
    QString GetToken() const;
    // Derives the session key from the current token again.
    void SetSecretKey();
    QString GetSecretKey() const;
    TSessionPair Snapshot() const;
    // The installed token as a session of userId (empty without a readable
    // token): what a login of this run signed in with, kept or not.
    TSessionInfo SignedInSession(const QString& userId) const;
    bool IsLoginSuccess() const;

    QString TokenPayload();
    QString TokenValue(const QString& Value);
    QString TokenExpirationDateToString();
    TDateTime TokenExpirationDate();
    bool Decode(const QString& AJsonWebToken);
    static QByteArray Base64UrlDecode(const QString& AEncodedString);
    QByteArray Header() const;
    QByteArray Payload() const;
    QByteArray Signature() const;

    QString GetSessionGUIDWithoutTrnk();
    QString GetSessionGUID();
    QString GetUserGUID();
    QString GetUserName() const;
    // The value at _key of the JSON text (of its first element when the text
    // is an array) as text; ECloudReplyError when the text is not JSON or
    // has no such value.
    static QString GetValueFromJSON(const QString& payload, const QString& _key);

    // The statement, encrypted with the session key, to the query service;
    // the reply cut to its JSON list (see query_transport.cpp).
    QString SendQuery2Server(const QString& statement);

private:
    static QString KeyOf(const QString& token);

    mutable std::mutex FLock;
    QByteArray FHeader;
    QByteArray FPayload;
    QByteArray FSignature;
    QString myHashedPassword;
    QString myUserGUID;
    QString UserName;
    QString mySecretKey;
    QString myToken;
    bool isLoginSuccess = false;
};

// The process-wide instance, made on first use (also from two threads at once).
TAuthService& AuthService();

// "Login olmanız gerekir": GetUserGUID before an e-mail login.
QString NotSignedInText();

} // namespace kv
