/*
 * Computes digests and HMACs by mapping TDigestKind to OpenSSL's algorithms. A TDigester owns one
 * EVP context: the constructor starts it, Update may run many times, and Final ends it, after
 * which the object is spent. Digest runs that sequence for data already in memory, and the hex
 * helpers build on Digest. Hmac uses OpenSSL's one-shot call instead.
 */
#include "platform/crypto/digests.h"

#include "platform/crypto/crypto_errors.h"

#include <QString>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace kv {

namespace {

const EVP_MD* MdOf(TDigestKind kind) {
    switch (kind) {
    case TDigestKind::MD5: return EVP_md5();
    case TDigestKind::SHA224: return EVP_sha224();
    case TDigestKind::SHA256: return EVP_sha256();
    case TDigestKind::SHA384: return EVP_sha384();
    case TDigestKind::SHA512: return EVP_sha512();
    case TDigestKind::SHA3_224: return EVP_sha3_224();
    case TDigestKind::SHA3_256: return EVP_sha3_256();
    case TDigestKind::SHA3_384: return EVP_sha3_384();
    case TDigestKind::SHA3_512: return EVP_sha3_512();
    case TDigestKind::SHAKE128: return EVP_shake128();
    case TDigestKind::SHAKE256: return EVP_shake256();
    }
    // No enumerator gets here, since the switch names each of them.
    return nullptr;
}

// These kinds have no fixed size, so Final needs a length for them and Hmac refuses them.
bool IsXof(TDigestKind kind) {
    return kind == TDigestKind::SHAKE128 || kind == TDigestKind::SHAKE256;
}

} // namespace

TDigester::TDigester(TDigestKind kind) : FKind(kind), FContext(EVP_MD_CTX_new()) {
    auto* ctx = static_cast<EVP_MD_CTX*>(FContext);
    if (!ctx || EVP_DigestInit_ex(ctx, MdOf(kind), nullptr) != 1) {
        // The destructor does not run for an object whose constructor throws, so the context must
        // be freed here.
        EVP_MD_CTX_free(ctx);
        RaiseCryptoError(QStringLiteral("Cannot start the digest"));
    }
}

TDigester::~TDigester() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(FContext));
}

void TDigester::Update(const char* data, qsizetype size) {
    // An empty piece does not change the digest; skipping it also keeps a null pointer with size
    // zero away from OpenSSL.
    if (size > 0 &&
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(FContext), data, static_cast<size_t>(size)) != 1)
        RaiseCryptoError(QStringLiteral("Cannot compute the digest"));
}

QByteArray TDigester::Final(int outputBytes) {
    auto* ctx = static_cast<EVP_MD_CTX*>(FContext);
    QByteArray out;
    if (IsXof(FKind)) {
        // The length is checked only here, so a SHAKE digest without one fails after all data has
        // been fed.
        if (outputBytes <= 0)
            throw ECryptoError(QStringLiteral("An extendable-output digest needs a length"));
        out.resize(outputBytes);
        if (EVP_DigestFinalXOF(ctx, reinterpret_cast<unsigned char*>(out.data()),
                               static_cast<size_t>(outputBytes)) != 1)
            RaiseCryptoError(QStringLiteral("Cannot finish the digest"));
        return out;
    }
    unsigned int size = 0;
    // Makes room for the largest digest, then cuts down to the size OpenSSL reports, 32 bytes for
    // SHA-256.
    out.resize(EVP_MAX_MD_SIZE);
    if (EVP_DigestFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()), &size) != 1)
        RaiseCryptoError(QStringLiteral("Cannot finish the digest"));
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray Digest(TDigestKind kind, const QByteArray& data, int outputBytes) {
    TDigester d(kind);
    d.Update(data.constData(), data.size());
    return d.Final(outputBytes);
}

QByteArray Hmac(TDigestKind kind, const QByteArray& key, const QByteArray& data) {
    if (IsXof(kind)) throw ECryptoError(QStringLiteral("HMAC needs a fixed-length digest"));
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    unsigned int size = 0;
    // HMAC() with an empty key needs a non-null pointer.
    static const unsigned char kNoKey = 0;
    const auto* k = key.isEmpty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key.constData());
    if (!HMAC(MdOf(kind), k, static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()),
              reinterpret_cast<unsigned char*>(out.data()), &size))
        RaiseCryptoError(QStringLiteral("Cannot compute the HMAC"));
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray SigningHmac(TDigestKind kind, const QByteArray& key, const QByteArray& data) {
    // Hmac itself accepts an empty key, so code that signs has to come through here to get the
    // refusal.
    if (key.isEmpty()) throw ECryptoError(QStringLiteral("The signing secret is empty"));
    return Hmac(kind, key, data);
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // Sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both arrays. Two
    // empty arrays count as equal.
    return a.size() == b.size() &&
           CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QString Sha256Hex(const QString& text) {
    // Two digits per byte make 64 characters; Md5Hex gives 32.
    return QString::fromLatin1(Digest(TDigestKind::SHA256, text.toUtf8()).toHex());
}

QString Md5Hex(const QString& text) {
    return QString::fromLatin1(Digest(TDigestKind::MD5, text.toUtf8()).toHex());
}

} // namespace kv
