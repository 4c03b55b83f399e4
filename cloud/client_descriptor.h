#pragma once
// The client descriptor that every e-mail login sends inside its login
// descriptor (login_descriptor.h):
//
//   WNRE:[203.0.113.7] XX1843200 SS
//
// the client's public address between the brackets (nothing when the lookup
// fails) and the size of the program's own file in bytes; when that size
// cannot be read the text ends after "] XX". Built once at start-up.

#include "cloud/cloud_context.h"

#include <QString>

namespace kv {

// The public-address lookup the descriptor asks (the start-up installs
// LookUpPublicAddress, public_address.h); until one is installed the
// address is empty, as after a failed lookup. Returns the previous lookup.
TPublicAddressLookup SetPublicAddressLookup(TPublicAddressLookup ALookup);

// Empties the descriptor, looks the public address up, keeps it, and
// builds the descriptor into the login's.
void BuildClientDescriptor();
// The address the last BuildClientDescriptor found.
QString ClientPublicAddress();
// The descriptor of an address and a program size (0 or less: unknown).
QString ClientDescriptorText(const QString& AAddress, qint64 AProgramSize);

} // namespace kv
