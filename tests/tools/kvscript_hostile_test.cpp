// Units written to break the engine or the runner: each ends with a clear
// result or error, never with a crash, a hang or the machine's memory.

#include "tests/support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RunResult {
    int ExitCode = -1;
    QByteArray Out, Err;
};

RunResult RunRunner(const QStringList& args) {
    QProcess p;
    p.start(kv::test::BuildPath("KVSCRIPT_PATH"), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(u' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

RunResult RunSource(const QByteArray& source, QStringList options = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Hostile.kvs"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(source);
    file.close();
    options << path;
    return RunRunner(options);
}

struct Row {
    const char* Source;
    int ExitCode;
    // Output for exit code 0; for 1, a part of the error report.
    const char* Expected;
    QStringList Options = {};
};

const Row kRows[] = {
    // Recursion without end is the machine's run-time error at the call,
    // also from inside protected blocks.
    {"procedure P; begin P end; begin P end.", 1,
     "Stack overflow when evaluating instruction Call ($1,$0,$0,$0,'P')."},
    {"procedure P; begin try P finally end end; begin P end.", 1, "Stack overflow when evaluating"},
    {"procedure P;\r\nbegin\r\n  try try try try try try try try try try try try try try try\r\n"
     "  P\r\n"
     "  finally end finally end finally end finally end finally end finally end finally end finally end\r\n"
     "  finally end finally end finally end finally end finally end finally end finally end\r\n"
     "end;\r\nbegin P end.",
     1, "Source position: 4,4"},
    // The error is an ordinary one: the innermost except takes it and every
    // caller returns.
    {"var n; procedure P; begin try P except n := n + 1 end end; begin n := 0; P; Result := n end.", 0, "1"},
    // Arrays nested deeper than any native stack is freed and printed.
    {"var a, i; begin a := []; for i := 1 to 200000 do a := [a]; Result := 1 end.", 0, "1"},
    {"var a, i; begin a := ['x']; for i := 1 to 20000 do a := [a]; Result := a end.", 0, "x"},
    // For loops end at their end value, whatever the counter's kind.
    {"var i, n; begin n := 0; for i := -9223372036854775807 - 1 downto -9223372036854775807 - 1 do n := n + "
     "1;"
     " Result := n end.",
     0, "1"},
    {"var i, n; begin n := 0; for i := 0 to 9223372036854775807 step 9223372036854775807 do n := n + 1;"
     " Result := n end.",
     0, "2"},
    {"var i, n; begin n := 0; for i := 9223372036854775806 to 9223372036854775807 do n := n + 1; Result := n "
     "end.",
     0, "2"},
    {"var i, n; begin n := 0; for i := 1e300 to 1e301 step 1 do n := n + 1; Result := n end.", 0, "1"},
    {"var i, n; begin n := 0; for i := -1e300 downto -1e301 do n := n + 1; Result := n end.", 0, "1"},
    // A report shows only the operand fields its opcode has.
    {"var x; begin x := 1; x.Foo(1) end.", 1, "instruction CallProc ($FFFFFFFF,$1,$0,$0,'Foo')."},
    // Errors of the globals' initialization have their position.
    {"const z = 0;\r\nconst c = 1 div z;\r\nbegin\r\n  Result := c\r\nend.", 1,
     "Run-time error at 2, 17: File library Hostile: Division by zero"},
    // A text or an array past its cap is a run-time error, not gigabytes.
    {"var a: array[0..16777216];\r\nbegin Result := 1 end.", 1,
     "Run-time error at 1, 25: File library Hostile: Out of memory"},
    {"var s, i; begin s := 'ab'; for i := 1 to 40 do s := s + s; Result := 1 end.",
     1,
     "Out of memory",
     {QStringLiteral("--max-memory"), QStringLiteral("200M")}},
    // Runs without end are halted by the runner's bounds, also inside
    // protected blocks.
    {"var i; begin i := 0; while True do i := i + 1 end.",
     1,
     "Instruction limit exceeded (100000 instructions)",
     {QStringLiteral("--max-instructions"), QStringLiteral("100000")}},
    {"var i; begin i := 0; try while True do i := i + 1 finally while True do i := i - 1 end end.",
     1,
     "Instruction limit exceeded",
     {QStringLiteral("--max-instructions"), QStringLiteral("100000")}},
    // Inside a routine too.
    {"procedure P; var i; begin i := 0; while True do i := i + 1 end; begin P end.",
     1,
     "Instruction limit exceeded",
     {QStringLiteral("--max-instructions"), QStringLiteral("100000")}},
    {"var i; begin i := 0; while True do i := i + 1 end.",
     1,
     "Time limit exceeded (0.2 s)",
     {QStringLiteral("--timeout"), QStringLiteral("0.2")}},
};

TEST(HostileUnits, EndWithAClearResultOrError) {
    for (const Row& row : kRows) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's own reservations exceed any bound on the data size.
        if (row.Options.contains(QStringLiteral("--max-memory"))) continue;
#endif
        const RunResult r = RunSource(row.Source, row.Options);
        EXPECT_EQ(r.ExitCode, row.ExitCode) << row.Source << "\n" << r.Err.toStdString();
        if (row.ExitCode == 0)
            EXPECT_EQ(r.Out, QByteArray(row.Expected) + '\n') << row.Source;
        else
            EXPECT_TRUE(r.Err.contains(row.Expected)) << row.Source << "\n" << r.Err.toStdString();
    }
}

TEST(HostileUnits, TextsAreWrittenWholeWithTheirNulCharacters) {
    const RunResult r = RunSource("begin Result := 'a'#0'b' end.");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, QByteArray("a\0b\n", 4));
    const RunResult e = RunSource("var s; begin s := 'a'#0'b'; s.Foo end.");
    EXPECT_EQ(e.ExitCode, 1);
    EXPECT_TRUE(e.Err.endsWith('\n'));
}

TEST(HostileUnits, OnlyRegularFilesUpToTheCapAreRead) {
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("Big.kvs"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(16 * 1024 * 1024 + 1)); // sparse: no 16 MB written
    file.close();
    const struct {
        QString Path;
        const char* Error;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "Cannot open \"/dev/zero\": not a regular file"},
        {dir.path(), "not a regular file"},
        {big, "larger than 16 MB"},
    };
    for (const auto& c : cases) {
        const RunResult r = RunRunner({c.Path});
        EXPECT_EQ(r.ExitCode, 1) << c.Path.toStdString();
        EXPECT_TRUE(r.Err.contains(c.Error)) << r.Err.toStdString();
    }
}

TEST(HostileUnits, BadOptionsAreRefused) {
    const QStringList cases[] = {
        {QStringLiteral("--timeout"), QStringLiteral("0"), QStringLiteral("x.kvs")},
        {QStringLiteral("--max-instructions"), QStringLiteral("-5"), QStringLiteral("x.kvs")},
        {QStringLiteral("--max-memory"), QStringLiteral("lots"), QStringLiteral("x.kvs")},
        {QStringLiteral("--frobnicate"), QStringLiteral("x.kvs")},
        {QStringLiteral("a.kvs"), QStringLiteral("b.kvs")},
    };
    for (const QStringList& args : cases) {
        const RunResult r = RunRunner(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.Err.contains("usage: kvscript")) << r.Err.toStdString();
    }
}

} // namespace
