// The remote service's text encoding through the cloud's encryption: round
// trips with and without compression, the Base64 line layout inside, and
// one vector each checked by openssl and by Python's zlib.

#include "cloud/cloud_settings.h"
#include "cloud/script_cloud_forwarder.h"
#include "environment/remote_service_codec.h"
#include "environment/script_cloud.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// The semicolon and colon do not count towards the key. The other 17 characters give 3 each, 51 in
// all, which covers the 32 a key needs.
const QString kToken = QStringLiteral("ST-main;0123:456789");

// Installs the forwarder behind ScriptCloud() for a test and takes it away afterwards. Key()
// derives the session key from the token, so a test can open the encryption itself and look at the
// text inside.
class RemoteCodec_ : public ::testing::Test {
protected:
    void SetUp() override { InstallScriptCloudForwarder(); }
    void TearDown() override { SetScriptCloudServices(nullptr); }
    static QString Key() { return ScriptCloud().DeriveSessionKey(kToken); }
    // What a process writes for the input, or a failure.
    static QByteArray Pipe(const QString& program, const QStringList& args, const QByteArray& input) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForStarted(10000)) << program.toStdString();
        p.write(input);
        // Signals the end of input. Programs that read to the end, as the ones used here do, would
        // otherwise wait until the timeout.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }
};

// Digits that do not compress away: their zlib stream is longer than 57
// bytes, so its Base64 takes more than one line.
QString LongText() {
    QString s;
    // The multiplier and the modulus share no factor, so the 400 numbers are all different: 0,
    // 7919, 5831 and so on. That leaves little repetition for zlib to shorten.
    for (int i = 0; i < 400; ++i) s += QString::number((i * 7919) % 10007) + u' ';
    return s;
}

TEST_F(RemoteCodec_, TextsRoundTripWithAndWithoutCompression) {
    // Covers the empty text, characters beyond Latin-1 with an emoji that needs two UTF-16 units,
    // and a text long enough for several Base64 lines.
    const QString texts[] = {QString(), QStringLiteral("çalış ğüş 中文 😀"), LongText()};
    for (bool zip : {false, true}) {
        for (const QString& text : texts) {
            const QString cipher = EncodeRemoteText(text, kToken, zip);
            const std::string what = (zip ? "zip: " : "plain: ") + text.left(20).toStdString();
            // Empty stays empty in both directions, so there is no cipher text to examine further.
            if (text.isEmpty()) {
                EXPECT_TRUE(cipher.isEmpty()) << what;
                EXPECT_TRUE(DecodeRemoteText(QString(), kToken, zip).isEmpty());
                continue;
            }
            EXPECT_EQ(DecodeRemoteText(cipher, kToken, zip), text) << what;
            // A service that breaks its Base64 into lines is read as well.
            QString broken = cipher;
            // Works from the end to the front, so an insertion does not shift the positions still
            // to come. For 44 characters the breaks go in at 24 and then at 4.
            for (qsizetype i = broken.size() - 20; i > 0; i -= 20) broken.insert(i, QStringLiteral("\r\n"));
            EXPECT_EQ(DecodeRemoteText(broken, kToken, zip), text) << what;

            const QString inner = ScriptCloud().DecryptText(cipher, Key());
            // Without compression the encrypted content is the text itself, so the line layout
            // below does not apply.
            if (!zip) {
                EXPECT_EQ(inner, text);
                continue;
            }
            const QStringList lines = inner.split(QStringLiteral("\r\n"));
            // A line holds 57 bytes as 76 Base64 characters. The last one may be shorter, so the
            // loop stops before it.
            for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 76) << what;
            EXPECT_LE(lines.last().size(), 76);
            EXPECT_FALSE(inner.contains(QRegularExpression("[^\r]\n")));
            // Makes sure the layout check has real work to do: with a single line the loop above
            // would check nothing.
            if (text == texts[2]) {
                EXPECT_GT(lines.size(), 1) << "the long text's Base64 goes past 76";
            }
        }
    }
}

TEST_F(RemoteCodec_, ATokenWithTooFewCharactersGivesNoKey) {
    // Ten characters besides ";" and ":" give 30 of the 32 the key needs.
    EXPECT_THROW(EncodeRemoteText(QStringLiteral("x"), QStringLiteral("short;:token"), true), Exception);
    EXPECT_THROW(DecodeRemoteText(QStringLiteral("eA=="), QStringLiteral("short;:token"), false), Exception);
    // Eleven characters that count give 33, just past the 32 needed, so this is the shortest token
    // that works.
    const QString eleven = QStringLiteral("short;:token1");
    EXPECT_EQ(DecodeRemoteText(EncodeRemoteText(QStringLiteral("x"), eleven, true), eleven, true), "x");
    EXPECT_TRUE(EncodeRemoteText(QString(), QStringLiteral("short"), true).isEmpty())
        << "the empty text needs no key";
}

TEST_F(RemoteCodec_, AVectorAgreesWithOpensslAndPythonsZlib) {
    const QString text = QStringLiteral("kvRooty çalış");
    // The openssl command line takes key and IV as hexadecimal, so the 32 one-byte characters
    // become 64 digits, the 256 bits AES-256 needs.
    const QByteArray key = Key().toLatin1().toHex();
    const QByteArray iv = CloudSettings().AesIV.toLatin1().toHex();
    // The -a and -A options together print Base64 on a single line, the form the encoder gives.
    const QByteArray openssl = Pipe("openssl", {"enc", "-aes-256-cbc", "-K", key, "-iv", iv, "-a", "-A"},
                                    text.toUtf8());
    EXPECT_EQ(EncodeRemoteText(text, kToken, false), QString::fromLatin1(openssl.trimmed()));

    const QString inner = ScriptCloud().DecryptText(EncodeRemoteText(text, kToken, true), Key());
    // Python undoes the inner layers on its own: it joins the lines, checks the zlib header and
    // reads the result as UTF-16LE. The compressed form thus carries UTF-16, while the plain form
    // compared with openssl above carries UTF-8.
    const QByteArray python =
        Pipe("/usr/bin/python3",
             {"-c", "import sys, zlib, base64; d = base64.b64decode(''.join(sys.stdin.read().split()));"
                    "assert d[:2] == b'\\x78\\x9c', 'default level';"
                    "sys.stdout.buffer.write(zlib.decompress(d).decode('utf-16-le').encode('utf-8'))"},
             inner.toLatin1());
    EXPECT_EQ(QString::fromUtf8(python), text);
}

} // namespace
