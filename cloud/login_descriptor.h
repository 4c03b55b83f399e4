#pragma once
// The login descriptor the account service receives with every e-mail
// login: the edition's prefix, the device identity ("model|OS version|
// device ID") and, after ";", the client descriptor. The shell fills the
// edition, the identity and the client descriptor at start; until then the
// identity is the Linux one and the client descriptor is empty.

#include <QString>

namespace kv {

// "App:KavrenaStudio;" for 1 and the other editions' prefixes; the empty
// text for an edition id outside 0 to 4.
QString EditionPrefix(int editionId);

int LoginEditionId();
void SetLoginEditionId(int editionId);
// "Linux PC|<OS name and version>|<host name>" unless set.
QString LoginDeviceIdentity();
void SetLoginDeviceIdentity(const QString& identity);
QString LoginClientDescriptor();
void SetLoginClientDescriptor(const QString& descriptor);

// Prefix of the current edition + device identity + ";" + client descriptor.
QString LoginDescriptor();

} // namespace kv
