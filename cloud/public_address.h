#pragma once
// The client's public address for the login descriptor: GetPublicIpInfo
// ("I") of the address-info service at the PublicAddressUrl setting, fetched once at
// start-up within PublicAddressTimeout (the whole request). With the
// setting empty (the default: no address service is configured) or any
// failure the address is empty, as the descriptor has it after a failed
// lookup. Only an address's characters are taken (digits, hexadecimal
// letters, "." and ":"), so the service cannot write into the descriptor.

#include <QString>

namespace kv {

QString LookUpPublicAddress();

} // namespace kv
