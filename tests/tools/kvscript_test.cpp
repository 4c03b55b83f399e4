// The script runner as a user calls it: output and exit code for a good
// script, a compile error and a run-time error; dialogs on the console.

#include "tests/support/test_paths.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts the script runner as a child process and compares its exit code, standard output and
// standard error with the expected ones. The tests that need a script go through RunScript, which
// writes the source to a temporary file, passes its path after the options, feeds the input and
// returns the three results. LinksNoUserInterface and MissingFile start a process of their own,
// since neither has a script text. Each run gets its own directory and process, so no test depends
// on another.
struct RunResult {
    int exitCode;
    QString out, err;
};

// The input is all the script reads from standard input.
RunResult RunScript(const QString& source, QStringList options = {}, const QByteArray& input = {}) {
    QTemporaryDir dir;
    // The base name matters: the error tests expect the messages to speak of "Unit Demo" and "File
    // library Demo".
    const QString path = dir.filePath(QStringLiteral("Demo.kvs"));
    QFile file(path);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // must return a RunResult.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source.toUtf8());
    // Closing writes out what is still buffered, so the child reads the whole script.
    file.close();
    QProcess p;
    p.start(kv::test::BuildPath("KVSCRIPT_PATH"), options << path);
    p.write(input);
    // Tells the script that its input has ended. Without this, a read beyond the given bytes would
    // wait until the time limit below.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(ScriptRunner, ExitCodesAndOutput) {
    const RunResult good = RunScript(QStringLiteral("begin\r\n  Result := 6 * 7;\r\nend."));
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.out, QStringLiteral("42\n"));
    EXPECT_TRUE(good.err.isEmpty());

    const RunResult compile = RunScript(QStringLiteral("begin\r\n  Result := ;\r\nend."));
    EXPECT_EQ(compile.exitCode, 1);
    EXPECT_TRUE(compile.out.isEmpty());
    EXPECT_EQ(compile.err,
              QStringLiteral("Compile error: Unit Demo: Syntax error.\r\nSource position: 2,13\n"));

    const RunResult runtime =
        RunScript(QStringLiteral("var z: Integer;\r\nbegin\r\n  z := 0;\r\n  Result := 1 div z;\r\nend."));
    EXPECT_EQ(runtime.exitCode, 1);
    EXPECT_TRUE(runtime.err.startsWith(QStringLiteral("Run-time error at 4, ")));
    EXPECT_TRUE(runtime.err.contains(QStringLiteral("File library Demo: Division by zero")));
}

TEST(ScriptRunner, LanguageByTextOrByOption) {
    const QString nxo = QStringLiteral("var a;\r\n{\r\n  a = 6;\r\n  Result = a * 7;\r\n}");
    EXPECT_EQ(RunScript(nxo).out, QStringLiteral("42\n"));
    EXPECT_EQ(RunScript(nxo, {QStringLiteral("--language"), QStringLiteral("NXObject")}).out,
              QStringLiteral("42\n"));
    // Named, the language holds even where the text looks like another.
    const RunResult base = RunScript(nxo, {QStringLiteral("--language"), QStringLiteral("base")});
    EXPECT_EQ(base.exitCode, 1);
    EXPECT_TRUE(base.err.startsWith(QStringLiteral("Compile error: Unit Demo: Syntax error.")))
        << base.err.toStdString();
    // Basic is named, never told from the text; its main code's value is Main.
    const QString basic = QStringLiteral("dim a = 6\r\nMain = a * 7 & \" (Basic)\"\r\n");
    EXPECT_EQ(RunScript(basic, {QStringLiteral("--language"), QStringLiteral("Basic")}).out,
              QStringLiteral("42 (Basic)\n"));
    EXPECT_EQ(RunScript(basic).exitCode, 1);
    const RunResult bad = RunScript(nxo, {QStringLiteral("--language"), QStringLiteral("cobol")});
    // Exit code 2 marks a wrong option, apart from the 1 that a failing script gives.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--language needs base, nxobject or basic")));
}

TEST(ScriptRunner, DialogsAnswerOnTheConsole) {
    const QString script = QStringLiteral(
        "var s: string;\r\nbegin\r\n  ShowMessage('Hello');\r\n  s := 'none';\r\n"
        "  if InputQuery('Who', 'Your name?', s) then Result := 'got ' + s\r\n"
        "  else Result := 'cancelled ' + s;\r\nend.");
    // ShowMessage and the prompt go to standard output before the result. The row with "more"
    // shows that one line answers one query and that its \r is dropped; the row with "\n" shows
    // that an empty line is still an answer, not a cancel.
    const struct {
        QByteArray Input;
        const char* Out;
    } rows[] = {
        {"Ada\n", "Hello\nYour name?\ngot Ada\n"},
        {"Ada Lovelace\r\nmore\n", "Hello\nYour name?\ngot Ada Lovelace\n"},
        {"last line without end", "Hello\nYour name?\ngot last line without end\n"},
        {"\n", "Hello\nYour name?\ngot \n"},
        // No line at all: the cancel answer, the variable as it stood.
        {"", "Hello\nYour name?\ncancelled none\n"},
    };
    for (const auto& row : rows) {
        const RunResult r = RunScript(script, {}, row.Input);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(row.Out)) << row.Input.toStdString();
    }
}

TEST(ScriptRunner, FormsNeedTheClient) {
    const RunResult r = RunScript(QStringLiteral("begin\r\n  Result := TScriptForm.Create(nil);\r\nend."));
    EXPECT_EQ(r.exitCode, 1);
    // A run-time error and not a compile error: the class name is known to the compiler, and only
    // creating the form fails.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Run-time error at 2, "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Forms need the client: this runner has no user interface")))
        << r.err.toStdString();
}

// The runner needs no display: it links no part of Qt that shows.
TEST(ScriptRunner, LinksNoUserInterface) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {kv::test::BuildPath("KVSCRIPT_PATH")});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    // Checked first because the two absences below would also hold for an empty listing, such as
    // when ldd could not read the program.
    ASSERT_TRUE(libraries.contains(QStringLiteral("libQt6Core"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6Gui"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6Widgets"))) << libraries.toStdString();
}

TEST(ScriptRunner, MissingFile) {
    QProcess p;
    p.start(kv::test::BuildPath("KVSCRIPT_PATH"), {QStringLiteral("/nonexistent/x.kvs")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // A script that cannot be opened gives 1, like a script that fails, and not the 2 of a wrong
    // option.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).startsWith(QStringLiteral("Cannot open")));
}

} // namespace
