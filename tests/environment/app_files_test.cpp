// The application object's file, picture, project-text, clipboard and
// shell operations as a project script reaches them through "Kavrena":
// assets and pictures from the cloud stand-in, emptying the files folder
// of a real Projects tree, Base64 files, deleting files, the project's
// encryption (checked against the stand-in's own AES), the clipboard
// offscreen and commands started without a shell.

#include "app/script_classes.h"
#include "cloud/asset_downloader.h"
#include "cloud/script_cloud_forwarder.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/folder_clearing.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/base/localization.h"
#include "platform/rtl/base64.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/form.h"
#include "platform/ui/os_launcher.h"
#include "shell/picture_files.h"
#include "tests/support/cloudsim.h"
#include "tests/support/spin_until.h"
#include "tests/support/test_paths.h"
#include "wrappers/ui/image_chooser.h"
#include "wrappers/ui/plain_wrappers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Script blocks report back through this list: Run empties it, each Mark call in the block appends
// one text, and Run returns the texts joined by '|'. It stands outside the fixture because
// FileMark is a free function and is handed no fixture.
QStringList gFileMarks;
// Bound to the script name Mark in SetUp with one argument. Values are kept as text, so a Boolean
// arrives as "True" and a length of 1 as "1"; the expectations compare those spellings.
void FileMark(TsxVirtualMachine& m, void*) {
    gFileMarks << m.GetInputArg(0).AsString();
}

// kFirm also serves as the GUID of another project in the encryption test. The two differ from
// their first character on, so the keys cut from their first 32 characters differ too.
const QString kFirm = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString kProject = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

// Makes the parent folders first, so a path such as deep/er/b.txt works in an empty tree. Opening
// WriteOnly cuts an existing file to nothing, and the file is closed on return, before a script
// looks at it. A failed open ends only this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The marker text keeps a deleted file apart from an empty one: a test that expects "keep" then
// fails showing "<missing>".
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each test a temporary root and a rebuilt script environment. SetUp points the process-wide
// hooks (downloader factory, download policy, Projects path, message sink) at the fixture, tests
// drive the application object through Run, and TearDown puts the hooks back, so a hook added to
// one needs its counterpart in the other.
class AppFiles_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        InstallScriptCloudForwarder();
        SetAssetDownloaderFactory([](TKvaApp*, const QString& base) -> TObject* {
            auto* downloader = new TAssetDownloader(base);
            // The pause between attempts is replaced by nothing, so a download that fails and is
            // tried again costs the test no waiting time.
            downloader->SetPause([](int) {});
            return downloader;
        });
        // PictureDownloadPolicy hands out a reference to shared settings. The copy has to be taken
        // before the next two lines change them, or TearDown would restore the changed values.
        FSavedPolicy = PictureDownloadPolicy();
        PictureDownloadPolicy().Attempts = 2;
        PictureDownloadPolicy().PauseMs = 0;
        SetProjectsPath(Projects());
        SetEnvironmentMessageSink([this](const QString& text) { FMessages << text; });
        ResetScriptEnvironment();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        // Defined on the main scripter rather than on a unit, so the units that Run adds later can
        // all call it.
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&FileMark, nullptr});
        app->SetActiveScripter(app->MainScripter);
    }
    void TearDown() override {
        FreeScriptEnvironment();
        SetAssetDownloaderFactory(nullptr);
        // The sink's lambda holds this fixture's address, so it must be gone before the fixture is
        // destroyed.
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
        PictureDownloadPolicy() = FSavedPolicy;
    }
    QString Projects() const { return FRoot.filePath("Projects"); }
    // The project's files folder, made as opening a project makes it.
    QString OpenProject() {
        TKvaApp* app = AppObject();
        app->Firm_GUID = kFirm;
        app->Project_GUID = kProject;
        app->LoadByProject();
        // The path ends in a slash, and the tests rely on it when they append names directly, as
        // in folder + "x.png".
        return app->FAppFilesPath;
    }
    // Runs a main block in a unit of its own: what it marked, or the error.
    QString Run(const QString& block) {
        NXOScripter* s = AppObject()->MainScripter;
        TsxScript* caller = s->AddScript();
        // The counter gives every block a fresh unit name: Caller1, Caller2 and so on. Keep the
        // name to letters, digits and underscores, because the pattern further down finds the unit
        // with \w+.
        caller->SetUnitName(QStringLiteral("Caller%1").arg(++FCallers));
        caller->SetSourceText(block);
        gFileMarks.clear();
        QString error;
        try {
            // Compile errors and runtime errors land in the same handler, so a misspelt block
            // shows up as an "error: " result rather than as an exception in the test.
            caller->Compile();
            caller->VirtualMachine()->Execute();
        } catch (const Exception& e) {
            error = e.Message();
        }
        // Reached after success and after failure alike, so no unit of an earlier block stays in
        // the scripter.
        s->RemoveScript(caller);
        // A block that marks nothing gives an empty string, which is how the tests check for plain
        // success. Marks made before an error are dropped: the caller then sees the error alone.
        if (error.isEmpty()) return gFileMarks.join(u'|');
        // The operation's own text, without the machine's report around it.
        static const QRegularExpression reported(
            QStringLiteral("^RUNTIME ERROR\\s+File library \\w+: (.*) when evaluating instruction"),
            QRegularExpression::DotMatchesEverythingOption);
        // Example: a report "RUNTIME ERROR, File library Caller1: No project is loaded when
        // evaluating instruction ..." is cut to "No project is loaded". Text that does not fit the
        // pattern, such as a compile error, is returned whole.
        const QRegularExpressionMatch m = reported.match(error);
        return QStringLiteral("error: ") + (m.hasMatch() ? m.captured(1) : error);
    }
    // Doubles each single quote, as a Pascal literal needs: it's becomes 'it''s'. The copy is
    // there because replace changes the string it is called on.
    static QString Quoted(const QString& text) { return u'\'' + QString(text).replace("'", "''") + u'\''; }

    QTemporaryDir FRoot;
    QStringList FMessages;
    TDownloadPolicy FSavedPolicy;
    int FCallers = 0;
};

} // namespace

