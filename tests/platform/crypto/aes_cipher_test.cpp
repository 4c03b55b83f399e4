// AES vectors of FIPS 197 (appendix C) and SP 800-38A (F.2.1, F.4.1,
// F.5.1, first block), and the padding and length rules.

#include "platform/crypto/aes_cipher.h"
#include "platform/crypto/crypto_errors.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// fromHex skips characters that are not hexadecimal, so a typing error in a vector shows up as a
// wrong length or result, not as an error here.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// The key's length selects the AES variant: 32, 48 and 64 hexadecimal digits are 16, 24 and 32
// bytes. ECB uses no IV, so its cases pass an empty one.
TEST(AesCipher, PublishedVectors) {
    struct TCase {
        TAesMode Mode;
        const char *Key, *Iv, *Plain, *Cipher;
    } cases[] = {
        {TAesMode::ECB, "000102030405060708090a0b0c0d0e0f", "", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {TAesMode::ECB, "000102030405060708090a0b0c0d0e0f1011121314151617", "",
         "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {TAesMode::ECB, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        {TAesMode::CBC, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172a", "7649abac8119b246cee98e9b12e9197d"},
        {TAesMode::OFB, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172a", "3b3fd92eb72dad20333449f8e83cfb4a"},
        {TAesMode::CTR, "2b7e151628aed2a6abf7158809cf4f3c", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
         "6bc1bee22e409f96e93d7e117393172a", "874d6191b620e3261bef6864990db6ce"},
    };
    for (const auto& c : cases) {
        // Padding is off because the published results cover just the one block; with it, the 16
        // bytes would grow to 32 in ECB and CBC.
        EXPECT_EQ(AesEncrypt(c.Mode, Hex(c.Key), Hex(c.Iv), Hex(c.Plain), false).toHex(),
                  QByteArray(c.Cipher));
        EXPECT_EQ(AesDecrypt(c.Mode, Hex(c.Key), Hex(c.Iv), Hex(c.Cipher), false).toHex(),
                  QByteArray(c.Plain));
    }
}

TEST(AesCipher, PaddingAndLengths) {
    const QByteArray key(32, 'k'), iv(16, 'i');
    // Padding is on by default. The text has 15 bytes, so one padding byte fills the block to 16.
    const QByteArray sealed = AesEncrypt(TAesMode::CBC, key, iv, "fifteen bytes!!");
    EXPECT_EQ(sealed.size(), 16);
    EXPECT_EQ(AesDecrypt(TAesMode::CBC, key, iv, sealed), QByteArray("fifteen bytes!!"));
    EXPECT_EQ(AesEncrypt(TAesMode::CBC, key, iv, QByteArray(16, 'x')).size(), 32)
        << "a whole block gains a block";
    // Stream modes keep the length whatever the padding setting.
    EXPECT_EQ(AesEncrypt(TAesMode::CTR, key, iv, "abc").size(), 3);

    // Key and IV lengths must match exactly; a key of 31 bytes or an IV of 15 is refused, not
    // filled up or cut.
    EXPECT_THROW(AesEncrypt(TAesMode::CBC, QByteArray(31, 'k'), iv, "x"), ECryptoError);
    EXPECT_THROW(AesEncrypt(TAesMode::CBC, key, QByteArray(15, 'i'), "x"), ECryptoError);
    EXPECT_THROW(AesEncrypt(TAesMode::CBC, key, iv, "abc", false), ECryptoError)
        << "no padding needs whole blocks";
    EXPECT_THROW(AesDecrypt(TAesMode::CBC, key, iv, sealed.left(15)), ECryptoError);
    // A wrong key is noticed only because the decrypted end is not valid padding. That is no proof
    // of integrity, as another wrong key could give valid padding by chance; the inputs here are
    // fixed, so the result is repeatable.
    EXPECT_THROW(AesDecrypt(TAesMode::CBC, QByteArray(32, 'K'), iv, sealed), ECryptoError) << "bad padding";
    EXPECT_EQ(RandomBytes(16).size(), 16);
    EXPECT_NE(RandomBytes(16), RandomBytes(16));
}

} // namespace
