// Pictures fetched from addresses into folders and kept in the picture
// cache, against the cloud stand-in's fixture files and its fault rules.

#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "shell/bitmap_cache.h"
#include "shell/picture_files.h"
#include "shell/public_ip_info.h"
#include "tests/support/cloudsim.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using kv::test::TCloudSimWorld;

namespace {

QByteArray FixtureFile(const char* name) {
    QFile f(kv::test::SourcePath(QStringLiteral("tools/cloudsim/fixtures/road/static/")) + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a new instance, and with it an empty folder and its own call log. Policy and
// sleep routine are global, so TearDown must put back what SetUp saved or later tests would run
// with changed values.
class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSaved = PictureDownloadPolicy();
        // With no pause and a sleep routine that does nothing, ten failed attempts cost no waiting
        // time.
        PictureDownloadPolicy().PauseMs = 0;
        FSleep = SetSleepProc([](int) {});
    }
    void TearDown() override {
        PictureDownloadPolicy() = FSaved;
        SetSleepProc(FSleep);
    }
    // The trailing slash matters because file names are appended to this string directly.
    QString Folder() const { return FDir.path() + QLatin1Char('/'); }
    // The GETs of paths that contain part.
    int Gets(const char* part) const {
        int count = 0;
        // Every logged GET counts, including those answered with an error, so the result is the
        // number of attempts rather than of successes.
        for (const auto& call : World.Calls())
            if (call.value("op", "") == "GET" && call.value("path", "").find(part) != std::string::npos) ++count;
        return count;
    }
    TCloudSimWorld World{QStringLiteral("road")};
    QTemporaryDir FDir;

private:
    TDownloadPolicy FSaved;
    TSleepProc FSleep = nullptr;
};

TEST_F(PictureFilesTest, TheSecondGetBitmapOfAnAddressIsServedFromTheCache) {
    const QString url = World.Url(QStringLiteral("/static/logo.png"));
    std::unique_ptr<TBitmap> first(GetBitmap(url, Folder()));
    ASSERT_EQ(first->Width(), 48);
    EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("logo.png")));
    first.reset(); // the caller's copy goes; the cache keeps its own
    // With the caller's copy and the file both gone, only the cache can answer without a new GET.
    QFile::remove(Folder() + QStringLiteral("logo.png"));
    // The upper-case address doubles as a check: a case-sensitive lookup would miss, download
    // again and raise the GET count.
    std::unique_ptr<TBitmap> second(GetBitmap(url.toUpper(), Folder())); // names ignore letter case
    EXPECT_EQ(second->Width(), 48);
    EXPECT_EQ(Gets("logo.png"), 1) << "neither the network nor the disk";
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("logo.png")));
}

TEST_F(PictureFilesTest, AFilePresentIsNotDownloadedAgain) {
    const QString url = World.Url(QStringLiteral("/static/present.png"));
    // A 4 by 3 picture made here, so a width of 4 shows that the pixels came from the folder.
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(Folder() + QStringLiteral("present.png")));
    TBitmap bitmap;
    LoadImageFile(Folder(), url, &bitmap);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(Gets("present.png"), 0);
    // Loading from disk fills the cache too, not only a download.
    ASSERT_NE(FindCachedBitmap(url), nullptr);
}

TEST_F(PictureFilesTest, A404IsTriedOnceAndRaisesWithTheAddressFirstAServerErrorTenTimes) {
    const QString url = World.Url(QStringLiteral("/static/missing.png"));
    try {
        std::unique_ptr<TBitmap> bitmap(GetBitmap(url, Folder()));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), url + QStringLiteral(" Download failed: HTTP error 404: Not Found"));
    }
    EXPECT_EQ(Gets("missing.png"), 1) << "another attempt would get the same answer";
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("missing.png")));

    // The rule sets no number of times, so it holds for every request and uses up all the
    // attempts.
    World.Faults(R"([{"match":"logo.png","status":502}])");
    const QString logo = World.Url(QStringLiteral("/static/logo.png"));
    try {
        EnsureAsset(Folder(), logo);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), logo + QStringLiteral(" Download failed after multiple attempts: HTTP error 502: Bad Gateway"));
    }
    // The test leaves the policy's attempt count alone, so ten is the value in force without any
    // override.
    EXPECT_EQ(Gets("logo.png"), 10);
}

TEST_F(PictureFilesTest, AFailedAttemptThenAGoodOneLeavesExactlyTheGoodContent) {
    const QString url = World.Url(QStringLiteral("/static/logo.png"));
    const QString path = Folder() + QStringLiteral("logo.png");
    // Only the first request gets the 500 and its body. If that body were kept or appended to, the
    // comparison with the fixture's bytes would fail.
    World.Faults(R"([{"match":"logo.png","times":1,"status":500,"body":"broken"}])");
    EXPECT_TRUE(DownloadFile(url, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), FixtureFile("logo.png"));
    EXPECT_EQ(Gets("logo.png"), 2);
}