TEST_F(AppFiles_, AssetsNeedAProjectThenLandInTheProjectFolderUnderASafeName) {
    const kv::test::TCloudSimWorld world;
    // Both refusals must be checked before OpenProject, which sets the GUIDs and loads the
    // project.
    EXPECT_EQ(Run("begin Kavrena.GetAssets end."), "error: No project is loaded");
    EXPECT_EQ(Run("begin Kavrena.AddAsset('http://127.0.0.1/x.png', '') end."),
              "error: No project is loaded");

    const QString folder = OpenProject();
    const QString url = world.Url("/static/hello-logo.png");
    // A suggested name with folder parts is refused: cut to its last part it
    // would share a file with another name.
    EXPECT_EQ(Run("begin Mark(Kavrena.AddAsset(" + Quoted(url) + ", '../x.png')) end."),
              "error: Not a usable asset file name: ../x.png");
    EXPECT_FALSE(QFileInfo::exists(folder + "../x.png"));
    EXPECT_FALSE(QFileInfo::exists(folder + "x.png"));
    EXPECT_EQ(Run("begin Mark(Kavrena.AddAsset(" + Quoted(url) + ", 'x.png')) end."), folder + "x.png");
    EXPECT_TRUE(QFileInfo(folder + "x.png").isFile());
    WriteFile(folder + "sub/nested.txt", "n");
    EXPECT_EQ(Run("var a: array of string; begin a := Kavrena.GetAssets; Mark(Length(a)); Mark(a[0]) end."),
              "1|" + folder + "x.png")
        << "the top level only";

    const QString error =
        Run("begin Kavrena.AddAsset(" + Quoted(world.Url("/static/none.png")) + ", 'none.png') end.");
    EXPECT_TRUE(error.startsWith("error: ") && error.contains("404")) << error.toStdString();
    // A failed download must leave no file behind, or GetAssets would list it as an asset.
    EXPECT_FALSE(QFileInfo::exists(folder + "none.png"));
}

