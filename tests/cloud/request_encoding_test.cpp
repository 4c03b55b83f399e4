// The request encodings: tables of the Part's cases, the scrambling's
// inverse over every code unit, and a cross-check with the stand-in's own
// implementation (Python, python3-cryptography), so that the two sides
// cannot share a bug.

#include "cloud/cloud_settings.h"
#include "cloud/request_encoding.h"
#include "platform/crypto/crypto_errors.h"
#include "tests/support/test_paths.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Runs an expression of the stand-in's kvsim.encoding with the arguments.
QString StandIn(const char* expression, const QStringList& args) {
    QProcess p;
    // The program text follows -c and the arguments come after it as sys.argv[1:]. They are not
    // pasted into the code, so quotes and non-ASCII letters in them need no escaping.
    QStringList argv{QStringLiteral("-c"),
                     QStringLiteral("import sys; sys.path.insert(0, '%1'); "
                                    "sys.dont_write_bytecode = True; from kvsim import encoding as e; "
                                    "a = sys.argv[1:]; sys.stdout.write(%2)")
                         .arg(kv::test::SourcePath(QStringLiteral("tools/cloudsim")), QLatin1String(expression))};
    argv += args;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes Python use UTF-8 for its arguments and output whatever the locale is; otherwise the
    // Turkish texts could differ between machines.
    env.insert(QStringLiteral("PYTHONUTF8"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/usr/bin/python3"), argv);
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(RequestEncoding, QuotedLiteralsAndCaseBlindReplace) {
    EXPECT_EQ(QuotedStrW(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    EXPECT_EQ(QuotedStrW(QString()), QStringLiteral("''"));
    // Each of the two quotes is doubled, which makes four, and the enclosing pair makes six.
    EXPECT_EQ(QuotedStrW(QStringLiteral("''")), QStringLiteral("''''''"));
    EXPECT_EQ(ReplaceAllTextW(QStringLiteral("aAa-b"), QStringLiteral("A"), QStringLiteral("x")),
              QStringLiteral("xxx-b"));
    // The replacement contains the pattern here, so scanning the result again would never end.
    EXPECT_EQ(ReplaceAllTextW(QStringLiteral("aa"), QStringLiteral("a"), QStringLiteral("aa")),
              QStringLiteral("aaaa"))
        << "replaced text is not scanned again";
}

TEST(RequestEncoding, DerivedKeys) {
    // The rows fit one rule: drop ";" and ":", write the rest three times and cut at 32. "ab;c:d"
    // leaves 4 characters and gives 12; 15 characters would give 45 and are cut to 32.
    struct {
        const char* Input;
        const char* Key;
        const char* Why;
    } rows[] = {
        {"", "", "empty"},
        {";:;:", "", "only separators"},
        {"abcdefghijklmno", "abcdefghijklmnoabcdefghijklmnoab", "15 characters: two copies and two more"},
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678901", "40 are cut to 32"},
        {"ab;c:d", "abcdabcdabcd", "separators removed before repeating"},
        {"3f2504e04f;25600", "3f2504e04f256003f2504e04f256003f", "the session key example"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DeriveSessionKey(QString::fromLatin1(r.Input)), QString::fromLatin1(r.Key)) << r.Why;
    const QString shortKey = DeriveSessionKey(QStringLiteral("0123456789"));
    // Ten characters written three times give 30. EncryptText takes a key of exactly 32, so an
    // input needs at least 11 characters besides the separators.
    EXPECT_EQ(shortKey.size(), 30);
    EXPECT_THROW(EncryptText(QStringLiteral("x"), shortKey), ECryptoError)
        << "a derived key of 30 is unusable";
}

TEST(RequestEncoding, ScramblingIsOneToOneOnEveryCodeUnit) {
    const TCloudSettings s = CloudSettings();
    QString all(65536, Qt::Uninitialized);
    // The counter is an int because a 16-bit one would wrap to 0 and never reach 65536. The loop
    // fills every element, which the uninitialized string needs, and includes lone surrogates.
    for (int u = 0; u < 65536; ++u) all[u] = QChar(static_cast<char16_t>(u));
    const QString scrambled = ScrambleText(all);
    ASSERT_EQ(scrambled.size(), all.size());
    // m is odd, so it has an inverse modulo 65536 (Newton's iteration).
    quint32 inv = static_cast<quint32>(s.ScrambleMultiplier);
    // An odd m times itself is 1 modulo 8, so m is its own inverse in the lowest 3 bits, and each
    // round doubles the number of right bits; five rounds pass 32. With m = 3 the first round
    // gives 3 * (2 - 9) = -21, and 3 * -21 = -63, which is 1 modulo 64. Unsigned wrap-around is
    // defined, so overflow does no harm.
    for (int i = 0; i < 5; ++i) inv *= 2 - static_cast<quint32>(s.ScrambleMultiplier) * inv;
    for (int u = 0; u < 65536; ++u) {
        // Undoes the steps in reverse: the addend is taken off first, then the inverse multiplies,
        // and the mask keeps the low 16 bits. Getting every unit back proves that no two units
        // scramble to the same one.
        const quint32 back =
            (inv * (scrambled.at(u).unicode() - static_cast<quint32>(s.ScrambleAddend))) & 0xFFFF;
        // ASSERT stops at the first wrong unit; EXPECT could report up to 65536 of them.
        ASSERT_EQ(back, static_cast<quint32>(u));
    }
    EXPECT_EQ(ScrambleText(QString()), QString());
}

TEST(RequestEncoding, AesIsDeterministicAndRoundTrips) {
    const QString key = QStringLiteral("3f2504e04f256003f2504e04f256003f");
    const QString text = QStringLiteral("EXEC zbncloud..[X] N'{\"ad\":\"Çağrı Şükür\"}'");
    const QString sealed = EncryptText(text, key);
    EXPECT_EQ(EncryptText(text, key), sealed) << "the IV is fixed";
    EXPECT_EQ(DecryptText(sealed, key), text);
    // An empty text is a valid input and must come back empty.
    EXPECT_EQ(DecryptText(EncryptText(QString(), key), key), QString());
    // Keys of 31 and 33 characters are both refused, so a key is neither filled up nor cut to fit.
    EXPECT_THROW(EncryptText(text, key.left(31)), ECryptoError);
    EXPECT_THROW(EncryptText(text, key + QLatin1Char('x')), ECryptoError);
    EXPECT_THROW(DecryptText(QStringLiteral("not base64!"), key), ECryptoError);
    // Four base64 characters give 3 bytes, while an AES block has 16.
    EXPECT_THROW(DecryptText(QStringLiteral("AAAA"), key), ECryptoError) << "not a whole block";
    EXPECT_THROW(DecryptText(sealed, QString(32, QLatin1Char('k'))), ECryptoError) << "another key";
}

TEST(RequestEncoding, TheStandInAgreesOnEveryEncoding) {
    const QString key = QStringLiteral("3f2504e04f256003f2504e04f256003f");
    // The last character lies outside the basic plane and takes two UTF-16 units, so the two sides
    // must also agree on how such pairs become bytes.
    const QString text = QStringLiteral("Türkçe ğüşıöç İ and 中文 and \U0001F600");
    EXPECT_EQ(StandIn("e.encrypt_text(a[0], a[1])", {text, key}), EncryptText(text, key));
    EXPECT_EQ(StandIn("e.decrypt_text(a[0], a[1])", {EncryptText(text, key), key}), text);
    // Together with the line before, each side opens what the other sealed, which a round trip
    // within one implementation would not show.
    EXPECT_EQ(DecryptText(StandIn("e.encrypt_text(a[0], a[1])", {text, key}), key), text);
    EXPECT_EQ(StandIn("e.derive_key(a[0])", {QStringLiteral("a;b:c")}),
              DeriveSessionKey(QStringLiteral("a;b:c")));
    // The stand-in decodes a scrambled text back (through its contract body
    // form, since "|" scrambles into the surrogate range).
    const QString plain = QStringLiteral("App:KavrenaStudio;Linux PC|Debian|host;WNRE:[] XX");
    EXPECT_EQ(StandIn("e.unscramble(e.from_units([int(x) for x in a[0].split(',')]))", {[&] {
                          // The scrambled units travel as decimal numbers joined by commas,
                          // because a lone surrogate cannot be written as UTF-8 and would be lost
                          // on the command line.
                          QStringList units;
                          for (QChar c : ScrambleText(plain)) units << QString::number(c.unicode());
                          return units.join(QLatin1Char(','));
                      }()}),
              plain);
}

} // namespace
