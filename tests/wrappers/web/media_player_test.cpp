// The media player plays a WAV file into a sound server of its own (a
// PulseAudio null sink, whose monitor the test records) and stops.

#include "tests/wrappers/web/web_fixture.h"
#include "wrappers/ui/plain_wrappers.h"

#include <QDataStream>
#include <QProcessEnvironment>
#include <cmath>
#include <csignal>
#include <sys/prctl.h>

using namespace kv;
using kv::test::SpinUntil;

namespace {

// Mono 16-bit PCM at 8000 Hz: a 440 Hz tone of the given length.
QByteArray ToneWav(int ms) {
    const int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (int i = 0; i < samples; ++i) out << qint16(std::lround(12000 * std::sin(2 * M_PI * 440 * i / rate)));
    return wav;
}

// A PulseAudio server with one null sink, in the folder given; the
// program's sound goes there once PULSE_SERVER names it.
class TNullSoundServer {
public:
    explicit TNullSoundServer(const QString& dir) : FDir(dir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) env.insert(name, FDir);
        FServer.setProcessEnvironment(env);
        FServer.setProcessChannelMode(QProcess::MergedChannels);
        // It ends with the test program, after the program's own sound
        // connection: stopped earlier, it would call back into a program
        // that is tearing that connection down.
        FServer.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        FServer.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--use-pid-file=no"), QStringLiteral("--load=module-null-sink sink_name=kvnull"),
             QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + Socket()});
        if (!FServer.waitForStarted()) return;
        FReady = SpinUntil([this] { return QFile::exists(Socket()); }, 10000);
        if (FReady) qputenv("PULSE_SERVER", "unix:" + Socket().toUtf8());
    }
    bool Ready() const { return FReady; }
    // Records what the sink sends out, from now until StopRecording.
    void StartRecording() {
        FRecorded.clear();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + Socket());
        FRecorder.setProcessEnvironment(env);
        FRecorder.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=kvnull.monitor"), QStringLiteral("--raw"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                         QStringLiteral("--rate=8000"), QStringLiteral("--latency-msec=20")});
        FRecorder.waitForStarted();
        SpinUntil([this] { return Recorded() > 0; }, 10000); // the recorder hears the sink
    }
    // The samples recorded so far.
    qsizetype Recorded() {
        FRecorded += FRecorder.readAllStandardOutput();
        return FRecorded.size() / 2;
    }
    void StopRecording() {
        Recorded();
        FRecorder.terminate();
        FRecorder.waitForFinished();
        FRecorded += FRecorder.readAllStandardOutput();
    }
    // The loudest recorded sample from sample first on.
    int LoudestFrom(qsizetype first) const {
        int loudest = 0;
        for (qsizetype i = first * 2; i + 1 < FRecorded.size(); i += 2)
            loudest = std::max(loudest,
                               std::abs(int(qint16(quint8(FRecorded[i]) | (quint8(FRecorded[i + 1]) << 8)))));
        return loudest;
    }

private:
    QString Socket() const { return FDir + QStringLiteral("/native"); }
    QString FDir;
    QProcess FServer;
    QProcess FRecorder;
    QByteArray FRecorded;
    bool FReady = false;
};

// One for the program, never destroyed: Qt's sound system stays with the
// first server it met until the program ends.
TNullSoundServer& SharedSoundServer() {
    static QTemporaryDir dir;
    static TNullSoundServer* server = new TNullSoundServer(dir.path());
    return *server;
}

class MediaPlayer_ : public kv::test::ScriptedWebForm {
protected:
    QTemporaryDir Dir;
};

TEST_F(MediaPlayer_, AWavPlaysIntoTheSoundServerAndStops) {
    TNullSoundServer& sound = SharedSoundServer();
    ASSERT_TRUE(sound.Ready()) << "no sound server";
    const QString wav = Dir.filePath(QStringLiteral("tone.wav"));
    kv::test::WriteTestFile(wav, ToneWav(4000));
    RunMain(QStringLiteral(
                "var P: TKvMediaPlayer; C: TComponent;\r\nbegin\r\n  P := TKvMediaPlayer.Create(FrmWeb);\r\n"
                "  C := P;\r\n  C.Name := 'Player';\r\n  P.KvTagStr := 'sound';\r\n  P.FileName := '%1';\r\n"
                "end.")
                .arg(wav));
    auto* player = Find<TKvMediaPlayer>(QStringLiteral("Player"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->KvTagStr, QStringLiteral("sound"));
    ASSERT_TRUE(SpinUntil([&] { return player->Duration() > 0; }, 10000)) << "the file opens";
    EXPECT_NEAR(double(player->Duration()) / MediaTimeScale, 4.0, 0.1);
    EXPECT_EQ(player->State(), TMediaState::Stopped);

    sound.StartRecording();
    player->Play();
    ASSERT_TRUE(SpinUntil([&] { return player->CurrentTime() > MediaTimeScale; }, 10000)) << "it plays past a second";
    EXPECT_EQ(player->State(), TMediaState::Playing);
    player->Stop();
    EXPECT_EQ(player->State(), TMediaState::Stopped);
    // What was on its way to the sink arrives; then half a second of
    // silence in a row, and a second more of the sink to look at.
    constexpr qsizetype kHalfSecond = 4000; // samples at 8000 Hz
    ASSERT_TRUE(SpinUntil([&] {
        const qsizetype recorded = sound.Recorded();
        return recorded > kHalfSecond && sound.LoudestFrom(recorded - kHalfSecond) < 300;
    }, 10000)) << "the sink falls silent";
    const TMediaTime stoppedAt = player->CurrentTime();
    const qsizetype afterStop = sound.Recorded();
    ASSERT_TRUE(SpinUntil([&] { return sound.Recorded() >= afterStop + 2 * kHalfSecond; }, 10000));
    sound.StopRecording();
    EXPECT_GT(sound.LoudestFrom(0), 6000) << "the tone reached the sink";
    EXPECT_LT(sound.LoudestFrom(afterStop), 300) << "silence after the stop";
    EXPECT_EQ(player->CurrentTime(), stoppedAt) << "it stays where it stopped";
    EXPECT_GT(stoppedAt, MediaTimeScale);
    EXPECT_LT(stoppedAt, player->Duration());
}

TEST_F(MediaPlayer_, TheEndOfTheFileStopsAndAMissingFileIsUnavailable) {
    TNullSoundServer& sound = SharedSoundServer();
    ASSERT_TRUE(sound.Ready()) << "no sound server";
    const QString wav = Dir.filePath(QStringLiteral("short.wav"));
    kv::test::WriteTestFile(wav, ToneWav(300));
    TKvMediaPlayer player(nullptr);
    EXPECT_EQ(player.State(), TMediaState::Unavailable) << "no file";
    player.SetFileName(wav);
    ASSERT_TRUE(SpinUntil([&] { return player.Duration() > 0; }, 10000));
    player.Play();
    ASSERT_TRUE(SpinUntil([&] { return player.State() == TMediaState::Playing; }, 5000));
    EXPECT_TRUE(SpinUntil([&] { return player.State() == TMediaState::Stopped; }, 10000)) << "ends by itself";

    player.SetFileName(Dir.filePath(QStringLiteral("none.wav")));
    EXPECT_TRUE(SpinUntil([&] { return player.State() == TMediaState::Unavailable; }, 10000));
    player.Play();
    EXPECT_EQ(player.State(), TMediaState::Unavailable);
}

} // namespace