TEST_F(AppFiles_, UrlImageDownLoadFillsTheBitmapFromAFolderWithoutTrailingSlash) {
    const kv::test::TCloudSimWorld world;
    const QString folder = FRoot.filePath("pictures");
    QDir().mkpath(folder);
    const QString url = world.Url("/static/click-logo.png");
    // The file takes its name from the last part of the address, not from the fourth argument, and
    // the missing slash is supplied between folder and name. A bitmap just created has no width,
    // so a width above 0 shows that the picture was loaded into it.
    EXPECT_EQ(Run("var b: TBitmap; begin b := TBitmap.Create; Kavrena.UrlImageDownLoad(" + Quoted(folder) +
                  ", " + Quoted(url) + ", b, 'Ignored'); Mark(b.Width > 0); b.Free end."),
              "True");
    EXPECT_TRUE(QFileInfo(folder + "/click-logo.png").isFile());

    const QString missing = world.Url("/static/missing.png");
    const QString error =
        Run("begin Kavrena.UrlImageDownLoad(" + Quoted(folder) + ", " + Quoted(missing) + ", nil, '') end.");
    EXPECT_EQ(error,
              "error: " + missing + " Download failed: HTTP error 404: Not Found");
}

TEST_F(AppFiles_, GlobalBitmapSavesInTheExtensionsFormatOrSaysThatThereIsNone) {
    // With no global bitmap set, the operation does not raise an error: Run returns an empty
    // string and the notice goes to the message sink, once in each language.
    for (const char* language : {"en", "tr"}) {
        SetPlatformLanguageOverride(QLatin1String(language));
        EXPECT_EQ(
            Run("begin Kavrena.GlobalBitmapSaveToFile(" + Quoted(FRoot.filePath("none.png")) + ") end."), "");
    }
    SetPlatformLanguageOverride(QString());
    EXPECT_EQ(FMessages, (QStringList{"Saving Bitmap is Null", "Kaydederken Resim Yok"}));
    EXPECT_FALSE(QFileInfo::exists(FRoot.filePath("none.png")));

    // The application object keeps only the address of this local bitmap, so the pointer is
    // cleared at the end of the test, before the bitmap goes. The sides differ, 5 by 3, so swapped
    // dimensions would be noticed.
    TBitmap bitmap(5, 3);
    bitmap.Clear(static_cast<TAlphaColor>(0xFF00FF00u));
    AppObject()->FGlobalBitmap = &bitmap;
    const struct {
        const char* Name;
        const char* Format;
    } rows[] = {{"g.png", "png"}, {"g.JPG", "jpeg"}, {"g.jpeg", "jpeg"}, {"g.bmp", "bmp"}};
    for (const auto& row : rows) {
        const QString path = FRoot.filePath(row.Name);
        EXPECT_EQ(Run("begin Kavrena.GlobalBitmapSaveToFile(" + Quoted(path) + ") end."), "") << row.Name;
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(row.Format)) << row.Name;
        EXPECT_EQ(reader.size(), QSize(5, 3)) << row.Name;
    }
    for (const char* name : {"g.gif", "g.webp", "g"})
        EXPECT_TRUE(Run("begin Kavrena.GlobalBitmapSaveToFile(" + Quoted(FRoot.filePath(name)) + ") end.")
                        .contains("PNG, JPEG or BMP"))
            << name;
    AppObject()->FGlobalBitmap = nullptr;
}

