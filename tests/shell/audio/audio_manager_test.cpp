// The sound list: names from paths, lookups by name, deletion and play by
// index and name, and the error prefixes, on a sink that records what
// would play.

#include "platform/rtl/exceptions.h"
#include "platform/ui/sound_player.h"
#include "shell/audio_manager.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Replaces real playback with a sink that lists the file names it is given, so the sound list can
// be tested without a device. The fixture installs the sink before each test and puts the previous
// one back afterwards. A play runs from the sound list to the sink, and an error raised in the
// sink travels back the same way, gaining a prefix at each wrapping operation.
class TRecordingSink : public TSoundSink {
public:
    void PlaySoundFile(const QString& AFileName) override {
        // A failure text makes the play raise before anything is recorded, so Played holds
        // successful plays only.
        if (!FFailure.isEmpty()) throw Exception(FFailure);
        Played << AFileName;
    }
    QStringList Played;
    QString FFailure;
};

class AudioManager_ : public ::testing::Test {
protected:
    void SetUp() override { FPrevious = SetSoundSink(&FSink); }
    // The sink is a member of the fixture and dies with it, so the global pointer must not be left
    // on it.
    void TearDown() override { SetSoundSink(FPrevious); }

    // Returns the message of the error raised, or a fixed text if none was, so that a missing
    // error shows up as a plain mismatch in the caller's comparison.
    template <class Call> QString ErrorOf(Call&& call) {
        try {
            call();
        } catch (const Exception& e) {
            EXPECT_EQ(e.ClassName(), "Exception") << "a plain error, whatever was caught";
            return e.Message();
        }
        return QStringLiteral("(nothing raised)");
    }

    TRecordingSink FSink;
    TSoundSink* FPrevious = nullptr;
    TAudioManager FSounds;
};

TEST_F(AudioManager_, SoundsAreNamedByTheirFileAndPlayedByIndexOrName) {
    EXPECT_EQ(FSounds.AddSound("/games/sounds/Boom.wav"), 0);
    // Only the last extension is cut from the name: "laser.shot.wav" gives "laser.shot". A name
    // with neither folder nor extension, like "Click", is kept whole in both fields.
    EXPECT_EQ(FSounds.AddSound("/games/sounds/laser.shot.wav"), 1);
    EXPECT_EQ(FSounds.AddSound("Click"), 2);
    ASSERT_EQ(FSounds.SoundsCount(), 3);
    struct TRow {
        int Index;
        const char* Name;
        const char* NameExt;
    } rows[] = {{0, "Boom", "Boom.wav"}, {1, "laser.shot", "laser.shot.wav"}, {2, "Click", "Click"}};
    for (const TRow& row : rows) {
        PSoundRec sound = FSounds.GetSoundFromIndex(row.Index);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->SName, row.Name);
        EXPECT_EQ(sound->SNameExt, row.NameExt);
    }
    EXPECT_EQ(FSounds.GetSoundFromIndex(0)->SFilename, "/games/sounds/Boom.wav");
    // An index past the end gives null, while a negative one raises, as the error test shows.
    EXPECT_EQ(FSounds.GetSoundFromIndex(3), nullptr) << "an index at the count";

    FSounds.PlaySound("boom");
    FSounds.PlaySound(1);
    FSounds.PlaySound(3);
    FSounds.PlaySound("nothing");
    EXPECT_EQ(FSink.Played, QStringList({"/games/sounds/Boom.wav", "/games/sounds/laser.shot.wav"}))
        << "names ignore letter case; unknown names and indexes play nothing";
}

TEST_F(AudioManager_, DeletingByNameTakesTheFirstAndAnIndexAtTheCountDoesNothing) {
    FSounds.AddSound("/a/Boom.wav");
    FSounds.AddSound("/b/Boom.wav");
    FSounds.AddSound("/c/Bell.wav");
    // Three sounds have indexes 0 to 2, so 3 is ignored.
    FSounds.DeleteSound(3);
    EXPECT_EQ(FSounds.SoundsCount(), 3);
    // Both Boom entries match; the one from /a goes, which the remaining path /b/Boom.wav proves.
    FSounds.DeleteSound("BOOM");
    ASSERT_EQ(FSounds.SoundsCount(), 2);
    EXPECT_EQ(FSounds.GetSoundFromIndex(0)->SFilename, "/b/Boom.wav");
    FSounds.DeleteSound(0);
    EXPECT_EQ(FSounds.GetSoundFromIndex(0)->SName, "Bell") << "later entries move down";
    FSounds.DeleteSound("Missing");
    EXPECT_EQ(FSounds.SoundsCount(), 1);
}

TEST_F(AudioManager_, ErrorsComeOutWithTheOperationsPrefixes) {
    FSounds.AddSound("/a/Boom.wav");
    // The list's own EListError is caught and raised again as a plain Exception with the
    // operation's prefix in front.
    EXPECT_EQ(ErrorOf([&] { FSounds.DeleteSound(-1); }),
              "[TAudioManager.DeleteSound] : List index out of bounds (-1)");
    EXPECT_EQ(ErrorOf([&] { FSounds.PlaySound(-1); }), "[Unknown Name] : List index out of bounds (-1)");
    EXPECT_THROW(FSounds.GetSoundFromIndex(-1), EListError) << "unwrapped";

    // From here the index is valid and the sink itself fails, so the prefixes are seen on an error
    // from outside the list.
    FSink.FFailure = "no device";
    EXPECT_EQ(ErrorOf([&] { FSounds.PlaySound(0); }), "[Unknown Name] : no device");
    EXPECT_EQ(ErrorOf([&] { FSounds.PlaySound("boom"); }),
              "[TAudioManager.PlaySound] : [Unknown Name] : no device")
        << "the by-name play wraps the by-index one's message again";
    // Neither the refused deletion nor the failed plays changed the list.
    EXPECT_EQ(FSounds.SoundsCount(), 1);
}

} // namespace
