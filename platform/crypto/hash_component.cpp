/*
 * Offers one hashing interface over digests that the subclasses choose. Text passes through
 * TextBytes, the virtual DigestKind and OutputBytes pick algorithm and length, and AsText writes
 * the result in the output format. Settings are read at each call, so a changed property affects
 * the next hash. TSHA2Hash checks its size in the setter, while TSHA3Hash checks on use, where the
 * valid versions depend on AType.
 */
#include "platform/crypto/hash_component.h"

#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/crypto_files.h"
#include "platform/crypto/derived_functions.h"
#include "platform/rtl/streams.h"

#include <QFile>

namespace kv {

QString THashComponent::Hash(const QString& value) {
    return AsText(Digest(DigestKind(), TextBytes(value), OutputBytes()));
}

QString THashComponent::HashFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    TDigester d(DigestKind());
    while (!f.atEnd()) {
        // Blocks of 1 MiB keep memory use flat for large files: 2.5 MiB takes three rounds. The
        // result equals the digest of the whole content at once, and an empty file gives the
        // digest of no bytes.
        const QByteArray block = f.read(1 << 20);
        d.Update(block.constData(), block.size());
    }
    return AsText(d.Final(OutputBytes()));
}

QString THashComponent::HashStream(TStream* stream) {
    // Unlike HashFile, this holds the whole content in memory.
    return AsText(Digest(DigestKind(), ReadWholeStream(stream), OutputBytes()));
}

QString THashComponent::HMAC(const QString& value, const QString& key) {
    // Hmac refuses extendable kinds, so a TSHA3Hash set to txof raises here.
    return AsText(SigningHmac(DigestKind(), TextBytes(key), TextBytes(value)));
}

bool THashComponent::VerifyHMAC(const QString& value, const QString& key, const QString& mac) {
    // Computed outside the try block, so an empty key or a bad setting still raises; only a mac
    // that cannot be decoded turns into false.
    const QByteArray expected = SigningHmac(DigestKind(), TextBytes(key), TextBytes(value));
    QByteArray given;
    try {
        given = TextToBytes(mac, ByteTextFormOf(OutputFormat()));
    } catch (const ECryptoError&) {
        return false;
    }
    return SameBytes(expected, given);
}

void TSHA2Hash::SetHashSizeBits(int value) {
    // A refused value leaves the previous size in place, so DigestKind meets just these four.
    if (value != 224 && value != 256 && value != 384 && value != 512)
        throw ECryptoError(
            QStringLiteral("SHA-2 hash size must be 224, 256, 384 or 512 bits, not %1").arg(value));
    FHashSizeBits = value;
}

TDigestKind TSHA2Hash::DigestKind() const {
    switch (FHashSizeBits) {
    case 224: return TDigestKind::SHA224;
    case 384: return TDigestKind::SHA384;
    case 512: return TDigestKind::SHA512;
    // Stands for 256, the one remaining size the setter lets through.
    default: return TDigestKind::SHA256;
    }
}

TDigestKind TSHA3Hash::DigestKind() const {
    // With txof the version is a strength, 128 or 256; with tsha it is a digest size, so 128 is
    // refused below. Only 256 suits both.
    if (FAType == TSHA3Type::txof) return Strength() == 128 ? TDigestKind::SHAKE128 : TDigestKind::SHAKE256;
    switch (FVersion) {
    case 224: return TDigestKind::SHA3_224;
    case 256: return TDigestKind::SHA3_256;
    case 384: return TDigestKind::SHA3_384;
    case 512: return TDigestKind::SHA3_512;
    }
    throw ECryptoError(QStringLiteral("SHA-3 version must be 224, 256, 384 or 512, not %1").arg(FVersion));
}

int TSHA3Hash::OutputBytes() const {
    // Fixed-length kinds ignore the length, so hashSizeBits has no effect on Hash with tsha.
    if (FAType != TSHA3Type::txof) return 0;
    // 256 bits give 32 bytes; 100 is refused because 100 % 8 leaves 4.
    if (FHashSizeBits <= 0 || FHashSizeBits % 8)
        throw ECryptoError(QStringLiteral("The hash size must be a positive multiple of 8 bits"));
    return FHashSizeBits / 8;
}

int TSHA3Hash::Strength() const {
    // SetVersion takes any number, so a version such as 512, valid for tsha, is caught here.
    if (FVersion != 128 && FVersion != 256)
        throw ECryptoError(
            QStringLiteral("Extendable output needs version 128 or 256, not %1").arg(FVersion));
    return FVersion;
}

QString TSHA3Hash::cSHAKEHash(const QString& value, const QString& functionName,
                              const QString& customization) {
    // AType plays no part here. The length goes in as bits, and CShake checks it.
    return AsText(CShake(Strength(), TextBytes(value), FHashSizeBits, TextBytes(functionName),
                         TextBytes(customization)));
}

QString TSHA3Hash::KMACHash(const QString& value, const QString& key, const QString& customization) {
    return AsText(
        Kmac(Strength(), TextBytes(key), TextBytes(value), FHashSizeBits, TextBytes(customization)));
}

QString TSHA3Hash::TupleHash(const std::vector<QString>& values, const QString& customization) {
    QList<QByteArray> tuple;
    for (const QString& v : values) tuple.append(TextBytes(v));
    // The kv:: prefix is needed, as the plain name would find this member function.
    return AsText(kv::TupleHash(Strength(), tuple, FHashSizeBits, TextBytes(customization)));
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(THashComponent) {
    // The quoted names are separate from the C++ ones, so renaming a C++ method need not change
    // them.
    c.Published("outputFormat", &THashComponent::OutputFormat, &THashComponent::SetOutputFormat);
    c.Published("Unicode", &THashComponent::Unicode, &THashComponent::SetUnicode);
    c.Method("Hash", &THashComponent::Hash, {"AValue"});
    c.Method("HashFile", &THashComponent::HashFile, {"AFileName"});
    c.Method("HashStream", &THashComponent::HashStream, {"AStream"});
    c.Method("HMAC", &THashComponent::HMAC, {"AValue", "AKey"});
    c.Method("VerifyHMAC", &THashComponent::VerifyHMAC, {"AValue", "AKey", "AMac"});
}

KV_REFLECT(TSHA2Hash) {
    c.Published("hashSizeBits", &TSHA2Hash::HashSizeBits, &TSHA2Hash::SetHashSizeBits);
}

KV_REFLECT(TSHA3Hash) {
    // None of these three setters checks its value, so they can be set in any order.
    c.Published("AType", &TSHA3Hash::AType, &TSHA3Hash::SetAType);
    c.Published("hashSizeBits", &TSHA3Hash::HashSizeBits, &TSHA3Hash::SetHashSizeBits);
    c.Published("version", &TSHA3Hash::Version, &TSHA3Hash::SetVersion);
    c.Method("cSHAKEHash", &TSHA3Hash::cSHAKEHash, {"AValue", "AFunctionName", "ACustomization"});
    c.Method("KMACHash", &TSHA3Hash::KMACHash, {"AValue", "AKey", "ACustomization"});
    c.Method("TupleHash", &TSHA3Hash::TupleHash, {"AValues", "ACustomization"});
}

} // namespace kv
