/*
 * Wraps a Qt media player that exists only while a file name is set. SetFileName creates it on
 * first use, and the other methods do nothing or return zero without it. Failures, whether a
 * missing file or an error Qt reports later, gather in FFailed, which State turns into Unavailable
 * and which Play therefore respects. Times are converted between Qt's milliseconds and the
 * control's finer units on the way in and out.
 */
#include "platform/ui/web_media/media_player.h"

#include "platform/rtl/reflection_builder.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>

namespace kv {

namespace {

// Qt reports milliseconds.
constexpr TMediaTime kMediaTimePerMs = MediaTimeScale / 1000;

void ChooseMediaBackend() {
    // Debian's Qt has both back ends; GStreamer's needs plug-in packages
    // the program does not bring, FFmpeg's plays with the libraries alone.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

} // namespace

KV_REFLECT_ENUM(TMediaState, "Unavailable", "Playing", "Stopped")

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TFmxObject(AOwner) {}

TMediaPlayer::~TMediaPlayer() {
    if (FPlayer) FPlayer->stop();
}

void TMediaPlayer::SetFileName(const QString& value) {
    FFileName = value;
    if (value.isEmpty()) {
        FPlayer.reset();
        // The audio output is a child of the player and was deleted with it, so the pointer must
        // not outlive the reset.
        FAudio = nullptr;
        return;
    }
    if (!FPlayer) {
        // The back end is chosen from the environment when Qt Multimedia first starts, so this has
        // to come before the player is made. A value already set is respected.
        ChooseMediaBackend();
        FPlayer = std::make_unique<QMediaPlayer>();
        FAudio = new QAudioOutput(FPlayer.get());
        // A volume set before there was a player takes effect here.
        FAudio->setVolume(FVolume);
        FPlayer->setAudioOutput(FAudio);
        QObject::connect(FPlayer.get(), &QMediaPlayer::errorOccurred, FPlayer.get(),
                         [this](QMediaPlayer::Error error) {
                             if (error != QMediaPlayer::NoError) FFailed = true;
                         });
    }
    FPlayer->stop();
    const QFileInfo file(value);
    // The back end may say nothing of a file that is not there.
    FFailed = !file.isFile();
    // An empty address unloads the previous file, so a missing one does not leave the old one
    // playable.
    FPlayer->setSource(FFailed ? QUrl() : QUrl::fromLocalFile(file.absoluteFilePath()));
}

TMediaState TMediaPlayer::State() const {
    if (!FPlayer || FFailed || FPlayer->source().isEmpty()) return TMediaState::Unavailable;
    switch (FPlayer->mediaStatus()) {
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia: return TMediaState::Unavailable;
    default: break;
    }
    // Qt's paused and stopped states both count as Stopped.
    return FPlayer->playbackState() == QMediaPlayer::PlayingState ? TMediaState::Playing
                                                                  : TMediaState::Stopped;
}

// One millisecond is 10000000 / 1000 = 10000 units, so 1500 ms gives 15000000.
TMediaTime TMediaPlayer::Duration() const {
    return FPlayer ? FPlayer->duration() * kMediaTimePerMs : 0;
}

TMediaTime TMediaPlayer::CurrentTime() const {
    return FPlayer ? FPlayer->position() * kMediaTimePerMs : 0;
}

void TMediaPlayer::SetCurrentTime(TMediaTime value) {
    // A negative time goes to the start, and the division drops parts of a millisecond: 15999
    // becomes 1.
    if (FPlayer) FPlayer->setPosition(std::max<TMediaTime>(0, value) / kMediaTimePerMs);
}

void TMediaPlayer::SetVolume(float value) {
    FVolume = std::clamp(value, 0.0f, 1.0f);
    if (FAudio) FAudio->setVolume(FVolume);
}

void TMediaPlayer::Play() {
    if (FPlayer && State() != TMediaState::Unavailable) FPlayer->play();
}

void TMediaPlayer::Stop() {
    // Pausing keeps the position, so a later Play goes on from there.
    if (FPlayer && FPlayer->playbackState() == QMediaPlayer::PlayingState) FPlayer->pause();
}

KV_REFLECT(TMediaPlayer) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("FileName", &TMediaPlayer::FileName, &TMediaPlayer::SetFileName);
    c.Published("Volume", &TMediaPlayer::Volume, &TMediaPlayer::SetVolume);
    // State and Duration have no setter; seeking goes through CurrentTime.
    c.Property("State", &TMediaPlayer::State);
    c.Property("Duration", &TMediaPlayer::Duration);
    c.Property("CurrentTime", &TMediaPlayer::CurrentTime, &TMediaPlayer::SetCurrentTime);
    c.Method("Play", &TMediaPlayer::Play);
    c.Method("Stop", &TMediaPlayer::Stop);
    c.Method("Clear", &TMediaPlayer::Clear);
}

} // namespace kv
