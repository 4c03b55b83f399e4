// Published test vectors for the digests (FIPS 180-4 and FIPS 202 examples,
// RFC 1321) and for HMAC (RFC 4231 test case 2).

#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/digests.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks the one-shot digests, the incremental digester, the text helpers and the keyed hash
// against fixed hex strings. A table of cases goes through Digest first; then the same message is
// fed in pieces and must give the one-shot result. The text helpers are compared with a known
// string or with Digest over raw UTF-8 bytes. The tests share no state, so they can run in any
// order.
struct TDigestCase {
    TDigestKind Kind;
    const char* Input;
    // Zero where the kind itself fixes the length. The SHAKE rows give a length in bytes, so 32
    // goes with 64 hex characters and 16 with 32.
    int OutputBytes;
    const char* Hex;
};

TEST(Digests, PublishedVectors) {
    const TDigestCase cases[] = {
        {TDigestKind::MD5, "abc", 0, "900150983cd24fb0d6963f7d28e17f72"},
        {TDigestKind::SHA224, "abc", 0, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {TDigestKind::SHA256, "abc", 0, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {TDigestKind::SHA256, "", 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {TDigestKind::SHA384, "abc", 0,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {TDigestKind::SHA512, "abc", 0,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454"
         "d4423643c"
         "e80e2a9ac94fa54ca49f"},
        {TDigestKind::SHA3_224, "abc", 0, "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
        {TDigestKind::SHA3_256, "abc", 0, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {TDigestKind::SHA3_512, "abc", 0,
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e39340573"
         "40b4cf408"
         "d5a56592f8274eec53f0"},
        // Extendable output: the length is the caller's.
        {TDigestKind::SHAKE128, "", 32, "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"},
        {TDigestKind::SHAKE256, "", 16, "46b9dd2b0ba88d13233b3feb743eeb24"},
    };
    // The comparison is byte for byte and toHex writes lower-case digits, so a new row needs its
    // expected text in lower case.
    for (const auto& c : cases)
        EXPECT_EQ(Digest(c.Kind, QByteArray(c.Input), c.OutputBytes).toHex(), QByteArray(c.Hex)) << c.Input;
}

TEST(Digests, PiecewiseEqualsWhole) {
    TDigester d(TDigestKind::SHA256);
    // Both pieces are far shorter than the 64-byte block of SHA-256, so the digester has to keep a
    // partly filled block from one Update to the next.
    d.Update("a", 1);
    d.Update("bc", 2);
    EXPECT_EQ(d.Final(), Digest(TDigestKind::SHA256, "abc"));
    EXPECT_THROW(Digest(TDigestKind::SHAKE128, "x"), ECryptoError) << "extendable output without a length";
}

TEST(Digests, TextDigestsHashUtf8AsLowerHex) {
    EXPECT_EQ(Sha256Hex(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // "ş" is two UTF-8 bytes, C5 9F.
    EXPECT_EQ(Sha256Hex(QStringLiteral("ş")),
              QString::fromLatin1(Digest(TDigestKind::SHA256, "\xC5\x9F").toHex()));
    EXPECT_EQ(Md5Hex(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(Hmac, Rfc4231TestCaseTwo) {
    // The four-byte key is shorter than the block of each hash used here (64 bytes for SHA-224 and
    // SHA-256, 128 for the other two), so it is padded with zeros and not hashed first.
    const QByteArray key = "Jefe", data = "what do ya want for nothing?";
    EXPECT_EQ(Hmac(TDigestKind::SHA224, key, data).toHex(),
              QByteArray("a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44"));
    EXPECT_EQ(Hmac(TDigestKind::SHA256, key, data).toHex(),
              QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    EXPECT_EQ(Hmac(TDigestKind::SHA384, key, data).toHex(),
              QByteArray("af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3"
                         "239ecfab21649"));
    EXPECT_EQ(
        Hmac(TDigestKind::SHA512, key, data).toHex(),
        QByteArray(
            "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fd"
            "caeab1a34d4a6b4b636e070a38bce737"));
    EXPECT_FALSE(Hmac(TDigestKind::SHA256, QByteArray(), data).isEmpty()) << "an empty key is allowed";
    EXPECT_TRUE(SameBytes("abc", "abc"));
    EXPECT_FALSE(SameBytes("abc", "abd"));
    // A prefix must not count as equal: the lengths are compared as well as the shared bytes.
    EXPECT_FALSE(SameBytes("abc", "ab"));
}

} // namespace
