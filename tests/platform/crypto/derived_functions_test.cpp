// NIST SP 800-185 sample values for cSHAKE, KMAC and TupleHash.

#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/derived_functions.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Builds the run of rising byte values used by the samples: Counting(0x10, 6) is 10 to 15 in
// hexadecimal. The cast keeps values above 127, which the run of 200 reaches, as single bytes.
QByteArray Counting(int from, int count) {
    QByteArray b;
    for (int i = 0; i < count; ++i) b.append(static_cast<char>(from + i));
    return b;
}

TEST(DerivedFunctions, CShakeSamples) {
    EXPECT_EQ(CShake(128, Counting(0, 4), 256, "", "Email Signature").toHex(),
              QByteArray("c1c36925b6409a04f1b504fcbca9d82b4017277cb5ed2b2065fc1d3814d5aaf5"));
    // 200 bytes are more than the 168 that this strength takes in per block, so the input spans
    // several blocks.
    EXPECT_EQ(CShake(128, Counting(0, 200), 256, "", "Email Signature").toHex(),
              QByteArray("c5221d50e4f822d96a2e8881a961420f294b7b24fe3d2094baed2c6524cc166b"));
    // Without a name or customisation cSHAKE is SHAKE.
    EXPECT_EQ(CShake(128, "", 256, "", "").toHex(),
              QByteArray("7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"));
}

TEST(DerivedFunctions, KmacSamples) {
    const QByteArray key = Counting(0x40, 32);
    EXPECT_EQ(Kmac(128, key, Counting(0, 4), 256, "").toHex(),
              QByteArray("e5780b0d3ea6f7d3a429c5706aa43a00fadbd7d49628839e3187243f456ee14e"));
    // Only the customisation text differs from the call above, and it has to change the whole
    // result.
    EXPECT_EQ(Kmac(128, key, Counting(0, 4), 256, "My Tagged Application").toHex(),
              QByteArray("3b1fba963cd8b0b59e8c1a6d71888b7143651af8ba0a7070c0979e2811324aa5"));
    // The output length is given in bits, so 256 yields 32 bytes.
    EXPECT_EQ(Kmac(128, "k", "data", 256, "").size(), 32) << "keys shorter than 4 bytes are allowed";
}

// The length of each element goes into the hash, so tuples that join to the same bytes still give
// different results.
TEST(DerivedFunctions, TupleHashSamples) {
    const QList<QByteArray> tuple{Counting(0, 3), Counting(0x10, 6)};
    EXPECT_EQ(TupleHash(128, tuple, 256, "").toHex(),
              QByteArray("c5d8786c1afb9b82111ab34b65b2c0048fa64e6d48e263264ce1707d3ffc8ed1"));
    EXPECT_EQ(TupleHash(128, tuple, 256, "My Tuple App").toHex(),
              QByteArray("75cdb20ff4db1154e841d758e24160c54bae86eb8c13e7f5f40eb35588e96dfb"));
    // The tuple's split counts: ("ab","c") and ("a","bc") differ.
    EXPECT_NE(TupleHash(256, {"ab", "c"}, 256, ""), TupleHash(256, {"a", "bc"}, 256, ""));
}

TEST(DerivedFunctions, BadSettingsRaise) {
    // The strength must be 128 or 256.
    EXPECT_THROW(CShake(192, "x", 256, "", "S"), ECryptoError);
    // An output of 12 bits is not a whole number of bytes and is refused, not rounded.
    EXPECT_THROW(Kmac(128, "k", "x", 12, ""), ECryptoError);
}

} // namespace
