// The asset downloader against the stand-in's asset server: retries and
// their pauses, empty and oversized bodies, pictures that do not load, the
// file names it makes and refuses, and downloads that break off.

#include "cloud/asset_downloader.h"
#include "cloud_test_support.h"
#include "platform/crypto/digests.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::test;

namespace {

// Runs the downloader against a local asset server that can be told to fail, and checks the
// returned path or message, the number of requests and the files left in the folder. The fixture
// gives each test its own temporary folder and replaces the pause between attempts with a
// recorder, so retries take no time and their lengths can be compared. Faults are set before the
// call they are meant for; one with a "times" count wears off, one without it stays. The last test
// needs no server and checks how links and extensions are worked out.
class AssetDownloader : public CloudWorldTest {
protected:
    void SetUp() override {
        CloudWorldTest::SetUp();
        // The share hosts are settings, put in place before the downloader is made. Made-up names
        // keep the tests away from real services.
        Adjust([](TCloudSettings& s) {
            s.FileShareHost = QStringLiteral("share.example");
            s.DropboxHost = QStringLiteral("dropbox.example");
        });
        Downloader = std::make_unique<TAssetDownloader>(FDir.filePath(QStringLiteral("Projects/F/P")));
        // The downloader calls this instead of waiting; each entry in Pauses is one wait between
        // two attempts.
        Downloader->SetPause([this](int ms) { Pauses.push_back(ms); });
    }
    QString Static(const char* name) const {
        return World->Url(QStringLiteral("/static/") + QLatin1String(name));
    }
    // Counts the logged requests for exactly this path, so each retry counts by itself.
    std::size_t Gets(const char* name) const {
        std::size_t n = 0;
        for (const auto& c : World->Calls())
            n += c.value("op", "") == "GET" && c.value("path", "") == std::string("/static/") + name;
        return n;
    }
    // Turns an expected exception into its text. If nothing is thrown it gives "<no error>", which
    // matches no expected message, so a missing failure shows up in the comparison. Without a name
    // the downloader derives one from the address.
    QString Failure(const QString& url, const QString& name = QString()) {
        try {
            Downloader->LoadAsset(url, name);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }
    // Hidden files are listed too, so a partial download under a dotted name would not go
    // unnoticed.
    QStringList Files() const { return QDir(Downloader->BasePath()).entryList(QDir::Files | QDir::Hidden); }

    // Declared first and so destroyed last: the folder outlives the downloader that works in it.
    QTemporaryDir FDir;
    std::unique_ptr<TAssetDownloader> Downloader;
    std::vector<int> Pauses;
};

TEST_F(AssetDownloader, FailedAttemptsAreRetriedAfterAPause) {
    // Four attempts fail and the fifth succeeds, which makes five requests with four pauses
    // between them.
    World->Faults(R"([{"match":"/static/welcome.txt","status":500,"times":4}])");
    const QString path = Downloader->LoadAsset(Static("welcome.txt"), QStringLiteral("welcome.txt"));
    EXPECT_EQ(path, QDir(Downloader->BasePath()).filePath(QStringLiteral("welcome.txt")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared with the file the server itself hands out, so anything an error answer had left in
    // front of the body would show.
    QFile original(kv::test::SourcePath(QStringLiteral("tools/cloudsim/fixtures/demo/static/welcome.txt")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original.readAll()) << "exactly the last body";
    EXPECT_EQ(Pauses, (std::vector<int>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(Gets("welcome.txt"), 5u);

    EXPECT_EQ(Downloader->LoadAsset(Static("welcome.txt"), QStringLiteral("welcome.txt")), path);
    EXPECT_EQ(Gets("welcome.txt"), 5u) << "a file that is there is not downloaded again";
}

TEST_F(AssetDownloader, FiveFailuresEndWithTheLastMessage) {
    // Four attempts get status 503 and the fifth an empty body. The message expected below names
    // the empty file, since the last failure is the one reported.
    World->Faults(R"([{"match":"/static/welcome.txt","status":503,"times":4},
                      {"match":"/static/welcome.txt","empty":true,"times":1}])");
    EXPECT_EQ(Failure(Static("welcome.txt"), QStringLiteral("w.txt")),
              QStringLiteral("Download failed after retries: Downloaded file is empty."));
    // There is no pause after the fifth attempt, as nothing follows it.
    EXPECT_EQ(Pauses.size(), 4u);
    World->Faults(R"([{"match":"/static/welcome.txt","status":404}])");
    EXPECT_TRUE(Failure(Static("welcome.txt"), QStringLiteral("w.txt"))
                    .startsWith(QStringLiteral("Download failed after retries: HTTP error 404: ")));
    EXPECT_TRUE(Files().isEmpty()) << "no partial or empty file stays";
}

TEST_F(AssetDownloader, SizeLimitHoldsAtTheBoundary) {
    // The body is exactly 10 bytes: a limit of 10 lets it through, a limit of 9 refuses it.
    World->Faults(R"([{"match":"/static/welcome.txt","body":"0123456789"}])");
    Downloader->SetMaxFileSizeInBytes(10);
    EXPECT_FALSE(Downloader->LoadAsset(Static("welcome.txt"), QStringLiteral("ten.txt")).isEmpty());
    Downloader->SetMaxFileSizeInBytes(9);
    EXPECT_EQ(Failure(Static("welcome.txt"), QStringLiteral("nine.txt")),
              QStringLiteral("Downloaded asset exceeds max allowed size (9 bytes): ") +
                  Static("welcome.txt"));
    EXPECT_TRUE(Pauses.empty()) << "a body past the limit is not fetched again";
    // ten.txt was accepted under the higher limit. Asking for it again under the lower one refuses
    // it and deletes it as well.
    EXPECT_EQ(Failure(Static("welcome.txt"), QStringLiteral("ten.txt")),
              QStringLiteral("Downloaded asset exceeds max allowed size (9 bytes): ") + Static("welcome.txt"))
        << "a file already there is checked too";
    EXPECT_EQ(Files(), QStringList()) << "both refused files are gone";
}

TEST_F(AssetDownloader, EmptyFileThereIsDeleted) {
    // Written before any download, which works because the folder is already there.
    QFile empty(QDir(Downloader->BasePath()).filePath(QStringLiteral("empty.txt")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The file found under the name is judged as it is: the call fails instead of fetching a good
    // copy in its place, and the empty file is removed.
    EXPECT_EQ(Failure(Static("welcome.txt"), QStringLiteral("empty.txt")),
              QStringLiteral("Downloaded asset is empty or corrupted: ") + Static("welcome.txt"));
    EXPECT_FALSE(empty.exists());
}

TEST_F(AssetDownloader, DerivedNamesComeFromTheAddressAndPicturesMustLoad) {
    const QString png = Downloader->LoadAsset(Static("hello-logo.png"));
    // The name is the MD5 of the whole address plus its extension, so the same address leads to
    // the same file again.
    EXPECT_TRUE(
        png.endsWith(QStringLiteral("/") + Md5Hex(Static("hello-logo.png")) + QStringLiteral(".png")));
    EXPECT_FALSE(Downloader->LoadAssetImage(png).isNull());

    World->Faults(R"([{"match":"/static/click-logo.png","body":"not a picture"}])");
    // With a derived .png name the body must load as a picture; this one does not, so the file is
    // removed and only the logo stays.
    EXPECT_EQ(Failure(Static("click-logo.png")),
              QStringLiteral("Downloaded image asset is corrupted: ") + Static("click-logo.png"));
    EXPECT_EQ(Files().size(), 1u) << "deleted";
    // The same bad body is accepted under a name chosen by the caller. The damage comes out later,
    // when LoadAssetImage tries to decode it.
    EXPECT_FALSE(Downloader->LoadAsset(Static("click-logo.png"), QStringLiteral("kept.jpg")).isEmpty())
        << "a suggested name gets no picture test";
    EXPECT_EQ(Files().size(), 2u);
    try {
        Downloader->LoadAssetImage(QStringLiteral("kept.jpg"));
        // Reached only if the call above did not throw.
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Failed to load asset as bitmap: ")));
    }
    EXPECT_EQ(Downloader->ListAssets().size(), 2);
}

TEST_F(AssetDownloader, SuggestedNamesLandInTheFolderAndUnsafeOnesAreRefused) {
    const QString path = Downloader->LoadAsset(Static("welcome.txt"), QStringLiteral("notes.txt"));
    EXPECT_EQ(path, QDir(Downloader->BasePath()).filePath(QStringLiteral("notes.txt")));
    // A name with folder parts is not cut to its last part: "../../x" and
    // "x" would be one file.
    for (const char* name : {"..", "a/..", "dir/", ".", "bad\x01name", "../../notes.txt", "sub\\notes.txt"}) {
        // The list covers folder parts with both kinds of slash, names made of dots, and a control
        // character. Each must throw, and the folder listing below shows that none left a file
        // there.
        EXPECT_THROW(Downloader->LoadAsset(Static("welcome.txt"), QString::fromLatin1(name)),
                     EArgumentException)
            << name;
    }
    EXPECT_EQ(Files(), QStringList{QStringLiteral("notes.txt")});
    EXPECT_EQ(Downloader->LoadAsset(QString(), QStringLiteral("notes.txt")), path)
        << "no address, nothing fetched";
}

TEST_F(AssetDownloader, BrokenOffDownloadLeavesNoFile) {
    // The connection breaks on each attempt, so all the retries are used up and whatever had
    // arrived must be cleaned away.
    World->Faults(R"([{"match":"/static/welcome.txt","drop":true}])");
    EXPECT_TRUE(Failure(Static("welcome.txt"), QStringLiteral("w.txt"))
                    .startsWith(QStringLiteral("Download failed after retries: ")));
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(AssetDownloader, DropboxNeedsASuggestedNameBeforeAnyRequest) {
    // Empties the request log, so that the check below speaks for this one call and not for
    // anything logged earlier.
    World->Admin("DELETE", QStringLiteral("/admin/log"));
    EXPECT_EQ(Failure(QStringLiteral("https://www.dropbox.example/s/abc/file.png?dl=0")),
              QStringLiteral("Dropbox download requires a SuggestedFileName."));
    EXPECT_TRUE(World->Calls().empty());
}

TEST(AssetNames, ShareLinksContentTypesAndAddresses) {
    TCloudSettings s;
    s.FileShareHost = QStringLiteral("drive.example.com");
    s.DropboxHost = QStringLiteral("dropbox.com");
    TCloudContext context(s);
    // Makes these settings current for the rest of the test; NormalizeShareLink is static and
    // takes no settings of its own.
    const TCloudContextScope own(context);
    // Covers these rules: outer spaces are trimmed; a /file/d/ link becomes a download link with
    // the id cut at the next slash; dl=0 becomes dl=1; a missing dl is added with ? or, after
    // another parameter, with &. An open?id link, another dl value such as 2 and a foreign host
    // stay unchanged.
    const struct {
        const char* In;
        const char* Out;
    } links[] = {
        {" https://drive.example.com/file/d/ID123/view?usp=sharing ",
         "https://drive.example.com/uc?export=download&id=ID123"},
        {"https://drive.example.com/file/d/ID9", "https://drive.example.com/uc?export=download&id=ID9"},
        {"https://drive.example.com/open?id=ID7", "https://drive.example.com/open?id=ID7"},
        {"https://www.dropbox.com/s/x/a.png?dl=0", "https://www.dropbox.com/s/x/a.png?dl=1"},
        {"https://www.dropbox.com/s/x/a.png?raw=1&dl=0", "https://www.dropbox.com/s/x/a.png?raw=1&dl=1"},
        {"https://www.dropbox.com/s/x/a.png?raw=1", "https://www.dropbox.com/s/x/a.png?raw=1&dl=1"},
        {"https://www.dropbox.com/s/x/a.png", "https://www.dropbox.com/s/x/a.png?dl=1"},
        {"https://www.dropbox.com/s/x/a.png?dl=2", "https://www.dropbox.com/s/x/a.png?dl=2"},
        {"https://example.org/a.png?dl=0", "https://example.org/a.png?dl=0"},
    };
    for (const auto& l : links)
        EXPECT_EQ(TAssetDownloader::NormalizeShareLink(QString::fromLatin1(l.In)), QString::fromLatin1(l.Out))
            << l.In;

    // What follows the semicolon is ignored, and a type not in the list gives .bin. The comparison
    // minds upper and lower case, so IMAGE/PNG gives .bin too.
    const struct {
        const char* Type;
        const char* Extension;
    } types[] = {{"image/png; charset=binary", ".png"},
                 {"image/jpeg", ".jpg"},
                 {"image/gif", ".gif"},
                 {"application/pdf", ".pdf"},
                 {"audio/mpeg", ".mp3"},
                 {"audio/wav", ".wav"},
                 {"video/mp4", ".mp4"},
                 {"text/html", ".bin"},
                 {"IMAGE/PNG", ".bin"}};
    for (const auto& t : types)
        EXPECT_EQ(TAssetDownloader::ExtensionFromContentType(QString::fromLatin1(t.Type)),
                  QString::fromLatin1(t.Extension))
            << t.Type;

    // The query is cut off before the last dot is sought: b.tar.gz?x=1.5 gives .gz, not .5. A dot
    // in the host does not count, a dot at the end gives just ".", and a bare name without a dot
    // or starting with one gives .bin.
    const struct {
        const char* Url;
        const char* Extension;
    } urls[] = {{"http://h/a/song.mp3", ".mp3"},
                {"http://h/a/b.tar.gz?x=1.5", ".gz"},
                {"http://h.example/path", ".bin"},
                {"http://h/a/b.", "."},
                {"noext", ".bin"},
                {".hidden", ".bin"}};
    for (const auto& u : urls)
        EXPECT_EQ(TAssetDownloader::ExtensionFromUrl(QString::fromLatin1(u.Url)),
                  QString::fromLatin1(u.Extension))
            << u.Url;
}

} // namespace
