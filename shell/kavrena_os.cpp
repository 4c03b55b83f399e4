/*
 * Turns phone numbers, recipients and texts into "sms:", "tel:" and "mailto:" addresses and passes
 * them to the system's launcher. The static functions only build the text, so an address can be
 * had without launching anything; the reflection block offers scripts the launching methods alone.
 */
#include "shell/kavrena_os.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/os_launcher.h"

namespace kv {

QString TKavrenaOS::SmsAddress(const QString& PhoneNumber, const QString& Body) {
    // The "+" stays readable: "+12 34" gives "sms:+12%2034".
    QString address = QStringLiteral("sms:") + EncodeUriComponent(PhoneNumber, "+");
    // An empty body drops the whole "?body=" part.
    if (!Body.isEmpty()) address += QStringLiteral("?body=") + EncodeUriComponent(Body);
    return address;
}

QString TKavrenaOS::DialAddress(const QString& PhoneNumber) {
    return QStringLiteral("tel:") + EncodeUriComponent(PhoneNumber, "+");
}

QString TKavrenaOS::EmailAddress(const QString& Recipient, const QString& Subject, const QString& Body) {
    // Both fields are written even when empty. A "&" in the subject becomes "%26", so it cannot
    // begin another field.
    return QStringLiteral("mailto:") + EncodeUriComponent(Recipient, "@+") + QStringLiteral("?subject=") +
           EncodeUriComponent(Subject) + QStringLiteral("&body=") + EncodeUriComponent(Body);
}

void TKavrenaOS::OpenURL(const QString& AUrl) {
    // Passed on unencoded, so the caller supplies a complete address.
    OsLauncher().OpenAddress(AUrl);
}

void TKavrenaOS::OpenSMS(const QString& PhoneNumber, const QString& Body) {
    OsLauncher().OpenAddress(SmsAddress(PhoneNumber, Body));
}

void TKavrenaOS::Dial(const QString& PhoneNumber) {
    OsLauncher().OpenAddress(DialAddress(PhoneNumber));
}

void TKavrenaOS::OpenEmail(const QString& Recipient, const QString& Subject, const QString& Body) {
    OsLauncher().OpenAddress(EmailAddress(Recipient, Subject, Body));
}

KV_REFLECT(TKavrenaOS) {
    c.Constructor<TComponent*>("Create", {"AOwner"});
    c.Method("OpenURL", &TKavrenaOS::OpenURL, {"AUrl"});
    c.Method("OpenSMS", &TKavrenaOS::OpenSMS, {"PhoneNumber", "Body"});
    c.Method("Dial", &TKavrenaOS::Dial, {"PhoneNumber"});
    c.Method("OpenEmail", &TKavrenaOS::OpenEmail, {"Recipient", "Subject", "Body"});
}

} // namespace kv
