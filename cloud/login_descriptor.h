#pragma once
// The login descriptor the account service receives with every e-mail
// login: the edition's prefix, the device identity ("model|OS version|
// device ID", the shell's AppIdentity) and, after ";", the client
// descriptor. The start-up sets the edition and the client descriptor; until
// then they are edition 1 and the empty text.

#include <QString>

namespace kv {

// "App:KavrenaStudio;" for 1 and the other editions' prefixes; the empty
// text for an edition id outside 0 to 4.
QString EditionPrefix(int editionId);

int LoginEditionId();
void SetLoginEditionId(int editionId);
QString LoginClientDescriptor();
void SetLoginClientDescriptor(const QString& descriptor);

// Prefix of the current edition + device identity + ";" + client descriptor.
QString LoginDescriptor();

} // namespace kv
