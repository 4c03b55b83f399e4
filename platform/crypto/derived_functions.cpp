/*
 * Builds cSHAKE, KMAC and TupleHash by framing their inputs with encoded lengths and running one
 * Keccak pass over the result. Kmac and TupleHash assemble an input and hand it to CShake under
 * their own function name, which keeps the two apart. CShake adds the padded prefix and picks the
 * digest. Bad strengths and lengths raise ECryptoError before any hashing.
 */
#include "platform/crypto/derived_functions.h"

#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/digests.h"

#include <openssl/evp.h>

namespace kv {

namespace {

// The encodings of SP 800-185 section 2.3.
QByteArray LeftEncode(quint64 x) {
    QByteArray digits;
    // Big-endian digits, with their count put in front: 168 gives 01 A8, 256 gives 02 01 00. The
    // do loop still runs once for zero, which gives 01 00.
    do {
        digits.prepend(static_cast<char>(x & 0xFF));
        x >>= 8;
    } while (x);
    digits.prepend(static_cast<char>(digits.size()));
    return digits;
}

// Same digits as LeftEncode with the count last, so 256 gives 01 00 02.
QByteArray RightEncode(quint64 x) {
    QByteArray digits;
    do {
        digits.prepend(static_cast<char>(x & 0xFF));
        x >>= 8;
    } while (x);
    digits.append(static_cast<char>(digits.size()));
    return digits;
}

// The length counts bits, not bytes: "KMAC" has 4 bytes, so 01 20 goes before it.
QByteArray EncodeString(const QByteArray& s) {
    return LeftEncode(static_cast<quint64>(s.size()) * 8) + s;
}

// Fills up to whole blocks. At rate 168, the prefix 01 A8 and 10 bytes of x get 156 zeros.
QByteArray BytePad(const QByteArray& x, int rate) {
    QByteArray out = LeftEncode(static_cast<quint64>(rate)) + x;
    while (out.size() % rate) out.append('\0');
    return out;
}

// The rate in bytes is the 200-byte Keccak state less twice the strength: 200 - 2 * 16 = 168 and
// 200 - 2 * 32 = 136.
int RateOf(int strength) {
    if (strength == 128) return 168;
    if (strength == 256) return 136;
    throw ECryptoError(QStringLiteral("The security strength must be 128 or 256"));
}

void CheckBits(int outputBits) {
    if (outputBits <= 0 || outputBits % 8)
        throw ECryptoError(QStringLiteral("The output length must be a positive multiple of 8 bits"));
}

// Keccak with the cSHAKE padding over the whole input; OpenSSL offers it as
// the digest behind its KMAC.
QByteArray KeccakCShake(int strength, const QByteArray& input, int outputBytes) {
    EVP_MD* md = EVP_MD_fetch(nullptr, strength == 128 ? "KECCAK-KMAC-128" : "KECCAK-KMAC-256", nullptr);
    if (!md) RaiseCryptoError(QStringLiteral("cSHAKE is not available"));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray out(outputBytes, '\0');
    const bool ok = ctx && EVP_DigestInit_ex(ctx, md, nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, input.constData(), static_cast<size_t>(input.size())) == 1 &&
                    EVP_DigestFinalXOF(ctx, reinterpret_cast<unsigned char*>(out.data()),
                                       static_cast<size_t>(outputBytes)) == 1;
    // Both are freed before ok is tested, because RaiseCryptoError does not return. Freeing a null
    // context does nothing.
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    if (!ok) RaiseCryptoError(QStringLiteral("Cannot compute cSHAKE"));
    return out;
}

} // namespace

QByteArray CShake(int strength, const QByteArray& data, int outputBits, const QByteArray& functionName,
                  const QByteArray& customization) {
    const int rate = RateOf(strength);
    CheckBits(outputBits);
    // With both strings empty cSHAKE is defined as plain SHAKE, whose padding differs from that of
    // KeccakCShake.
    if (functionName.isEmpty() && customization.isEmpty())
        return Digest(strength == 128 ? TDigestKind::SHAKE128 : TDigestKind::SHAKE256, data, outputBits / 8);
    return KeccakCShake(strength,
                        BytePad(EncodeString(functionName) + EncodeString(customization), rate) + data,
                        outputBits / 8);
}

QByteArray Kmac(int strength, const QByteArray& key, const QByteArray& data, int outputBits,
                const QByteArray& customization) {
    const int rate = RateOf(strength);
    CheckBits(outputBits);
    // The output length is part of the input, so a 256-bit MAC is not the start of the 512-bit
    // one.
    const QByteArray input =
        BytePad(EncodeString(key), rate) + data + RightEncode(static_cast<quint64>(outputBits));
    return CShake(strength, input, outputBits, QByteArrayLiteral("KMAC"), customization);
}

QByteArray TupleHash(int strength, const QList<QByteArray>& tuple, int outputBits,
                     const QByteArray& customization) {
    CheckBits(outputBits);
    QByteArray input;
    // Each item carries its own length, so ("ab", "c") and ("a", "bc") feed different bytes.
    for (const QByteArray& item : tuple) input += EncodeString(item);
    input += RightEncode(static_cast<quint64>(outputBits));
    return CShake(strength, input, outputBits, QByteArrayLiteral("TupleHash"), customization);
}

} // namespace kv
