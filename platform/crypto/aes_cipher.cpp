/*
 * Runs AES through OpenSSL's EVP interface. Encryption and decryption share one function, Run,
 * which checks the lengths, picks the cipher, and drives a context through init, update and final.
 * Whatever OpenSSL refuses is raised by RaiseCryptoError, and no partial output is returned. The
 * random bytes come from OpenSSL's generator as well.
 */
#include "platform/crypto/aes_cipher.h"

#include "platform/crypto/crypto_errors.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace kv {

namespace {

// Each key length other than 16 and 24 bytes selects the 256-bit cipher, so the caller must have
// checked the length first.
const EVP_CIPHER* CipherOf(TAesMode mode, qsizetype keyBytes) {
    const int bits = static_cast<int>(keyBytes * 8);
    switch (mode) {
    case TAesMode::ECB:
        return bits == 128 ? EVP_aes_128_ecb() : bits == 192 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    case TAesMode::CBC:
        return bits == 128 ? EVP_aes_128_cbc() : bits == 192 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
    case TAesMode::OFB:
        return bits == 128 ? EVP_aes_128_ofb() : bits == 192 ? EVP_aes_192_ofb() : EVP_aes_256_ofb();
    case TAesMode::CTR:
        return bits == 128 ? EVP_aes_128_ctr() : bits == 192 ? EVP_aes_192_ctr() : EVP_aes_256_ctr();
    }
    return nullptr;
}

QByteArray Run(bool encrypt, TAesMode mode, const QByteArray& key, const QByteArray& iv,
               const QByteArray& data, bool padding) {
    // OpenSSL gets the key and the IV as bare pointers and reads as many bytes as the cipher
    // needs, so a short array has to be refused here.
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw ECryptoError(QStringLiteral("The AES key must be 16, 24 or 32 bytes, not %1").arg(key.size()));
    if (mode != TAesMode::ECB && iv.size() != 16)
        throw ECryptoError(
            QStringLiteral("The AES initialisation vector must be 16 bytes, not %1").arg(iv.size()));
    // OFB and CTR work as stream ciphers: their output is as long as the input, and the padding
    // argument has no effect on them.
    const bool blockMode = mode == TAesMode::ECB || mode == TAesMode::CBC;
    const bool pad = padding && blockMode;
    // Only padded encryption takes any length: 20 bytes encrypt to 32, but 20 bytes can never be
    // the result of a block mode and are refused on decryption.
    if (blockMode && (!pad || !encrypt) && data.size() % 16)
        throw ECryptoError(QStringLiteral("The data is not a whole number of AES blocks"));

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) RaiseCryptoError(QStringLiteral("Cannot start AES"));
    // Padding adds 1 to 16 bytes, so 32 input bytes become 48; the 32 spare bytes leave room for
    // that.
    QByteArray out(data.size() + 32, '\0');
    int written = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const auto* ivBytes =
        mode == TAesMode::ECB ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData());
    bool ok = EVP_CipherInit_ex(ctx, CipherOf(mode, key.size()), nullptr,
                                reinterpret_cast<const unsigned char*>(key.constData()), ivBytes,
                                encrypt ? 1 : 0) == 1;
    // From here each step runs only if the ones before succeeded, and the code still reaches the
    // single free below.
    ok = ok && EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0) == 1;
    ok = ok && EVP_CipherUpdate(ctx, o, &written, reinterpret_cast<const unsigned char*>(data.constData()),
                                static_cast<int>(data.size())) == 1;
    // Writes the last block behind what the update produced; on padded decryption this is also
    // where the padding is checked.
    ok = ok && EVP_CipherFinal_ex(ctx, o + written, &tail) == 1;
    // Freed before the error is raised, since the exception would otherwise leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        RaiseCryptoError(encrypt ? QStringLiteral("AES encryption failed")
                                 : QStringLiteral("The data does not decrypt with this key"));
    // Cuts the buffer to the bytes really produced; decryption with padding yields fewer than it
    // was given.
    out.resize(written + tail);
    return out;
}

} // namespace

QByteArray AesEncrypt(TAesMode mode, const QByteArray& key, const QByteArray& iv, const QByteArray& data,
                      bool padding) {
    return Run(true, mode, key, iv, data, padding);
}

QByteArray AesDecrypt(TAesMode mode, const QByteArray& key, const QByteArray& iv, const QByteArray& data,
                      bool padding) {
    return Run(false, mode, key, iv, data, padding);
}

QByteArray RandomBytes(int count) {
    QByteArray out(count, '\0');
    // A failure raises, so the zero-filled buffer is never handed out as random. A count of 0
    // gives an empty array without asking OpenSSL.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        RaiseCryptoError(QStringLiteral("No random bytes available"));
    return out;
}

} // namespace kv
