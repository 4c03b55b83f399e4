#pragma once
// The error every cryptography routine raises: a wrong key or IV length,
// input that does not decrypt, an unknown setting. The message names what
// was wrong and never holds key material.

#include "platform/rtl/exceptions.h"

namespace kv {

KV_EXCEPTION_CLASS(ECryptoError, Exception, "Cryptography error")

// Raises ECryptoError with the message and OpenSSL's first queued reason.
[[noreturn]] void RaiseCryptoError(const QString& message);

} // namespace kv
