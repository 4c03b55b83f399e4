// The scripts' cryptography objects: the token's hash types and a standard
// verifier (PyJWT, run by Debian's interpreter), AES decryption under its
// own name, the hash defaults, the container's parts, and what the
// reflection layer tells scripts about them.

#include "platform/rtl/reflection.h"
#include "wrappers/services/crypto_objects.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks the cryptography objects against known digests, exact JSON bytes, an outside token
// verifier and round trips. Base64UrlPart decodes one dot-separated part of a token, so index 0
// gives the header as JSON text. The container test follows who frees the parts, and the last test
// reaches settings and methods by name, as scripts do. The tests create their own objects and
// share nothing.
QByteArray Base64UrlPart(const QString& token, int index) {
    return QByteArray::fromBase64(token.section(QLatin1Char('.'), index, index).toLatin1(),
                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

TEST(KVJWT, HashTypesAndTheHeaderTheyName) {
    TKVJWT jwt;
    jwt.SetClaim(QStringLiteral("sub"), Variant(QStringLiteral("member")));
    try {
        jwt.CompactToken(QStringLiteral("secret"), 384);
        // Reached only if 384 was accepted; it fails the test and leaves it, so the missing
        // exception does not go unnoticed.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid hash type: 384. Valid types are 256, 284, 512."));
    }
    // The number 284 selects HS384, while 384 itself is refused above. Scripts pass these numbers,
    // so changing the accepted set changes what they can call.
    EXPECT_EQ(Base64UrlPart(jwt.CompactToken(QStringLiteral("secret"), 284), 0),
              QByteArray(R"({"alg":"HS384","typ":"JWT"})"));
    EXPECT_EQ(Base64UrlPart(jwt.CompactToken(QStringLiteral("secret"), 512), 0),
              QByteArray(R"({"alg":"HS512","typ":"JWT"})"));
}

TEST(KVJWT, ClaimsKeepTheirOrderAndTypesAndVerifyWithAStandardVerifier) {
    TKVJWT jwt;
    jwt.SetClaim(QStringLiteral("sub"), Variant(QStringLiteral("Ümit \"quoted\"")));
    jwt.SetClaim(QStringLiteral("exp"), Variant(1767225600LL));
    jwt.SetClaim(QStringLiteral("admin"), Variant(true));
    jwt.SetClaim(QStringLiteral("roles"), Variant::ArrayOf({Variant(QStringLiteral("a")), Variant(2)}));
    // Setting a claim again replaces its value but keeps its place: "sub" still comes first in the
    // JSON below, before "exp".
    jwt.SetClaim(QStringLiteral("sub"), Variant(QStringLiteral("replaced")));
    EXPECT_EQ(jwt.ClaimsJSON(),
              QByteArray(R"({"sub":"replaced","exp":1767225600,"admin":true,"roles":["a",2]})"));
    // The verifier uses the secret's UTF-8 bytes as its key, so the letter outside ASCII shows
    // whether CompactToken signs with the same bytes.
    const QString token = jwt.CompactToken(QStringLiteral("şifre"), 256);

    QProcess p;
    // The full path picks the system's interpreter, whatever PATH holds. The check of "exp" is
    // turned off so that the result does not depend on the clock, and the separators without
    // spaces make Python's JSON comparable byte for byte.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import jwt, sys, json; print(json.dumps(jwt.decode(sys.argv[1], sys.argv[2].encode(), "
                 "algorithms=['HS256'], options={'verify_exp': False}), separators=(',', ':')))"),
             token, QStringLiteral("şifre")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput().trimmed(),
              QByteArray(R"({"sub":"replaced","exp":1767225600,"admin":true,"roles":["a",2]})"));
}

