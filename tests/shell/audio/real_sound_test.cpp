// Real plays through Qt Multimedia into the tests' own PulseAudio server
// (tests/shell/audio/pulse_server.sh): a sine tone written here is found
// on the null sink's monitor, recorded with parec, and a second sound stops
// the first. Without a server a play returns, and nothing is raised.
//
// Qt Multimedia picks its server once per process, and ctest runs each test
// in a process of its own; run in one process, the second test skips.

#include "platform/ui/sound_player.h"
#include "tests/support/spin_until.h"
#include "tests/support/test_paths.h"
#include "tests/support/ui_environment.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

using namespace kv;

namespace {

constexpr int kRate = 44100;
bool gServerChosen = false;

// A mono 16-bit WAV file of a sine tone at half of full scale.
void WriteSineWav(const QString& path, double hertz, double seconds) {
    const int samples = int(seconds * kRate);
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(16384 * std::sin(2 * M_PI * hertz * i / kRate)), data.data() + 2 * i);
    QByteArray wav("RIFF");
    auto put32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    put32(36 + quint32(data.size()));
    wav.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(quint32(data.size()));
    wav.append(data);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

// The amplitude of one frequency in a window of samples (Goertzel).
double ToneAmplitude(const std::vector<qint16>& samples, std::size_t from, std::size_t count, double hertz) {
    const double w = 2 * M_PI * hertz / kRate;
    const double k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const double s = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / double(count);
}

// Which of the two tones each window of the recording holds: 'a', 'b',
// '+' (both) or '.' (neither).
QString ToneTrack(const std::vector<qint16>& samples, double a, double b) {
    constexpr std::size_t window = 2048;
    QString track;
    for (std::size_t from = 0; from + window <= samples.size(); from += window) {
        const bool hasA = ToneAmplitude(samples, from, window, a) > 3000;
        const bool hasB = ToneAmplitude(samples, from, window, b) > 3000;
        track += hasA && hasB ? u'+' : hasA ? u'a' : hasB ? u'b' : u'.';
    }
    return track;
}

TEST(RealSound, AToneReachesTheServerAndANewSoundStopsThePreviousOne) {
    const QString socket = test::BuildPath("KV_PULSE_DIR") + QStringLiteral("/native");
    if (!QFileInfo(socket).exists()) GTEST_SKIP() << "the tests' PulseAudio server is not running";
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) GTEST_SKIP() << "no parec";
    if (gServerChosen) GTEST_SKIP() << "this process has chosen its server already";
    gServerChosen = true;
    const QByteArray server = "unix:" + socket.toUtf8();
    qputenv("PULSE_SERVER", server);

    QTemporaryDir dir;
    const QString low = dir.filePath(QStringLiteral("low.wav"));
    const QString high = dir.filePath(QStringLiteral("high.wav"));
    WriteSineWav(low, 440, 1.5);
    WriteSineWav(high, 1000, 0.4);

    QProcess recorder;
    recorder.start(QStringLiteral("parec"), {QStringLiteral("--server=") + QString::fromUtf8(server),
                                             QStringLiteral("--device=kvnull.monitor"), QStringLiteral("--raw"),
                                             QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                             QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    ASSERT_TRUE(recorder.waitForStarted());
    QByteArray raw;
    auto track = [&] {
        raw += recorder.readAllStandardOutput();
        std::vector<qint16> samples(std::size_t(raw.size() / 2));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = qFromLittleEndian<qint16>(raw.constData() + 2 * i);
        return ToneTrack(samples, 440, 1000);
    };
    // Clients of the server may take a while to connect, more so on a busy
    // machine: each step waits for what it needs to hear, up to 10 s.
    auto waitToHear = [&](auto heard) { test::SpinUntil([&] { return heard(track()); }, 10000); };
    waitToHear([](const QString& t) { return !t.isEmpty(); });
    ASSERT_FALSE(track().isEmpty()) << "the recorder records";

    PlaySoundFile(low);
    // The first tone plays for a while (four windows, about 190 ms) before
    // the second comes.
    waitToHear([](const QString& t) { return t.count(u'a') >= 4; });
    PlaySoundFile(high);
    waitToHear([](const QString& t) { return t.contains(u'b') && t.endsWith(QStringLiteral("....")); });
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished());

    const QString heard = track();
    SCOPED_TRACE(heard.toStdString());
    const qsizetype firstA = heard.indexOf(u'a');
    const qsizetype firstB = heard.indexOf(u'b');
    ASSERT_GE(firstA, 0) << "the first tone was heard";
    ASSERT_GT(firstB, firstA) << "then the second";
    EXPECT_LT(heard.indexOf(u'a', firstB), 0) << "the first stopped when the second began";
    EXPECT_LE(heard.count(u'+'), 1) << "both only in the window where one gave way to the other";
    EXPECT_TRUE(heard.endsWith(u'.')) << "the second ended";
}

TEST(RealSound, WithoutAServerAPlayReturnsAndNothingIsRaised) {
    if (gServerChosen) GTEST_SKIP() << "this process has chosen its server already";
    gServerChosen = true;
    QTemporaryDir dir;
    qputenv("PULSE_SERVER", "unix:" + dir.filePath(QStringLiteral("no-server")).toUtf8());
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    WriteSineWav(tone, 440, 0.2);
    EXPECT_NO_THROW(PlaySoundFile(tone));
    EXPECT_NO_THROW(PlaySoundFile(dir.filePath(QStringLiteral("missing.wav"))));
    // What the player does with no server happens in the loop; nothing
    // marks that it has given up.
    test::RunEventsFor(300);
}

} // namespace