TEST_F(PictureFilesTest, AnEmptyBodyIsAFailureAndAnEmptyAssetIsDeleted) {
    const QString url = World.Url(QStringLiteral("/static/notes.txt"));
    World.Faults(R"([{"match":"notes.txt","empty":true}])");
    // Two attempts are enough to reach the message that follows repeated failure.
    PictureDownloadPolicy().Attempts = 2;
    try {
        EnsureAsset(Folder(), url);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("attempts: Downloaded file is empty or corrupted.")))
            << e.Message().toStdString();
    }
    // A file that is there but empty counts as broken.
    QFile empty(Folder() + QStringLiteral("blank.bin"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    try {
        EnsureAsset(Folder(), World.Url(QStringLiteral("/static/blank.bin")));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Downloaded asset is empty or corrupted: ") +
                                   World.Url(QStringLiteral("/static/blank.bin")));
    }
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("blank.bin")));
}

// The text file downloads without trouble but cannot be decoded as a picture. Two GETs in two
// rounds show one download per call and no retry after a failed decode. Had the bad file stayed,
// the second round would have found it and sent nothing.
TEST_F(PictureFilesTest, APictureThatDoesNotLoadIsDeletedAndFetchedAgainNextTime) {
    const QString url = World.Url(QStringLiteral("/static/notes.txt"));
    for (int round = 0; round < 2; ++round) {
        TBitmap bitmap;
        try {
            LoadImageFile(Folder(), url, &bitmap);
            FAIL() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error loading image: "))) << e.Message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("notes.txt")));
    }
    EXPECT_EQ(Gets("notes.txt"), 2);
    EXPECT_EQ(FindCachedBitmap(url), nullptr);
}

// The name starts after the last slash or backslash and keeps a query such as ?v=2. A slash in
// first position does not split, so "/rooted.png" comes back whole, yet "/" alone is refused.
TEST(PictureNames, TheFileNameIsTheAddressesLastPart) {
    const struct {
        const char* Url;
        const char* Name;
    } rows[] = {{"https://h/media/a.png", "a.png"}, {"plain.png", "plain.png"}, {"/rooted.png", "/rooted.png"},
                {"C:\\pics\\b.jpg", "b.jpg"},        {"https://h/x.png?v=2", "x.png?v=2"}};
    for (const auto& row : rows) EXPECT_EQ(UrlFileName(QLatin1String(row.Url)), QLatin1String(row.Name)) << row.Url;
    // A last part that names the folder itself or its parent is refused.
    for (const char* url : {"https://h/media/", "https://h/media/..", "https://h/.", "..", "/"}) {
        try {
            UrlFileName(QLatin1String(url));
            ADD_FAILURE() << url;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid file name in address: ") + QLatin1String(url));
        }
    }
    // Minus one keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(FileSizeOf(QStringLiteral("/no/such/file")), -1);
}

TEST(BitmapCache, KeepsAHundredPicturesAndReplacesTheOldestFirst) {
    TBitmap picture(2, 2);
    picture.Clear(TAlphaColors::Blue);
    const auto name = [](int i) { return QStringLiteral("ring://%1").arg(i); };
    for (int i = 0; i < 100; ++i) CacheBitmap(name(i), &picture);
    EXPECT_EQ(CachedBitmapCount(), BitmapCacheCapacity);
    CacheBitmap(name(100), &picture);
    EXPECT_EQ(FindCachedBitmap(name(0)), nullptr) << "the 101st replaces the first";
    EXPECT_NE(FindCachedBitmap(name(1)), nullptr);
    CacheBitmap(name(101), &picture);
    EXPECT_EQ(FindCachedBitmap(name(1)), nullptr) << "the 102nd the second";
    EXPECT_NE(FindCachedBitmap(QStringLiteral("RING://100")), nullptr) << "names ignore letter case";

    // A name stored twice: the first entry answers.
    TBitmap other(3, 3);
    CacheBitmap(QStringLiteral("twice"), &picture);
    CacheBitmap(QStringLiteral("twice"), &other);
    // Width 2 is the first picture, so storing under a name already present does not change what a
    // lookup returns.
    EXPECT_EQ(FindCachedBitmap(QStringLiteral("twice"))->Width(), 2);

    TBitmap empty;
    // A bitmap without a size is refused just like a null pointer. The casts give both list items
    // one type, which the loop needs.
    for (const TBitmap* bad : {static_cast<const TBitmap*>(nullptr), static_cast<const TBitmap*>(&empty)}) {
        try {
            CacheBitmap(QStringLiteral("bad"), bad);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid bitmap provided for caching."));
        }
    }
}

TEST(PublicIpInfo, AnswersByKindAndTheBodyWhenItIsNoJson) {
    TCloudSimWorld world;
    TPublicIpInfoSource source;
    source.Url = world.Url(QStringLiteral("/ipinfo/json"));
    EXPECT_EQ(GetPublicIpInfo(QStringLiteral("I"), source), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(GetPublicIpInfo(QStringLiteral("S"), source), QStringLiteral("Loopback;127.0.0.1;Kavrena Stand-in"));
    EXPECT_TRUE(GetPublicIpInfo(QStringLiteral("X"), source).contains(QStringLiteral("\"org\"")));
    world.Faults(R"([{"match":"ipinfo","body":"not json"}])");
    EXPECT_EQ(GetPublicIpInfo(QStringLiteral("I"), source), QStringLiteral("not json"));
    // The answer identifies the user: never over plain http to another host.
    source.Url = QStringLiteral("http://example.invalid/json");
    EXPECT_EQ(GetPublicIpInfo(QStringLiteral("I"), source), QString());
}

} // namespace
