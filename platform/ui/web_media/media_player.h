#pragma once
// TMediaPlayer: plays a sound or video file (FileName) on Qt Multimedia,
// without a picture of its own. A missing or unplayable file leaves it
// Unavailable. Times are in units of 100 ns
// (MediaTimeScale per second). State is Unavailable without a playable
// file, Playing while it plays, Stopped otherwise; Stop halts where it is
// (CurrentTime := 0 goes back to the start), the end of the file stops.
// With no sound device the file still plays, unheard.

#include "platform/rtl/reflection_values.h"
#include "platform/ui/fmx_object.h"

#include <memory>

class QMediaPlayer;
class QAudioOutput;

namespace kv {

using TMediaTime = std::int64_t;
constexpr TMediaTime MediaTimeScale = 10000000;

enum class TMediaState : std::uint8_t { Unavailable, Playing, Stopped };
const TTypeInfo* KvTypeInfo(const TMediaState*);

class TMediaPlayer : public TFmxObject {
    KV_OBJECT(TMediaPlayer, TFmxObject)
public:
    explicit TMediaPlayer(TComponent* AOwner);
    ~TMediaPlayer() override;

    const QString& FileName() const { return FFileName; }
    // Opens the file (relative names from the working folder); an empty
    // name closes it.
    void SetFileName(const QString& value);
    TMediaState State() const;
    TMediaTime Duration() const;
    TMediaTime CurrentTime() const;
    void SetCurrentTime(TMediaTime value);
    // 0 to 1.
    float Volume() const { return FVolume; }
    void SetVolume(float value);

    void Play();
    void Stop();
    // Closes the file.
    void Clear() { SetFileName(QString()); }

private:
    QString FFileName;
    std::unique_ptr<QMediaPlayer> FPlayer;
    QAudioOutput* FAudio = nullptr;
    float FVolume = 1;
    // The file is missing or cannot be played.
    bool FFailed = false;
};

} // namespace kv
