// The pack's AES and hash components: their defaults, the text rules and
// the text forms of their results.

#include "platform/crypto/aes_cipher.h"
#include "platform/crypto/aes_encryption.h"
#include "platform/crypto/byte_text.h"
#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/hash_component.h"
#include "platform/rtl/streams.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Six bytes are 48 bits, which need ten Base32 characters of five bits each, filled up with "=" to
// 16. The bytes fb ff show the two Base64 alphabets: "+/" turns into "-_", and the URL form also
// drops the "=".
TEST(ByteText, Rfc4648Forms) {
    EXPECT_EQ(BytesToText("foobar", TByteTextForm::Base32), QStringLiteral("MZXW6YTBOI======"));
    EXPECT_EQ(TextToBytes(QStringLiteral("MZXW6YTBOI======"), TByteTextForm::Base32), QByteArray("foobar"));
    EXPECT_EQ(BytesToText("f", TByteTextForm::Base32), QStringLiteral("MY======"));
    EXPECT_EQ(BytesToText("\xfb\xff", TByteTextForm::Base64), QStringLiteral("+/8="));
    EXPECT_EQ(BytesToText("\xfb\xff", TByteTextForm::Base64Url), QStringLiteral("-_8"));
    EXPECT_EQ(TextToBytes(QStringLiteral("AbCd"), TByteTextForm::Hex), QByteArray("\xab\xcd"));
    // An odd number of digits, letters beyond f, and a blank with "=" are errors, not characters
    // to skip.
    for (const char* bad : {"abc", "zz", "a b="})
        EXPECT_THROW(TextToBytes(QString::fromLatin1(bad), TByteTextForm::Hex), ECryptoError) << bad;
    EXPECT_THROW(TextToBytes(QStringLiteral("@@@@"), TByteTextForm::Base64), ECryptoError);
}

// The defaults are part of what callers rely on: a changed default would alter the output of code
// that sets nothing but a key.
TEST(AESEncryption, DefaultsAndRandomIvRoundTrip) {
    TAESEncryption aes;
    EXPECT_EQ(aes.KeyLength(), TAESKeyLength::kl128);
    EXPECT_EQ(aes.AType(), TAESType::atCBC);
    EXPECT_EQ(aes.PaddingMode(), TPaddingMode::PKCS7);
    EXPECT_EQ(aes.OutputFormat(), TConvertType::hexa);
    EXPECT_EQ(aes.IVMode(), TIVMode::rand);
    EXPECT_EQ(aes.Unicode(), TUnicode::yesUni);
    EXPECT_THROW(aes.Encrypt(QStringLiteral("x")), ECryptoError) << "the empty default key";

    aes.SetKey(QStringLiteral("0123456789abcdef"));
    const QString a = aes.Encrypt(QStringLiteral("Gizli metin: ğüşiöç"));
    const QString b = aes.Encrypt(QStringLiteral("Gizli metin: ğüşiöç"));
    EXPECT_NE(a, b) << "each encryption draws its own IV";
    // The text has 19 characters but 24 bytes in UTF-8, which padding brings to 32. With the IV of
    // 16 that makes 48 bytes, or 96 hexadecimal digits. Decrypt takes the IV from the front, so it
    // needs nothing besides the key.
    EXPECT_EQ(a.size(), 2 * (16 + 32)) << "IV in front, then two blocks, in hexadecimal";
    EXPECT_EQ(aes.Decrypt(a), QStringLiteral("Gizli metin: ğüşiöç"));
    EXPECT_EQ(aes.Decrypt(b), QStringLiteral("Gizli metin: ğüşiöç"));
}

// With an IV set by the caller, the output is the bare cipher text without the IV in front, as the
// comparison with AesEncrypt shows. Whoever decrypts must therefore know the IV.
TEST(AESEncryption, UserDefinedIvMatchesTheCipherAndIsRequired) {
    TAESEncryption aes;
    aes.SetKeyLength(TAESKeyLength::kl256);
    aes.SetKey(QString(32, QLatin1Char('k')));
    aes.SetIVMode(TIVMode::userdefined);
    EXPECT_THROW(aes.Encrypt(QStringLiteral("x")), ECryptoError) << "an empty IV is not zeros";
    aes.SetIV(QString(16, QLatin1Char('i')));
    aes.SetOutputFormat(TConvertType::base64);
    const QString sealed = aes.Encrypt(QStringLiteral("plain"));
    EXPECT_EQ(sealed,
              QString::fromLatin1(
                  AesEncrypt(TAesMode::CBC, QByteArray(32, 'k'), QByteArray(16, 'i'), "plain").toBase64()));
    EXPECT_EQ(aes.Decrypt(sealed), QStringLiteral("plain"));
    // The setter leaves the key as it is; the mismatch between 32 bytes and the 24 that this
    // length needs comes up at the next encryption.
    aes.SetKeyLength(TAESKeyLength::kl192);
    EXPECT_THROW(aes.Encrypt(QStringLiteral("x")), ECryptoError) << "a 32-byte key for kl192";
}