TEST_F(AppFiles_, ClearTemporaryEmptiesTheFolderButNeverFollowsALinkOut) {
    const QString folder = OpenProject();
    EXPECT_EQ(Run("begin Kavrena.ClearTemporary; Mark('empty is fine') end."), "empty is fine");

    const QString outside = FRoot.filePath("outside");
    WriteFile(outside + "/keep.txt", "keep");
    WriteFile(folder + "a.txt", "a");
    WriteFile(folder + ".hidden", "h");
    WriteFile(folder + "deep/er/b.txt", "b");
    // One link lies at the top and one in a subfolder, so both the first level and the descent
    // into folders meet a link that leads out.
    ASSERT_TRUE(QFile::link(outside, folder + "link-to-outside"));
    ASSERT_TRUE(QFile::link(outside, folder + "deep/link-inside"));

    EXPECT_EQ(Run("begin Kavrena.ClearTemporary; Mark('done') end."), "done");
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the folder itself stays";
    // Hidden entries are asked for by name; without that filter a leftover .hidden would still
    // pass as an empty folder.
    EXPECT_TRUE(QDir(folder)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep") << "a link's target is never touched";
}

TEST_F(AppFiles_, ClearTemporaryRefusesMissingAndOutsideFoldersAndStopsAtTheFirstFailure) {
    const QString folder = OpenProject();
    TKvaApp* app = AppObject();

    app->FAppFilesPath = Projects() + "/gone/";
    EXPECT_EQ(Run("begin Kavrena.ClearTemporary end."),
              "error: The folder \"" + Projects() + "/gone/\" does not exist.");

    // Outside the Projects folder, the Projects folder itself, and a link
    // inside it that leads out: refused, nothing deleted.
    const QString outside = FRoot.filePath("elsewhere/");
    WriteFile(outside + "precious.txt", "p");
    // The path through this link reads as if it were inside Projects, so comparing the text of the
    // paths alone would let it through.
    ASSERT_TRUE(QFile::link(outside, Projects() + "/escape"));
    for (const QString& path : {outside, Projects() + "/", Projects() + "/escape/"}) {
        app->FAppFilesPath = path;
        EXPECT_TRUE(Run("begin Kavrena.ClearTemporary end.").contains("is not inside the Projects folder"))
            << path.toStdString();
    }
    EXPECT_EQ(ReadFile(outside + "precious.txt"), "p");
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Files go before folders, each in name order; the first failure ends it.
    app->FAppFilesPath = folder;
    for (const char* name : {"1.txt", "2.txt", "3.txt", "d/inner.txt"}) WriteFile(folder + name, "x");
    QStringList tried;
    const TFolderEntryRemover previous = SetFolderEntryRemover([&](const QString& path, bool isFolder) {
        tried << QFileInfo(path).fileName() + (isFolder ? "/" : "");
        if (path.endsWith("2.txt")) throw EInOutError("2.txt is in use");
        QFile::remove(path);
    });
    EXPECT_EQ(Run("begin Kavrena.ClearTemporary end."), "error: 2.txt is in use");
    // The remover refers to the local list, so the previous one has to be back before the test
    // ends.
    SetFolderEntryRemover(previous);
    EXPECT_EQ(tried, (QStringList{"1.txt", "2.txt"}));
    EXPECT_FALSE(QFileInfo::exists(folder + "1.txt"));
    EXPECT_TRUE(QFileInfo::exists(folder + "3.txt"));
    EXPECT_TRUE(QFileInfo::exists(folder + "d/inner.txt"));
}

TEST_F(AppFiles_, DeleteFileFromPathIsTrueOnlyForAFileThatWasThere) {
    const QString folder = FRoot.filePath("del/");
    WriteFile(folder + "f.txt", "f");
    WriteFile(folder + "sub/g.txt", "g");
    const struct {
        QString Path;
        const char* Result;
    } rows[] = {
        {folder + "f.txt", "True"},      {folder + "f.txt", "False"}, // gone now
        {folder + "missing", "False"},   {folder + "sub", "False"},   // a folder is no file
        {folder + "sub\\g.txt", "True"},                              // a Windows separator
    };
    // The rows run in order and depend on it: the first deletes f.txt, so the second, with the
    // same path, finds nothing.
    for (const auto& row : rows)
        EXPECT_EQ(Run("begin Mark(Kavrena.DeleteFileFromPath(" + Quoted(row.Path) + ")) end."), row.Result)
            << row.Path.toStdString();
    EXPECT_TRUE(QFileInfo(folder + "sub").isDir());
}

TEST_F(AppFiles_, Base64ToFileReplacesTheFileWithTheDecodedBytesAndSaveAsProjectWritesTheParameters) {
    QByteArray bytes;
    // 7 is odd, so the first 256 bytes take every value once, zero and line-break bytes included;
    // i = 37 gives 259, stored as 3.
    for (int i = 0; i < 300; ++i) bytes += char(i * 7);
    const QString text = EncodeBase64(bytes);
    // Makes sure that the encoded text is broken into lines of 76 characters, so the decoder is
    // really given line breaks to skip.
    ASSERT_EQ(text.indexOf("\r\n"), 76);
    const QString path = FRoot.filePath("out.bin");
    // The old content is longer than the 300 new bytes, so a tail left by overwriting in place
    // would show.
    WriteFile(path, QByteArray(1000, 'z'));
    EXPECT_EQ(Run("begin Kavrena.Base64ToFile(" + Quoted(path) + ", " + Quoted(text) + ") end."), "");
    EXPECT_EQ(ReadFile(path), bytes);

    AppObject()->Global_ProjectParamJSON = R"([{"Name":"Çağ"}])";
    const QString json = FRoot.filePath("project.json");
    EXPECT_EQ(Run("begin Kavrena.SaveAsProject(" + Quoted(json) + ") end."), "");
    EXPECT_EQ(QString::fromUtf8(ReadFile(json)).trimmed(), AppObject()->Global_ProjectParamJSON);
}

TEST_F(AppFiles_, TheImageChooserOpensOverTheFormForAnImageOnly) {
    std::unique_ptr<TForm> form(TCommonCustomForm::Create<TForm>(nullptr));
    auto* image = new TKvImage(form.get());
    AppObject()->MainScripter->AddObject(QStringLiteral("HostForm"), form.get());
    AppObject()->MainScripter->AddObject(QStringLiteral("HostImage"), image);
    EXPECT_EQ(Run("begin Kavrena.ImageChooser(HostForm, HostForm) end."), "error: ImageChooser needs a TKvImage");
    EXPECT_EQ(ActiveImageChooser(), nullptr);
    EXPECT_EQ(Run("begin Kavrena.ImageChooser(HostForm, HostImage) end."), "");
    ASSERT_NE(ActiveImageChooser(), nullptr);
    // The form owns the chooser, which is why it is released below while the form still exists.
    EXPECT_EQ(ActiveImageChooser()->Owner(), form.get());
    ReleaseImageChooser();
    EXPECT_EQ(ActiveImageChooser(), nullptr);
}

TEST_F(AppFiles_, ProjectTextsRoundTripInTheProjectOnlyAndMatchTheStandInsCipher) {
    TKvaApp* app = AppObject();
    app->Project_GUID = kProject;
    const QString plain = QStringLiteral("Gizli metin: çğış 123");
    const QString cipher = Run("begin Mark(Kavrena.ProjectEncryptAES(" + Quoted(plain) + ")) end.");
    ASSERT_FALSE(cipher.startsWith("error")) << cipher.toStdString();
    EXPECT_EQ(Run("begin Mark(Kavrena.ProjectDecryptAES(" + Quoted(cipher) + ")) end."), plain);

    // The stand-in, written apart from the client, encrypts the same way
    // under the first 32 characters of the GUID.
    QProcess python;
    // The text and the GUID travel as separate arguments, so no quoting is needed. Comparing the
    // outputs works only while equal text and key give equal cipher text; a random element in
    // either cipher would break this check.
    python.start("/usr/bin/python3",
                 {"-c",
                  QStringLiteral("import sys; sys.path.insert(0, '%1'); sys.dont_write_bytecode = True; "
                                 "from kvsim import encoding as e; "
                                 "sys.stdout.write(e.encrypt_text(sys.argv[1], e.derive_key(sys.argv[2])))")
                      .arg(kv::test::SourcePath("tools/cloudsim")),
                  plain, kProject});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), cipher);

    app->Project_GUID = kFirm;
    EXPECT_TRUE(
        Run("begin Mark(Kavrena.ProjectDecryptAES(" + Quoted(cipher) + ")) end.").startsWith("error: "))
        << "another project's key does not read it";
}

