/*
 * Raises ECryptoError with the oldest error in OpenSSL's queue as the reason, then empties the
 * queue so that a later failure does not report a stale one.
 */
#include "platform/crypto/crypto_errors.h"

#include <openssl/err.h>

namespace kv {

void RaiseCryptoError(const QString& message) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) throw ECryptoError(message);
    char reason[256];
    ERR_error_string_n(code, reason, sizeof reason);
    throw ECryptoError(message + QStringLiteral(" (") + QString::fromLatin1(reason) + QStringLiteral(")"));
}

} // namespace kv