TEST(KVCrypto, PartsAreMadeInOrderAndFreedWithTheContainer) {
    auto* crypto = new TKVCrypto();
    TKVAES* aes = crypto->AES();
    TKVSHA2Hash* sha2 = crypto->SHA2Hash();
    ASSERT_TRUE(aes && crypto->SHA3Hash() && sha2 && crypto->JWT());
    EXPECT_EQ(sha2->Hash(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"))
        << "a new SHA-2 object hashes with SHA-256 in hexadecimal";
    // Only the round trip is checked: the text must come back, whatever the cipher text looks
    // like.
    aes->SetKey(QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(aes->DecryptStr(aes->Encrypt(QStringLiteral("metin"))), QStringLiteral("metin"));

    // Made while the old part is still alive, so it cannot get the same address; otherwise the
    // check that sha2 is gone could find the new object there.
    auto* replacement = new TKVSHA2Hash();
    crypto->SetSHA2Hash(replacement);
    EXPECT_FALSE(IsLiveObject(sha2)) << "the replaced part is freed";
    TObject::Free(crypto);
    EXPECT_FALSE(IsLiveObject(aes));
    EXPECT_FALSE(IsLiveObject(replacement)) << "an assigned part belongs to the container";
}

TEST(KVCrypto, ScriptsSeeTheSettingsAndOperations) {
    for (const char* name : {"AES", "SHA3Hash", "SHA2Hash", "JWT"})
        EXPECT_NE(GetProperty(TKVCrypto::StaticClass(), QString::fromLatin1(name)), nullptr) << name;
    // Scripts find these members by text at run time. Renaming one in C++ can still compile, and
    // then only a lookup like this one fails.
    for (const char* name :
         {"keyLength", "key", "AType", "outputFormat", "IVMode", "IV", "paddingMode", "Unicode"})
        EXPECT_NE(GetPropInfo(TKVAES::StaticClass(), QString::fromLatin1(name)), nullptr) << name;
    // GetMethods returns a list, so the check is that at least one method carries the name.
    for (const char* name : {"DecryptStr", "Encrypt", "Decrypt", "EncryptStream", "EncryptFile"})
        EXPECT_FALSE(GetMethods(TKVAES::StaticClass(), QString::fromLatin1(name)).empty()) << name;
    for (const char* name :
         {"Hash", "HashFile", "HashStream", "HMAC", "VerifyHMAC", "cSHAKEHash", "KMACHash", "TupleHash"})
        EXPECT_FALSE(GetMethods(TKVSHA3Hash::StaticClass(), QString::fromLatin1(name)).empty()) << name;
    EXPECT_NE(GetPropInfo(TKVSHA3Hash::StaticClass(), QStringLiteral("version")), nullptr);
    EXPECT_NE(GetPropInfo(TKVSHA2Hash::StaticClass(), QStringLiteral("hashSizeBits")), nullptr);

    // Through the layer as a script would: set a setting by name, call by name.
    TKVAES aes;
    GetPropInfo(TKVAES::StaticClass(), QStringLiteral("key"))
        ->SetValue(&aes, Variant(QStringLiteral("0123456789abcdef")));
    GetPropInfo(TKVAES::StaticClass(), QStringLiteral("outputFormat"))
        ->SetValue(&aes, Variant(QStringLiteral("base64")));
    EXPECT_EQ(aes.OutputFormat(), TConvertType::base64) << "an element name is accepted";
    // Encrypt is called directly and DecryptStr through the layer, so the text comes back only if
    // the settings made by name reached the object itself.
    std::vector<Variant> args{Variant(aes.Encrypt(QStringLiteral("by name")))};
    EXPECT_EQ(
        GetMethods(TKVAES::StaticClass(), QStringLiteral("DecryptStr"))[0]->Invoke(&aes, args).AsString(),
        QStringLiteral("by name"));
    TKVJWT jwt;
    // The arguments stand in the method's order, name and then value. The 5 must stay a number on
    // its way: the JSON below has 5, not "5".
    std::vector<Variant> claim{Variant(QStringLiteral("n")), Variant(5)};
    GetMethods(TKVJWT::StaticClass(), QStringLiteral("SetClaim"))[0]->Invoke(&jwt, claim);
    EXPECT_EQ(jwt.ClaimsJSON(), QByteArray(R"({"n":5})"));
}

} // namespace
