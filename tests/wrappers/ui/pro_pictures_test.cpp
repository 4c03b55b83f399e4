// Pictures from the web: file names, downloads with their three attempts,
// loading through the picture folder, the ring, and the refusals that
// keep downloads inside their folder and away from project files.

#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "tests/support/test_paths.h"
#include "tests/support/cloudsim.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_pictures.h"
#include "wrappers/ui/ui_script_classes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::pro;
using kv::test::TCloudSimWorld;

namespace {

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the message of the library's exception, or a marker text that matches no expected
// message, so a call that fails to raise shows up as an ordinary mismatch. Exceptions of other
// types pass through.
QString ExpectRaise(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

// The pauses between attempts, recorded in place of sleeping.
QList<int> Sleeps;
void RecordSleep(int ms) {
    Sleeps << ms;
}

// World answers the picture requests, logs them and can be told to fail; Root holds the files. The
// tests compare the requests World received, the pauses in Sleeps and the files on disk. Being
// members, World and Root exist before SetUp and outlive TearDown.
class ProPictures : public kv::test::ProForm {
protected:
    void SetUp() override {
        AddWrapperControlClasses();
        // Qt's test mode moves the standard folders, the cache among them, away from the user's
        // own.
        QStandardPaths::setTestModeEnabled(true);
        Sleeps.clear();
        Previous = SetSleepProc(&RecordSleep);
        // The ring and Sleeps outlive a test, so both are emptied here for the counts to start
        // from zero.
        ClearPictureCache();
    }
    void TearDown() override {
        SetSleepProc(Previous);
        ForgetProjectFilesPath();
        FreeScriptEnvironment();
        SetProjectsPath(QString());
    }
    // A project open, so its files folder is the picture folder.
    QString OpenProject() {
        // The path and the two identifiers are set before LoadByProject, which opens the project
        // they name; PictureFolder() then gives that project's folder.
        SetProjectsPath(Root.filePath(QStringLiteral("Projects")));
        ResetScriptEnvironment();
        AppObject()->Firm_GUID = QStringLiteral("{A1000000-0000-4000-8000-000000000001}");
        AppObject()->Project_GUID = QStringLiteral("{B2000000-0000-4000-8000-000000000002}");
        AppObject()->LoadByProject();
        return PictureFolder();
    }
    int Gets(const char* name) const {
        int n = 0;
        for (const auto& call : World.Calls())
            if (call.value("op", "") == "GET" &&
                QString::fromStdString(call.value("path", "")).contains(QLatin1String(name)))
                ++n;
        return n;
    }
    QString Url(const char* name) const {
        return World.Url(QStringLiteral("/static/") + QLatin1String(name));
    }

    TCloudSimWorld World{QStringLiteral("pictures")};
    QTemporaryDir Root;
    TSleepProc Previous = nullptr;
};

} // namespace

TEST(ProPictureTexts, FileNamesAndFieldTexts) {
    // The name is what follows the last slash or backslash. A query stays part of it, an address
    // ending in a slash gives an empty name, and a slash in first position is kept with the name.
    const struct {
        const char* Url;
        const char* Name;
    } names[] = {
        {"http://h/a/b/pic.png", "pic.png"},         {"pic.png", "pic.png"},    {"/pic.png", "/pic.png"},
        {"http://h/p.png?v=2&w=3", "p.png?v=2&w=3"}, {"C:\\x\\y.jpg", "y.jpg"}, {"http://h/dir/", ""},
    };
    for (const auto& row : names)
        EXPECT_EQ(FileNameFromURL(row.Url), QString::fromLatin1(row.Name)) << row.Url;

    // Pairs are accepted without the braces around them, and numbers come back as written, 12.50
    // and not 12.5. A missing key and text that is not JSON both give an empty string.
    const struct {
        const char* Json;
        const char* Key;
        const char* Text;
    } fields[] = {
        {"\"a\":1", "a", "1"},
        {"{\"a\":\"x y\",\"b\":true}", "b", "true"},
        {"{\"a\":\"x y\"}", "a", "x y"},
        {"\"a\":12.50", "a", "12.50"},
        {"\"a\":1", "z", ""},
        {"\"k\":\"a\"", "a", ""}, // the quoted key occurs as a value only
        {"not json \"a\"", "a", ""},
        {"", "a", ""},
    };
    for (const auto& row : fields)
        EXPECT_EQ(JSONFieldText(row.Json, row.Key), QString::fromLatin1(row.Text)) << row.Json;
}

TEST_F(ProPictures, AFailingServerCostsThreeAttemptsAndTwoPausesAMissingFileOne) {
    // Without a times entry the fault applies to every matching request, so all three attempts get
    // the 500.
    World.Faults(R"([{"match":"blue.png","status":500}])");
    const QString url = Url("blue.png");
    const QString path = Root.filePath(QStringLiteral("blue.png"));
    EXPECT_EQ(ExpectRaise([&] { DownloadFile(url, path); }),
              url + " Download failed after multiple attempts: HTTP error 500: Internal Server Error");
    // Three requests with a pause of 1000 after the first and the second; none follows the last,
    // when there is nothing left to wait for.
    EXPECT_EQ(Gets("blue.png"), 3);
    EXPECT_EQ(Sleeps, (QList<int>{1000, 1000}));
    EXPECT_FALSE(QFile::exists(path));

    Sleeps.clear();
    EXPECT_EQ(ExpectRaise([&] { DownloadFile(Url("missing.png"), path); }),
              Url("missing.png") + " Download failed: HTTP error 404: Not Found");
    EXPECT_EQ(Gets("missing.png"), 1);
    EXPECT_TRUE(Sleeps.isEmpty());

    World.Faults(R"([{"match":"red.png","empty":true,"times":3}])");
    Sleeps.clear();
    EXPECT_TRUE(
        ExpectRaise([&] {
            DownloadFile(Url("red.png"), path);
        }).endsWith(" Download failed after multiple attempts: Downloaded file is empty or corrupted."));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ProPictures, AFailedAttemptLeavesNothingInTheSavedFile) {
    World.Faults(R"([{"match":"red.png","status":500,"body":"first attempt's body","times":1}])");
    const QString path = Root.filePath(QStringLiteral("red.png"));
    EXPECT_TRUE(DownloadFile(Url("red.png"), path));
    // Compared byte for byte with the served file: the error body of the first attempt would show
    // up here if the second were written after it.
    EXPECT_EQ(ReadFile(path),
              ReadFile(kv::test::SourcePath(QStringLiteral("tools/cloudsim/fixtures/pictures/static/red.png"))));
    EXPECT_EQ(Gets("red.png"), 2);
    EXPECT_EQ(Sleeps.size(), 1);
}

TEST_F(ProPictures, PicturesAreFetchedOnceIntoTheProjectFolder) {
    const QString folder = OpenProject();
    ASSERT_FALSE(folder.isEmpty());
    TBitmap bitmap;
    LoadImageFromURL(folder, Url("green.jpg"), &bitmap);
    EXPECT_EQ(bitmap.Width(), 10);
    LoadImageFromURL(folder, Url("green.jpg"), &bitmap);
    EXPECT_EQ(Gets("green.jpg"), 1) << "the second load reads the file";
    // Both loads put an entry into the ring, the one from the network and the one from the file.
    EXPECT_EQ(PictureCacheCount(), 2);

    // The file is named after the whole address; the query stays in its name.
    LoadImageFromURL(folder, Url("red.png?v=2"), &bitmap);
    // The end of the name is the address's file name with its query; the part before it depends on
    // the rest of the address, which keeps equal names from two hosts apart.
    const QString red = PicturePath(folder, Url("red.png?v=2"));
    EXPECT_TRUE(QFile::exists(red));
    EXPECT_TRUE(red.startsWith(folder)) << red.toStdString();
    EXPECT_TRUE(red.endsWith("-red.png?v=2")) << red.toStdString();
    EXPECT_NE(PicturePath(folder, Url("red.png")), PicturePath(folder, "http://127.0.0.2/static/red.png"))
        << "one name from two hosts is two files";

    // A broken download goes, so it is fetched again.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(ExpectRaise([&] {
                        LoadImageFromURL(folder, Url("broken.png"), &bitmap);
                    }).startsWith("Error loading image: "));
    EXPECT_FALSE(QFile::exists(PicturePath(folder, Url("broken.png"))));
    EXPECT_EQ(Gets("broken.png"), 2);

    // A file that was there before, and the project's file of the
    // address's name, are not deleted.
    for (const QString& path : {PicturePath(folder, Url("report.pdf")), folder + "report.pdf"}) {
        QFile asset(path);
        ASSERT_TRUE(asset.open(QIODevice::WriteOnly));
        asset.write("the project's own report");
    }
    // The existing file is taken instead of a download, hence no request, and it does not decode.
    // The load did not create it and so must not delete it.
    EXPECT_TRUE(ExpectRaise([&] {
                    LoadImageFromURL(folder, Url("report.pdf"), &bitmap);
                }).startsWith("Error loading image: "));
    EXPECT_EQ(ReadFile(PicturePath(folder, Url("report.pdf"))), QByteArray("the project's own report"));
    EXPECT_EQ(ReadFile(folder + "report.pdf"), QByteArray("the project's own report"));
    EXPECT_EQ(Gets("report.pdf"), 0);
}