// One object goes through all 20 combinations, so each setting must take effect on the next call
// and leave nothing behind from the last. The text is 10 bytes long, not a whole block, so ECB and
// CBC depend on the padding.
TEST(AESEncryption, EveryModeAndFormRoundTrips) {
    TAESEncryption aes;
    aes.SetKey(QStringLiteral("0123456789abcdef"));
    for (auto mode : {TAESType::atECB, TAESType::atCBC, TAESType::atOFB, TAESType::atCTR})
        for (auto form : {TConvertType::base64, TConvertType::hexa, TConvertType::base64url,
                          TConvertType::base32, TConvertType::raw}) {
            aes.SetAType(mode);
            aes.SetOutputFormat(form);
            EXPECT_EQ(aes.Decrypt(aes.Encrypt(QStringLiteral("round trip"))), QStringLiteral("round trip"));
        }
}

TEST(AESEncryption, StreamsAndFiles) {
    TAESEncryption aes;
    aes.SetKey(QStringLiteral("0123456789abcdef"));
    TMemoryStream plain, sealed, opened;
    plain.WriteBuffer("stream bytes", 12);
    // Both source streams stand at their end after being written and are not rewound, so the
    // component itself has to read them from the start.
    aes.EncryptStream(&plain, &sealed);
    aes.DecryptStream(&sealed, &opened);
    // The output is left where writing stopped and must be rewound before it is read.
    opened.SetPosition(0);
    EXPECT_EQ(opened.ReadAll(), QByteArray("stream bytes"));

    QTemporaryDir dir;
    const QString in = dir.filePath("in.bin"), enc = dir.filePath("enc.bin"), out = dir.filePath("out.bin");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("file bytes");
    // Closing writes out buffered bytes, so that EncryptFile, which opens the file by name, finds
    // the whole content.
    f.close();
    aes.EncryptFile(in, enc);
    aes.DecryptFile(enc, out);
    QFile r(out);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), QByteArray("file bytes"));
    // A missing source raises the stream error, not ECryptoError, so callers have to expect both
    // kinds.
    EXPECT_THROW(aes.EncryptFile(dir.filePath("missing"), enc), EFOpenError);
}

TEST(HashComponents, DefaultsGiveTheStandardDigestsInHex) {
    TSHA2Hash sha2;
    EXPECT_EQ(sha2.Hash(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // 512 bits are 64 bytes, or 128 hexadecimal digits. A size that SHA-2 does not have is refused
    // by the setter, before anything is hashed.
    sha2.SetHashSizeBits(512);
    EXPECT_EQ(sha2.Hash(QStringLiteral("abc")).size(), 128);
    EXPECT_THROW(sha2.SetHashSizeBits(300), ECryptoError);

    TSHA3Hash sha3;
    EXPECT_EQ(sha3.Hash(QStringLiteral("abc")),
              QStringLiteral("3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"));
    // In this type the version is the strength of SHAKE and not the output size: 128 still gives
    // 256 bits here, shown as 64 digits.
    sha3.SetAType(TSHA3Type::txof);
    sha3.SetVersion(128);
    EXPECT_EQ(sha3.Hash(QString()),
              QStringLiteral("7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"));
    sha3.SetOutputFormat(TConvertType::base64);
    // The four bytes travel as characters below 0x80, which are the same single bytes in UTF-8, so
    // the text form does not change the input.
    EXPECT_EQ(sha3.cSHAKEHash(QString::fromLatin1(QByteArray::fromHex("00010203")), QString(),
                              QStringLiteral("Email Signature")),
              QString::fromLatin1(
                  QByteArray::fromHex("c1c36925b6409a04f1b504fcbca9d82b4017277cb5ed2b2065fc1d3814d5aaf5")
                      .toBase64()));
}

TEST(HashComponents, HmacAndItsVerification) {
    TSHA2Hash sha2;
    // The message comes first and the key second; swapping them gives a different code without any
    // error.
    const QString mac = sha2.HMAC(QStringLiteral("what do ya want for nothing?"), QStringLiteral("Jefe"));
    EXPECT_EQ(mac, QStringLiteral("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    EXPECT_TRUE(sha2.VerifyHMAC(QStringLiteral("what do ya want for nothing?"), QStringLiteral("Jefe"), mac));
    // The letter case of the hexadecimal digits does not matter when a code is compared.
    EXPECT_TRUE(sha2.VerifyHMAC(QStringLiteral("what do ya want for nothing?"), QStringLiteral("Jefe"),
                                mac.toUpper()));
    EXPECT_FALSE(
        sha2.VerifyHMAC(QStringLiteral("what do ya want for nothing!"), QStringLiteral("Jefe"), mac));
    // A code that cannot be decoded counts as not matching and does not raise, unlike TextToBytes.
    EXPECT_FALSE(sha2.VerifyHMAC(QStringLiteral("x"), QStringLiteral("Jefe"), QStringLiteral("not hex")));
}

TEST(HashComponents, StreamAndFileHashTheWholeContent) {
    TSHA2Hash sha2;
    TMemoryStream s;
    s.WriteBuffer("abc", 3);
    // The stream's position is at its end after the write, so reading from there would give the
    // digest of empty input.
    EXPECT_EQ(sha2.HashStream(&s), sha2.Hash(QStringLiteral("abc")))
        << "from the start, whatever the position";
    QTemporaryDir dir;
    QFile f(dir.filePath("abc.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    EXPECT_EQ(sha2.HashFile(f.fileName()), sha2.Hash(QStringLiteral("abc")));
}

} // namespace
