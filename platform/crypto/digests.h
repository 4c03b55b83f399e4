#pragma once
// Message digests and HMAC on OpenSSL: SHA-2, SHA-3, SHAKE and MD5 over
// bytes. Texts are the caller's business: hash their UTF-8 (or whatever
// the caller's rule is) bytes.

#include <QByteArray>

namespace kv {

enum class TDigestKind {
    MD5,
    SHA224,
    SHA256,
    SHA384,
    SHA512,
    SHA3_224,
    SHA3_256,
    SHA3_384,
    SHA3_512,
    SHAKE128,
    SHAKE256,
};

// The digest of data. SHAKE kinds need outputBytes (any length); the other
// kinds ignore it and give their fixed length.
QByteArray Digest(TDigestKind kind, const QByteArray& data, int outputBytes = 0);
// A digest over data fed in pieces, for streams and files.
class TDigester {
public:
    explicit TDigester(TDigestKind kind);
    TDigester(const TDigester&) = delete;
    TDigester& operator=(const TDigester&) = delete;
    ~TDigester();
    void Update(const char* data, qsizetype size);
    QByteArray Final(int outputBytes = 0);

private:
    TDigestKind FKind;
    void* FContext; // EVP_MD_CTX
};

// HMAC of data under key with a fixed-length digest kind (not SHAKE).
QByteArray Hmac(TDigestKind kind, const QByteArray& key, const QByteArray& data);
// Hmac for what signs or verifies (tokens, the hash components' HMAC): an
// empty key, under which anyone can sign, raises ECryptoError "The signing
// secret is empty".
QByteArray SigningHmac(TDigestKind kind, const QByteArray& key, const QByteArray& data);
// Compares in constant time, so a forged MAC learns nothing from the time.
bool SameBytes(const QByteArray& a, const QByteArray& b);

// Lower-case hexadecimal digests of the UTF-8 bytes of a text.
QString Sha256Hex(const QString& text);
QString Md5Hex(const QString& text);

} // namespace kv