TEST_F(AppFiles_, TheClipboardKeepsItsTextForBlanksAndStoresAPaddedTextTrimmed) {
    EXPECT_EQ(Run("begin Kavrena.SetClipBoard('  first text  '); Mark(Kavrena.GetClipBoard) end."),
              "first text");
    // Builds on the text left by the block above: neither blanks nor an empty string may replace
    // it.
    EXPECT_EQ(
        Run("begin Kavrena.SetClipBoard('   '); Kavrena.SetClipBoard(''); Mark(Kavrena.GetClipBoard) end."),
        "first text");
    EXPECT_EQ(Run("begin Kavrena.SetClipBoard(42); Mark(Kavrena.GetClipBoard) end."), "42");
}

namespace {

// Records launches instead of making them, and is the active launcher for as long as it lives.
// Previous is declared after Calls and Elevates on purpose: its initializer installs the object,
// which by then has its other members ready.
struct TLauncherRecord : TOsLauncher {
    QStringList Calls;
    bool Elevates = true;
    TOsLauncher* Previous = SetOsLauncher(this);
    ~TLauncherRecord() override { SetOsLauncher(Previous); }
    void OpenAddress(const QString& AAddress) override { Calls << "opened " + AAddress; }
    void StartProgram(const QString& AProgram, const QStringList& AArguments, bool AElevated) override {
        Calls << (AElevated ? "elevated " : "started ") + AProgram + " [" + AArguments.join("][") + "]";
    }
    bool CanElevate() override { return Elevates; }
};

} // namespace

