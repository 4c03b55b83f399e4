#include "platform/ui/sound_player.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace kv {

namespace {

// QSoundEffect plays WAV files through the audio server (PulseAudio, or
// PipeWire's PulseAudio service); without a server it stays silent.
class TQtSoundSink : public TSoundSink {
public:
    void PlaySoundFile(const QString& AFileName) override {
        QSoundEffect* effect = Effect();
        if (!effect) return;
        effect->stop();
        effect->setSource(QUrl::fromLocalFile(AFileName));
        // Loading is asynchronous: a play asked for before it ends starts
        // once the file is loaded, and never for a file that fails to load.
        effect->play();
    }

private:
    // Made on first use and freed with the application object, before Qt
    // Multimedia goes.
    QSoundEffect* Effect() {
        if (!FEffect) {
            QCoreApplication* app = QCoreApplication::instance();
            if (!app) return nullptr;
            FEffect = new QSoundEffect(app);
        }
        return FEffect;
    }

    QPointer<QSoundEffect> FEffect;
};

TQtSoundSink& QtSoundSink() {
    static TQtSoundSink sink;
    return sink;
}

TSoundSink* gInstalledSink = nullptr;

} // namespace

TSoundSink* SoundSink() {
    return gInstalledSink ? gInstalledSink : &QtSoundSink();
}

TSoundSink* SetSoundSink(TSoundSink* ASink) {
    TSoundSink* previous = gInstalledSink;
    gInstalledSink = ASink;
    return previous;
}

void PlaySoundFile(const QString& AFileName) {
    SoundSink()->PlaySoundFile(AFileName);
}

} // namespace kv
