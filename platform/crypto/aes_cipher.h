#pragma once
// AES on OpenSSL in the four modes the platform offers, over bytes.

#include <QByteArray>

namespace kv {

enum class TAesMode { ECB, CBC, OFB, CTR };

// key is 16, 24 or 32 bytes; iv 16 bytes (ignored in ECB). With padding,
// PKCS#7 is added on encryption and checked and removed on decryption;
// without it, ECB and CBC input must be whole blocks. Raises ECryptoError
// for a wrong key or IV length and for input that does not decrypt.
QByteArray AesEncrypt(TAesMode mode, const QByteArray& key, const QByteArray& iv, const QByteArray& data,
                      bool padding = true);
QByteArray AesDecrypt(TAesMode mode, const QByteArray& key, const QByteArray& iv, const QByteArray& data,
                      bool padding = true);

// Cryptographically strong random bytes.
QByteArray RandomBytes(int count);

} // namespace kv
