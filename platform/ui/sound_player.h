#pragma once
// Short sounds, played as the platform's simple sound call plays them: one
// player for the whole process, so a new sound stops the one still playing;
// the call returns at once and the sound goes on in the background. A file
// that does not play (missing, not a WAV file, no sound server running)
// plays nothing and reports nothing.
//
// The player goes through a sink that tests replace.

#include <QString>

namespace kv {

class TSoundSink {
public:
    virtual ~TSoundSink() = default;
    virtual void PlaySoundFile(const QString& AFileName) = 0;
};

// The sink sounds go to: the one installed, else Qt Multimedia's.
TSoundSink* SoundSink();
// Installs a sink (nil: back to Qt Multimedia's) and returns the one it
// replaced, which stays the caller's.
TSoundSink* SetSoundSink(TSoundSink* ASink);

// Starts AFileName on the process's player; user-interface thread only.
void PlaySoundFile(const QString& AFileName);

} // namespace kv
