/*
 * Keeps a list of sound records and hands their paths to the sound player. The by-name calls look
 * up an index and go on through the by-index ones, and the work runs inside WithAudioErrorPrefix,
 * so a by-name failure carries two prefixes. The list holds bare pointers, so this class frees
 * each record itself.
 */
#include "shell/audio_manager.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/ui/sound_player.h"

#include <QFileInfo>

namespace kv {

namespace {

// Runs an operation; any error it raises comes out as a plain error whose
// message is the prefix and the error's own message.
template <class Operation> auto WithAudioErrorPrefix(const char* prefix, Operation&& operation) {
    // Exception is caught first to use its own Message; the text of other standard exceptions is
    // read as UTF-8.
    try {
        return operation();
    } catch (const Exception& e) {
        throw Exception(QString::fromLatin1(prefix) + e.Message());
    } catch (const std::exception& e) {
        throw Exception(QString::fromLatin1(prefix) + QString::fromUtf8(e.what()));
    }
}

PSoundRec SoundAt(const TList& list, int index) {
    return static_cast<PSoundRec>(list.Get(index));
}

} // namespace

TAudioManager::TAudioManager() {
    WithAudioErrorPrefix("[TAudioManager.Create] : ", [] {});
}

TAudioManager::~TAudioManager() {
    // A destructor cannot raise: the wrapped error ends here.
    try {
        WithAudioErrorPrefix("[TAudioManager.Destroy] : ", [this] {
            // The records go before Clear, which would otherwise drop the last pointers to them.
            for (int i = fSoundsList.Count() - 1; i >= 0; --i) delete SoundAt(fSoundsList, i);
            fSoundsList.Clear();
        });
    } catch (const Exception&) {
    }
}

int TAudioManager::AddSound(const QString& ASoundFile) {
    return WithAudioErrorPrefix("[TAudioManager.AddSound] : ", [&] {
        auto* sound = new TSoundRec;
        sound->SFilename = ASoundFile;
        sound->SNameExt = QFileInfo(ASoundFile).fileName();
        // The last dot counts: "ding.loud.wav" is found as "ding.loud", and a name without a dot
        // is kept whole.
        const qsizetype dot = sound->SNameExt.lastIndexOf(u'.');
        sound->SName = dot < 0 ? sound->SNameExt : sound->SNameExt.left(dot);
        return fSoundsList.Add(sound);
    });
}

void TAudioManager::DeleteSound(int AIndex) {
    WithAudioErrorPrefix("[TAudioManager.DeleteSound] : ", [&] {
        // A negative index passes this test and fails in SoundAt, before anything is freed.
        if (AIndex >= fSoundsList.Count()) return;
        delete SoundAt(fSoundsList, AIndex);
        fSoundsList.Delete(AIndex);
    });
}

void TAudioManager::DeleteSound(const QString& AName) {
    WithAudioErrorPrefix("[TAudioManager.DeleteSound] : ", [&] {
        const int i = IndexOfName(AName);
        if (i >= 0) DeleteSound(i);
    });
}

void TAudioManager::PlaySound(int AIndex) {
    WithAudioErrorPrefix("[Unknown Name] : ", [&] {
        if (AIndex >= fSoundsList.Count()) return;
        PlaySoundFile(SoundAt(fSoundsList, AIndex)->SFilename);
    });
}

void TAudioManager::PlaySound(const QString& AName) {
    // A failure of the by-index play comes out with both prefixes.
    WithAudioErrorPrefix("[TAudioManager.PlaySound] : ", [&] {
        const int i = IndexOfName(AName);
        if (i >= 0) PlaySound(i);
    });
}

// The record still belongs to the manager, so the pointer is good only until that sound is
// deleted.
PSoundRec TAudioManager::GetSoundFromIndex(int Aindex) const {
    if (Aindex >= fSoundsList.Count()) return nullptr;
    return SoundAt(fSoundsList, Aindex);
}

int TAudioManager::IndexOfName(const QString& AName) const {
    for (int i = 0; i < fSoundsList.Count(); ++i)
        if (SameText(SoundAt(fSoundsList, i)->SName, AName)) return i;
    return -1;
}

} // namespace kv