TEST_F(AppFiles_, ShellExecStartsProgramsFromAnArgumentVectorAndOpensEverythingElse) {
    {
        TLauncherRecord launcher;
        // The quoted "a b" stays one argument, and the semicolon is passed on as plain text
        // because no shell reads it. The document and the web address are opened without their
        // parameters, and shutdown is recognised despite its folder and capitals and asks for
        // elevation.
        EXPECT_EQ(Run("begin Kavrena.ShellExec('touch', '\"a b\" ; rm -rf x'); "
                      "Kavrena.ShellExec('/usr/bin/env', ''); "
                      "Kavrena.ShellExec('report.pdf', 'ignored'); "
                      "Kavrena.ShellExec('https://kavrena.com', ''); "
                      "Kavrena.ShellExec('C:\\Windows\\SHUTDOWN.exe', '/s /t 0') end."),
                  "");
        EXPECT_EQ(
            launcher.Calls,
            (QStringList{"started touch [a b][;][rm][-rf][x]", "started /usr/bin/env []", "opened report.pdf",
                         "opened https://kavrena.com", "elevated C:\\Windows\\SHUTDOWN.exe [/s][/t][0]"}));
        launcher.Calls.clear();
        launcher.Elevates = false;
        EXPECT_EQ(Run("begin Kavrena.ShellExec('shutdown.exe', '') end."), "");
        EXPECT_TRUE(launcher.Calls.isEmpty()) << "no elevation prompt: nothing starts";
    }

    // A real start: the quoted argument is one file name, blank and all.
    const QString target = FRoot.filePath("made by touch");
    EXPECT_EQ(Run("begin Kavrena.ShellExec('touch', " + Quoted(u'"' + target + u'"') + ") end."), "");
    // The script does not wait for the program it starts, so the file may appear only after Run
    // has returned.
    EXPECT_TRUE(kv::test::SpinUntil([&] { return QFileInfo::exists(target); }));
    EXPECT_EQ(QDir(FRoot.path()).entryList({"made*"}, QDir::Files), QStringList{"made by touch"});
}
