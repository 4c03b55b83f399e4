#pragma once
// TAudioManager: the game form's list of sound files. A sound is added by
// its path and played by index or by name (the file name without folder
// and extension, compared ignoring ASCII letter case; the first of equal
// names wins). Playing returns at once; a new sound stops one still
// playing. Every operation turns an error it meets into a plain one whose
// message starts with the operation's prefix.

#include "platform/rtl/lists.h"

#include <QString>

namespace kv {

struct TSoundRec {
    QString SFilename; // the path as added
    QString SName;     // file name without extension: the key of lookups by name
    QString SNameExt;  // file name with extension
    std::int32_t SID = 0;
};
using PSoundRec = TSoundRec*;

class TAudioManager : public TObject {
    KV_OBJECT(TAudioManager, TObject)
public:
    TAudioManager();
    ~TAudioManager() override;
    TAudioManager(const TAudioManager&) = delete;
    TAudioManager& operator=(const TAudioManager&) = delete;

    // The new entry's index.
    int AddSound(const QString& ASoundFile);
    // An index at or above the count does nothing; a negative one is the
    // list's index error.
    void DeleteSound(int AIndex);
    void DeleteSound(const QString& AName);
    void PlaySound(int AIndex);
    void PlaySound(const QString& AName);
    int SoundsCount() const { return fSoundsList.Count(); }
    // Nil at or above the count; a negative index is the list's error.
    PSoundRec GetSoundFromIndex(int Aindex) const;

private:
    // The first entry named AName, or -1.
    int IndexOfName(const QString& AName) const;

    TList fSoundsList; // of PSoundRec, owned
};

} // namespace kv
