#pragma once
// TKavrenaOS: what scripts hand to the operating system: web addresses,
// phone calls, text messages, e-mails. Without state; every method makes
// one launcher call and does not look at its result.
//
// The number and the recipient are percent-encoded too (keeping "@" and
// "+"), so a record's text cannot add "?cc=" or other parts of its own;
// a text message's body follows "?body=", which the desktop's handlers read.

#include "platform/rtl/component.h"

namespace kv {

class TKavrenaOS : public TComponent {
    KV_OBJECT(TKavrenaOS, TComponent)
public:
    explicit TKavrenaOS(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    void OpenURL(const QString& AUrl);
    void OpenSMS(const QString& PhoneNumber, const QString& Body);
    void Dial(const QString& PhoneNumber);
    void OpenEmail(const QString& Recipient, const QString& Subject, const QString& Body);

    static QString SmsAddress(const QString& PhoneNumber, const QString& Body);
    static QString DialAddress(const QString& PhoneNumber);
    static QString EmailAddress(const QString& Recipient, const QString& Subject, const QString& Body);
};

} // namespace kv
