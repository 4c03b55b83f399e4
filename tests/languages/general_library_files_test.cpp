// Text files of the "General" library: their buffer, reading and writing,
// the platform's input/output errors, and files a script leaves open.

#include "library_support.h"
#include "platform/rtl/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Runs short scripts against real files in a temporary folder and checks the text they return, the
// errors they raise and the bytes left on disk. Input files are written and results read back
// through Qt, so the library's reading and its writing are checked apart from each other.
// Statements are wrapped in a program that assigns F first, and failure checks wrap them once more
// in a try block. googletest builds a new fixture for each test, so no file passes from one to the
// next.
class GeneralLibraryFiles : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // The marker text keeps a file that cannot be opened apart from an empty one.
    QByteArray Contents(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Replaces what the file held. The QFile closes on return, so the bytes are on disk before a
    // script opens the file.
    void Put(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Runs the statements with F assigned to the file; %1 in them is the path.
    QString Run(const QString& name, const QString& statements) const {
        // Result starts as an empty text so that statements can append to it from the first loop
        // pass on.
        return ScriptValueToString(
            RunBase(QStringLiteral("var F, x;\r\nbegin\r\n  Result := '';\r\n  AssignFile(F, '%1');"
                                   "\r\n  %2\r\nend.")
                        .arg(Path(name), statements)));
    }

    // "Class: message" of what the statements raise.
    QString Failure(const QString& name, const QString& statements) const {
        // If nothing is raised, Result stays empty and the comparison with an error text fails.
        // AssignFile runs before the try, so an error of its own is not caught here.
        return Run(name,
                   QStringLiteral("try\r\n  %1\r\n  except\r\n Result := LastExceptionClassName + ': ' + "
                                  "LastExceptionMessage;\r\n  end;")
                       .arg(statements));
    }

    QTemporaryDir FDir;
};

// What the file holds each time the script shows a message.
class TFileWatcher : public TAnsweringScriptDialogs {
public:
    explicit TFileWatcher(QString path) : FPath(std::move(path)) {}
    // A new QFileInfo per message asks for the size at that moment instead of a remembered one.
    void ShowMessage(const QString&) override { Sizes << QFileInfo(FPath).size(); }
    QList<qint64> Sizes;

private:
    QString FPath;
};

TEST_F(GeneralLibraryFiles, WrittenTextStaysInTheBufferUntilClosed) {
    TFileWatcher watcher(Path("out.txt"));
    Run("out.txt",
        "Rewrite(F); WriteLn(F, 'hello'); Write(F, 12); ShowMessage(''); CloseFile(F); ShowMessage('');");
    // Nothing is on disk at the first message; closing writes 7 bytes for hello with its line
    // break and 2 for the number.
    EXPECT_EQ(watcher.Sizes, (QList<qint64>{0, 9}));
    EXPECT_EQ(Contents("out.txt"), QByteArray("hello\r\n12"));
    // More than the buffer holds reaches the file as the buffer fills.
    Run("out.txt", "Rewrite(F); for x := 1 to 20 do WriteLn(F, '12345678'); ShowMessage(''); CloseFile(F);");
    // Twenty lines of 10 bytes make 200: 128 are written when the buffer fills, the other 72 on
    // closing. The list still holds the first run's sizes, hence the last entry.
    EXPECT_EQ(watcher.Sizes.back(), 128);
    EXPECT_EQ(Contents("out.txt").size(), 200);
}

TEST_F(GeneralLibraryFiles, ReadsLinesUpToEachKindOfBreak) {
    Put("in.txt", "one\r\ntwo\nthree\rfour");
    // The carriage return and line feed pair counts as one break, or an empty text would follow
    // "one". The extra ReadLn at the end of the file gives an empty text, not an error.
    EXPECT_EQ(Run("in.txt", "Reset(F); while not EOF(F) do Result := Result + ReadLn(F) + '|'; "
                            "Result := Result + ReadLn(F) + '|'; CloseFile(F);"),
              QStringLiteral("one|two|three|four||"));
    // A byte-order mark names the encoding; texts are UTF-8 otherwise.
    Put("utf8.txt", "\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F"
                    "e\r\n");
    EXPECT_EQ(Run("utf8.txt", "Reset(F); Result := ReadLn(F); CloseFile(F);"), QStringLiteral("grüße"));
    // The length is given because the text holds zero bytes: 2 for the mark and 2 for each of five
    // characters.
    Put("utf16.txt", QByteArray("\xFF\xFE"
                                "a\0\xFC\0\r\0\n\0b\0",
                                12));
    EXPECT_EQ(Run("utf16.txt", "Reset(F); Result := ReadLn(F) + '|' + ReadLn(F); CloseFile(F);"),
              QStringLiteral("aü|b"));
    Run("utf16.txt", "Append(F); WriteLn(F, 'c'); CloseFile(F);");
    // Append keeps the encoding the mark names: c and its line break take two bytes each.
    EXPECT_EQ(Contents("utf16.txt").right(6), QByteArray("c\0\r\0\n\0", 6));
}

TEST_F(GeneralLibraryFiles, AppendWritesAtTheEnd) {
    // The literal is split because a hex escape would otherwise take in the b as another digit.
    Put("log.txt", "a\r\n\x1A"
                   "b");
    Run("log.txt", "Append(F); WriteLn(F, 'ü'); CloseFile(F);");
    // Nothing the file held is cut away, a character 26 neither.
    EXPECT_EQ(Contents("log.txt"), QByteArray("a\r\n\x1A"
                                              "b\xC3\xBC\r\n"));
}

TEST_F(GeneralLibraryFiles, PositionAndSizeInBytes) {
    Put("in.txt", "abc\r\ndef\r\n");
    // The position counts what the script has read, abc and its break, not how far the buffer has
    // read ahead.
    EXPECT_EQ(Run("in.txt", "Reset(F); x := ReadLn(F); Result := IntToStr(FilePos(F)) + ' ' + "
                            "IntToStr(FileSize(F)); CloseFile(F);"),
              QStringLiteral("5 10"));
    // Four bytes do not fill the buffer, yet both numbers count them before the file is closed.
    EXPECT_EQ(Run("out.txt", "Rewrite(F); Write(F, 'abcd'); Result := IntToStr(FilePos(F)) + ' ' + "
                             "IntToStr(FileSize(F)); CloseFile(F);"),
              QStringLiteral("4 4"));
}

TEST_F(GeneralLibraryFiles, FailuresRaiseThePlatformsErrorWithItsText) {
    EXPECT_EQ(Failure("missing.txt", "Reset(F);"), QStringLiteral("EInOutError: File not found"));
    EXPECT_EQ(Failure("missing.txt", "Append(F);"),
              QStringLiteral("EInOutError: File not found"));
    EXPECT_EQ(Failure("no/such/dir.txt", "Rewrite(F);"),
              QStringLiteral("EInOutError: File not found"));
    // The file is assigned but was not opened; assigning alone does not create it either, as the
    // next check shows.
    EXPECT_EQ(Failure("x.txt", "ReadLn(F);"), QStringLiteral("EInOutError: I/O error 103"));
    EXPECT_FALSE(QFileInfo::exists(Path("x.txt")));
    Put("in.txt", "keep");
    // A write to a file open for reading is refused before anything is written.
    EXPECT_EQ(Failure("in.txt", "Reset(F); Write(F, 'x');"),
              QStringLiteral("EInOutError: I/O error 105"));
    EXPECT_EQ(Contents("in.txt"), QByteArray("keep"));
    EXPECT_EQ(Failure("out.txt", "Rewrite(F); x := ReadLn(F);"),
              QStringLiteral("EInOutError: I/O error 104"));
    EXPECT_EQ(Failure(".", "Reset(F);"), QStringLiteral("EInOutError: File access denied"));
    const QString longName = QString(260, u'a');
    // Here AssignFile itself raises, so it has to stand inside the try, which the fixture's
    // wrapper does not allow.
    EXPECT_EQ(
        ScriptValueToString(RunBase(QStringLiteral("var F; begin try AssignFile(F, '%1'); except Result := "
                                                   "LastExceptionMessage; end; end.")
                                        .arg(longName))),
        QStringLiteral("Invalid filename"));
    EXPECT_EQ(ScriptValueToString(
                  RunBase("var F; begin try Reset(F); except Result := LastExceptionMessage; end; end.")),
              QStringLiteral("No file is assigned to the file variable"));
    // A variable holding a plain number is refused with the scripter's own error class, not an
    // input/output error.
    EXPECT_EQ(ScriptValueToString(
                  RunBase("var F; begin F := 5; try Reset(F); except Result := LastExceptionClassName; "
                          "end; end.")),
              QStringLiteral("EsxRuntimeError"));
}

TEST_F(GeneralLibraryFiles, AFileTheScriptLeavesOpenIsClosedWhenItEnds) {
    {
        // The block ends the scripter's life before the last check, so that text still buffered by
        // then must have been written.
        TBaseScripter s;
        s.CurrentScript()->SetSourceText(
            QStringLiteral("var F; begin AssignFile(F, '%1'); Rewrite(F); WriteLn(F, 'kept'); end.")
                .arg(Path("a.txt")));
        s.Execute();
        // Read while the scripter still lives: the end of the run was enough to bring the line to
        // disk.
        EXPECT_EQ(Contents("a.txt"), QByteArray("kept\r\n"));
        // Reopened and left open again: the scripter's end closes it.
        s.CurrentScript()->SetSourceText(
            QStringLiteral("var F; begin AssignFile(F, '%1'); Append(F); Write(F, 'more'); end.")
                .arg(Path("a.txt")));
        s.Execute();
    }
    EXPECT_EQ(Contents("a.txt"), QByteArray("kept\r\nmore"));
}

TEST(GeneralLibraryFolders, ChdirChangesTheCurrentFolder) {
    QTemporaryDir dir;
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder is removed and other tests run.
    const QString before = QDir::currentPath();
    EXPECT_EQ(ScriptValueToString(RunBase(QStringLiteral("begin Chdir('%1'); end.").arg(dir.path()))),
              QString());
    // The canonical path is compared because a temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir::currentPath(), QFileInfo(dir.path()).canonicalFilePath());
    QDir::setCurrent(before);
    EXPECT_EQ(ScriptValueToString(RunBase(QStringLiteral("begin try Chdir('%1/none'); except Result := "
                                                         "LastExceptionMessage; end; end.")
                                              .arg(dir.path()))),
              QStringLiteral("File not found"));
    // A Chdir that fails leaves the current folder as it was.
    EXPECT_EQ(QDir::currentPath(), before);
}

} // namespace
} // namespace kv::test
