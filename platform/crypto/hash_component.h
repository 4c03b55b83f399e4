#pragma once
// The common part of the pack's hash components: the output format, the
// Unicode rule for texts, and Hash, HashFile, HashStream, HMAC and
// VerifyHMAC on top of the digest each component chooses.

#include "platform/crypto/crypto_settings.h"
#include "platform/crypto/digests.h"
#include "platform/rtl/component.h"

namespace kv {

class TStream;

class THashComponent : public TComponent {
    KV_OBJECT(THashComponent, TComponent)
public:
    explicit THashComponent(TComponent* owner = nullptr) : TComponent(owner) {}

    TConvertType OutputFormat() const { return FOutputFormat; }
    void SetOutputFormat(TConvertType value) { FOutputFormat = value; }
    TUnicode Unicode() const { return FUnicode; }
    void SetUnicode(TUnicode value) { FUnicode = value; }

    QString Hash(const QString& value);
    QString HashFile(const QString& fileName);
    QString HashStream(TStream* stream);
    // Both raise ECryptoError "The signing secret is empty" for an empty key.
    QString HMAC(const QString& value, const QString& key);
    // True when mac (in the output format) is the HMAC of value under key.
    bool VerifyHMAC(const QString& value, const QString& key, const QString& mac);

protected:
    // The digest kind and, for extendable output, the number of bytes.
    virtual TDigestKind DigestKind() const { return TDigestKind::SHA256; }
    virtual int OutputBytes() const { return 0; }
    QString AsText(const QByteArray& bytes) const {
        return BytesToText(bytes, ByteTextFormOf(FOutputFormat));
    }
    QByteArray TextBytes(const QString& text) const { return CryptoTextBytes(text, FUnicode); }

private:
    TConvertType FOutputFormat = TConvertType::hexa;
    TUnicode FUnicode = TUnicode::yesUni;
};

// SHA-2 with 224, 256, 384 or 512 bits.
class TSHA2Hash : public THashComponent {
    KV_OBJECT(TSHA2Hash, THashComponent)
public:
    explicit TSHA2Hash(TComponent* owner = nullptr) : THashComponent(owner) {}
    int HashSizeBits() const { return FHashSizeBits; }
    void SetHashSizeBits(int value);

protected:
    TDigestKind DigestKind() const override;

private:
    int FHashSizeBits = 256;
};

// SHA-3: with AType tsha the fixed-length SHA3-<version>; with txof the
// extendable SHAKE<version> (version 128 or 256) giving hashSizeBits bits.
// cSHAKE, KMAC and TupleHash use strength version (128 or 256) and give
// hashSizeBits bits.
class TSHA3Hash : public THashComponent {
    KV_OBJECT(TSHA3Hash, THashComponent)
public:
    explicit TSHA3Hash(TComponent* owner = nullptr) : THashComponent(owner) {}
    TSHA3Type AType() const { return FAType; }
    void SetAType(TSHA3Type value) { FAType = value; }
    int HashSizeBits() const { return FHashSizeBits; }
    void SetHashSizeBits(int value) { FHashSizeBits = value; }
    int Version() const { return FVersion; }
    void SetVersion(int value) { FVersion = value; }

    QString cSHAKEHash(const QString& value, const QString& functionName, const QString& customization);
    QString KMACHash(const QString& value, const QString& key, const QString& customization);
    QString TupleHash(const std::vector<QString>& values, const QString& customization);

protected:
    TDigestKind DigestKind() const override;
    int OutputBytes() const override;

private:
    int Strength() const;

    TSHA3Type FAType = TSHA3Type::tsha;
    int FHashSizeBits = 256;
    int FVersion = 256;
};

} // namespace kv
