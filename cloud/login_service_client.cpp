/*
 * Turns each account operation into one text call of the contract ILoginService. A method pairs
 * its arguments with the contract's parameter names and passes them to Call, which takes the
 * current settings, makes a client and returns the reply text as it came. The class has no fields,
 * so nothing carries over from one operation to the next, and reading the reply is the caller's
 * part.
 */
#include "cloud/login_service_client.h"

#include "cloud/cloud_settings.h"
#include "platform/net/service_contract_client.h"

namespace kv {

namespace {

// The settings are fetched for every call, so a changed address or deadline applies from the next
// operation on. The deadline given is AccountCallDeadline, shared by all account operations.
QString Call(const QString& operation, const TContractParams& params) {
    const TCloudSettings s = CloudSettings();
    return CloudContractClient(s.AuthBaseUrl, QStringLiteral("ILoginService"), s.AccountCallDeadline)
        .CallText(operation, params);
}

} // namespace

// The quoted names belong to the request: a C++ argument may be renamed freely, its quoted name
// may not. The position comes as two texts, so the caller decides how the numbers are written.
QString TLoginServiceClient::cLogin(const QString& User, const QString& Password, const QString& ABrowser,
                                    const QString& ALong, const QString& ALat) {
    return Call(QStringLiteral("cLogin"), {{QStringLiteral("User"), User},
                                           {QStringLiteral("Password"), Password},
                                           {QStringLiteral("ABrowser"), ABrowser},
                                           {QStringLiteral("ALong"), ALong},
                                           {QStringLiteral("ALat"), ALat}});
}

QString TLoginServiceClient::cLoginMobile(const QString& User, const QString& Password) {
    return Call(QStringLiteral("cLoginMobile"),
                {{QStringLiteral("User"), User}, {QStringLiteral("Password"), Password}});
}

// All six pairs are passed on even when a text is empty; nothing is checked or left out here.
QString TLoginServiceClient::cDoRegister(const QString& DisplayName, const QString& Email,
                                         const QString& Password, const QString& ABirthDate,
                                         const QString& AGender, const QString& AInviter_GUID) {
    return Call(QStringLiteral("cDoRegister"), {{QStringLiteral("DisplayName"), DisplayName},
                                                {QStringLiteral("Email"), Email},
                                                {QStringLiteral("Password"), Password},
                                                {QStringLiteral("ABirthDate"), ABirthDate},
                                                {QStringLiteral("AGender"), AGender},
                                                {QStringLiteral("AInviter_GUID"), AInviter_GUID}});
}

// No account is remembered between calls, so the e-mail has to accompany the code, as it does in
// cChangePassword.
QString TLoginServiceClient::cValMemActCode(const QString& AEmail, const QString& AActivationCode) {
    return Call(QStringLiteral("cValMemActCode"),
                {{QStringLiteral("AEmail"), AEmail}, {QStringLiteral("AActivationCode"), AActivationCode}});
}

QString TLoginServiceClient::cValMemResendActCode(const QString& AEmail) {
    return Call(QStringLiteral("cValMemResendActCode"), {{QStringLiteral("AEmail"), AEmail}});
}

QString TLoginServiceClient::cKontrol(const QString& TK) {
    return Call(QStringLiteral("cKontrol"), {{QStringLiteral("TK"), TK}});
}

QString TLoginServiceClient::cRecoverPassword(const QString& AEmail) {
    return Call(QStringLiteral("cRecoverPassword"), {{QStringLiteral("AEmail"), AEmail}});
}

// Both entries of the new password go out as separate parameters, without being compared here.
QString TLoginServiceClient::cChangePassword(const QString& AEmail, const QString& AConfirmCode,
                                             const QString& ANewPassword, const QString& AReNewPassword) {
    return Call(QStringLiteral("cChangePassword"), {{QStringLiteral("AEmail"), AEmail},
                                                    {QStringLiteral("AConfirmCode"), AConfirmCode},
                                                    {QStringLiteral("ANewPassword"), ANewPassword},
                                                    {QStringLiteral("AReNewPassword"), AReNewPassword}});
}

} // namespace kv