TEST_F(ProPictures, NamesThatLeaveOrNameTheFolderAreRefused) {
    const QString folder = OpenProject();
    TBitmap bitmap;
    // The names that result are empty, "..", "." and "/x". The first and the third would stand for
    // the folder itself and the second for the one above it.
    for (const char* url :
         {"http://127.0.0.1:1/static/", "http://127.0.0.1:1/..", "http://127.0.0.1:1/.", "/x"})
        EXPECT_TRUE(ExpectRaise([&] {
                        LoadImageFromURL(folder, QString::fromLatin1(url), &bitmap);
                    }).startsWith("Error loading image: "))
            << url;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
}

TEST_F(ProPictures, WithoutAFolderPicturesGoUnderTheCacheNeverTheCurrentDirectory) {
    TBitmap bitmap;
    LoadImageFromURL(QString(), Url("blue.png"), &bitmap);
    const QString cached = PicturePath(QString(), Url("blue.png"));
    EXPECT_TRUE(cached.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                  QStringLiteral("/pictures/")))
        << cached.toStdString();
    EXPECT_TRUE(QFile::exists(cached));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("blue.png"))));
    // The cache folder lies outside Root, so this file is removed by hand.
    QFile::remove(cached);
}

TEST_F(ProPictures, TheRingKeepsTheLastHundredAndReplacesTheOldestFirst) {
    TBitmap bitmap(2, 2);
    // u0 to u99 fill slots 0 to 99; u100 then replaces slot 0 and u101 slot 1. That leaves u2 as
    // the oldest entry, and the position names the last slot written, 1.
    for (int i = 0; i < 102; ++i) CacheBitmap(QStringLiteral("u%1").arg(i), &bitmap);
    EXPECT_EQ(PictureCacheCount(), 100);
    EXPECT_EQ(PictureCacheUrl(0), "u100");
    EXPECT_EQ(PictureCacheUrl(1), "u101");
    EXPECT_EQ(PictureCacheUrl(2), "u2");
    EXPECT_EQ(PictureCachePosition(), 1);
    EXPECT_NE(PictureCacheBitmap(0), &bitmap) << "a copy";
    TBitmap empty;
    EXPECT_EQ(ExpectRaise([&] { CacheBitmap("e", &empty); }), "Invalid bitmap provided for caching.");
    EXPECT_EQ(PictureCacheCount(), 100);
}

