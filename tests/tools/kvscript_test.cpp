// The script runner as a user calls it: output and exit code for a good
// script, a compile error and a run-time error.

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RunResult {
    int exitCode;
    QString out, err;
};

RunResult RunScript(const QString& source, QStringList options = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Demo.kvs"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source.toUtf8());
    file.close();
    QProcess p;
    p.start(QStringLiteral(KVSCRIPT_PATH), options << path);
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
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--language needs base, nxobject or basic")));
}

TEST(ScriptRunner, MissingFile) {
    QProcess p;
    p.start(QStringLiteral(KVSCRIPT_PATH), {QStringLiteral("/nonexistent/x.kvs")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).startsWith(QStringLiteral("Cannot open")));
}

} // namespace
