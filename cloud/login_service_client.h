#pragma once
// The account service contract ILoginService: one method per operation,
// parameters in contract order, every one a text. The arguments go out as
// given (the caller scrambles them); no request carries an Authorization
// header. Failures raise the contract client's errors.

#include <QString>

namespace kv {

class TLoginServiceClient {
public:
    QString cLogin(const QString& User, const QString& Password, const QString& ABrowser,
                   const QString& ALong, const QString& ALat);
    QString cLoginMobile(const QString& User, const QString& Password);
    QString cDoRegister(const QString& DisplayName, const QString& Email, const QString& Password,
                        const QString& ABirthDate, const QString& AGender, const QString& AInviter_GUID);
    QString cValMemActCode(const QString& AEmail, const QString& AActivationCode);
    QString cValMemResendActCode(const QString& AEmail);
    QString cKontrol(const QString& TK);
    QString cRecoverPassword(const QString& AEmail);
    QString cChangePassword(const QString& AEmail, const QString& AConfirmCode, const QString& ANewPassword,
                            const QString& AReNewPassword);
};

} // namespace kv