TEST_F(ProPictures, AnImageShowsItsPictureByAddress) {
    // No project: the kit fetches the address itself, and no file is made.
    auto* image = Make<TKvProImage>();
    image->kvSetImage(Url("red.png"));
    EXPECT_EQ(image->Picture()->Url(), Url("red.png"));
    EXPECT_TRUE(kv::test::SpinUntil([&] { return !image->Picture()->IsEmpty(); }, 5000));
    EXPECT_EQ(image->Picture()->Bitmap()->Width(), 8);
    EXPECT_FALSE(QFile::exists(PicturePath(QString(), Url("red.png"))));

    // A project: from its folder, downloaded once.
    const QString folder = OpenProject();
    auto* shown = Make<TKvProImage>();
    shown->kvSetImage(Url("blue.png"));
    EXPECT_EQ(shown->Picture()->FileName(), PicturePath(folder, Url("blue.png")));
    // No wait is needed here: with a project open, the bitmap can be read as soon as kvSetImage
    // returns.
    EXPECT_EQ(shown->Picture()->Bitmap()->Width(), 4);

    // A button's record loads its source on every apply, the second time
    // from the file.
    auto* button = Make<TKvProButton>();
    button->SetPictureSourcePath(folder);
    TKVProSettings record;
    record.PictureSource = Url("green.jpg");
    // The ring may already hold entries from the loads above, so only the increase is checked. Two
    // applies add two entries but cost one request.
    const int ringBefore = PictureCacheCount();
    button->SetkvProSettings(&record);
    button->SetkvProSettings(&record);
    EXPECT_EQ(PictureCacheCount(), ringBefore + 2);
    EXPECT_EQ(Gets("green.jpg"), 1);
    EXPECT_FALSE(button->NormalPicture()->IsEmpty());
}
