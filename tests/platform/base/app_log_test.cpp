/*
 * Checks the exact bytes the log functions write to a file and which secrets are replaced by
 * "***", both in logged lines and in plain strings. The log is one shared state behind free
 * functions: it must be open for a line to be kept, and a closed log drops lines silently. Most
 * log tests fix the clock, open and empty the file, log a few lines and read the file back. The
 * masking tests need no file and run tables of input and expected text.
 */
#include "platform/base/app_log.h"

#include "log_fixture.h"
#include "platform/rtl/exceptions.h"
#include "platform/base/secret_masking.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace kv;
using kv::test::TLogFixture;

namespace {

// 7 March 2026, 09:05:07.
TDateTime MorningClock() {
    // The single-digit second matters: it is expected as "7" and not "07", while the hour and
    // minute keep two digits, giving "09:05:7".
    return EncodeDate(2026, 3, 7) + EncodeTime(9, 5, 7, 0);
}
// 31 December 2025, 23:59:59.
TDateTime EveningClock() {
    // The 999 milliseconds must be cut off and not rounded: rounding up would turn this stamp into
    // 1 January 2026, 00:00:0.
    return EncodeDate(2025, 12, 31) + EncodeTime(23, 59, 59, 999);
}

class AppLog : public TLogFixture {};

} // namespace

TEST_F(AppLog, LineFormatIsExact) {
    SetLogClock(&MorningClock);
    // Opening writes a "Logging initialized" line of its own. It is cleared away here, so the
    // expected text starts with the first line the test logs.
    OpenAndClear();
    LogInfo("App", "Application starting");
    SetLogClock(&EveningClock);
    LogError("Project Error", "Unit Main: division by zero");
    EXPECT_EQ(ReadLog(),
              QByteArray("[07.03.2026 09:05:7] [INFO] [App] Application starting\r\n"
                         "[31.12.2025 23:59:59] [ERROR] [Project Error] Unit Main: division by zero\r\n"));
}

TEST_F(AppLog, TimeSeparatorComesFromTheFormatSettings) {
    SetLogClock(&MorningClock);
    // Both separators of the time change, 09:05:7 to 09.05.7. The dots of the date are there under
    // either setting.
    FormatSettings().TimeSeparator = u'.';
    EXPECT_EQ(LogTimestamp(), "07.03.2026 09.05.7");
}

TEST_F(AppLog, LevelNames) {
    // 5 and -1 lie just outside the named range 0 to 4 on either side, and both give UNKNOWN.
    const std::pair<int, const char*> cases[] = {{0, "DEBUG"}, {1, "INFO"},    {2, "WARN"},    {3, "ERROR"},
                                                 {4, "FATAL"}, {5, "UNKNOWN"}, {-1, "UNKNOWN"}};
    for (const auto& [level, name] : cases) EXPECT_EQ(LogLevelName(level), name) << level;
    SetLogClock(&MorningClock);
    OpenAndClear();
    // The level is passed as a plain number here, and 2 must come out as WARN. LogFatal has its
    // level built in.
    LogMessage(2, "Net", "slow");
    LogFatal("Exception", "EAccessViolation: boom");
    EXPECT_EQ(ReadLog(), QByteArray("[07.03.2026 09:05:7] [WARN] [Net] slow\r\n"
                                    "[07.03.2026 09:05:7] [FATAL] [Exception] EAccessViolation: boom\r\n"));
}

TEST_F(AppLog, TextIsWrittenAsUtf8WithItsLineBreaks) {
    SetLogClock(&MorningClock);
    OpenAndClear();
    // Line breaks inside a text are kept as they come: the lone "\n" does not become "\r\n". One
    // message can therefore span several lines of the file.
    LogInfo("App", QString::fromUtf8("first\nsecond\r\nÇalışan"));
    // The literal is split because a hex escape takes in every hex digit that follows: "\x87a"
    // would be read as one number, not as a byte and the letter a.
    EXPECT_EQ(ReadLog(), QByteArray("[07.03.2026 09:05:7] [INFO] [App] first\nsecond\r\n\xC3\x87"
                                    "al\xC4\xB1\xC5\x9F"
                                    "an\r\n"));
}

TEST_F(AppLog, OpenWritesInitializedClearEmptiesCloseWritesClosed) {
    SetLogClock(&MorningClock);
    OpenLogFile(Path());
    EXPECT_EQ(ReadLog(), QByteArray("[07.03.2026 09:05:7] [INFO] [Log] Logging initialized\r\n"));
    OpenLogFile(Path()); // already open: nothing
    // A second "Logging initialized" line would make this count 2.
    EXPECT_EQ(ReadLog().count('\n'), 1);
    // Clearing empties the file but leaves the log open, so the next line is still written.
    ClearLogFile();
    EXPECT_EQ(ReadLog(), QByteArray());
    LogInfo("App", "one");
    CloseLogFile();
    CloseLogFile(); // already closed: nothing
    EXPECT_EQ(ReadLog(), QByteArray("[07.03.2026 09:05:7] [INFO] [App] one\r\n"
                                    "[07.03.2026 09:05:7] [INFO] [Log] Logging closed\r\n"));
}

TEST_F(AppLog, LinesWhileClosedAreDropped) {
    // A line logged before any open must not even create the file.
    LogInfo("App", "before open");
    EXPECT_FALSE(QFile::exists(Path()));
    OpenAndClear();
    CloseLogFile();
    LogError("App", "after close");
    EXPECT_FALSE(ReadLog().contains("after close"));
}

TEST_F(AppLog, ASecondStartHoldsOnlyItsOwnLines) {
    OpenAndClear();
    LogInfo("App", "first run");
    CloseLogFile();
    OpenAndClear();
    LogInfo("App", "second run");
    const QByteArray text = ReadLog();
    // Writing on at the old position after the file is emptied would leave zero bytes in front of
    // the first line. A leading "[" rules that out.
    EXPECT_TRUE(text.startsWith('[')) << text.toStdString();
    EXPECT_FALSE(text.contains("first run"));
    EXPECT_EQ(text.count('\n'), 1);
}

TEST_F(AppLog, FoldersOfThePathAreMade) {
    const QString path = Dir().filePath("Assets/deeper/app.log");
    OpenLogFile(path);
    CloseLogFile();
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(AppLog, AnUnopenableFileRaisesAndLeavesTheLogClosed) {
    // A plain file takes the place where the path needs a folder, so making the folder must fail
    // whatever rights the user has.
    QFile blocker(Dir().filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(OpenLogFile(Dir().filePath("file/app.log")), EFCreateError);
    // After the failed open the log counts as closed, so the line is dropped without an exception.
    EXPECT_NO_THROW(LogInfo("App", "dropped"));
    // It can be opened elsewhere afterwards.
    OpenAndClear();
    LogInfo("App", "kept");
    EXPECT_TRUE(ReadLog().contains("kept"));
}

TEST_F(AppLog, AWriteErrorReachesTheCallerAndTheLogStillCloses) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The first line, "Logging initialized", already fails.
    EXPECT_THROW(OpenLogFile("/dev/full"), EWriteError);
    // Unlike a path that cannot be opened, a failed first write leaves the log open, so this line
    // is attempted and raises again.
    EXPECT_THROW(LogInfo("App", "x"), EWriteError);
    EXPECT_NO_THROW(ClearLogFile());
    // The closing line cannot be written either, yet the log ends up closed: the next LogInfo is
    // dropped instead of raising.
    EXPECT_THROW(CloseLogFile(), EWriteError);
    EXPECT_NO_THROW(LogInfo("App", "closed now"));
}

TEST_F(AppLog, EightThreadsWriteWholeLines) {
    OpenAndClear();
    constexpr int kThreads = 8, kLines = 1000;
    // Long enough that a torn write would show.
    const QString padding(300, u'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kLines; ++i)
                LogInfo(QStringLiteral("T%1").arg(t), QStringLiteral("%1 %2").arg(i).arg(padding));
        });
    // All threads must be done before the log closes, since a line logged after that would be
    // dropped and missing from the count.
    for (auto& th : threads) th.join();
    CloseLogFile();

    QList<QByteArray> lines = ReadLog().split('\n');
    // The text ends in a line break, so the split leaves an empty last piece. Anything else there
    // is an unfinished line.
    ASSERT_EQ(lines.takeLast(), QByteArray()); // after the last line break
    // 8 threads times 1000 lines, plus the closing line, make 8001.
    ASSERT_EQ(lines.size(), kThreads * kLines + 1);
    EXPECT_TRUE(lines.takeLast().endsWith("[Log] Logging closed\r"));
    const QRegularExpression shape(
        QStringLiteral(R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d?\] \[INFO\] \[T(\d)\] (\d+) x{300}\r$)"));
    // Each key joins thread and line number, such as "3/17". With 8000 lines and 8000 different
    // keys, no line is lost or written twice.
    QSet<QString> seen;
    for (const QByteArray& line : lines) {
        const auto m = shape.match(QString::fromUtf8(line));
        ASSERT_TRUE(m.hasMatch()) << line.left(80).toStdString();
        seen.insert(m.captured(1) + u'/' + m.captured(2));
    }
    EXPECT_EQ(seen.size(), kThreads * kLines);
}

TEST_F(AppLog, SecretsAreMaskedInTheFile) {
    SetLogClock(&MorningClock);
    OpenAndClear();
    // The caller passes the password in plain text; the log masks it before it reaches the file
    // and leaves the user field alone.
    LogInfo("Login", "user=ayse@example.com password=Gizli123!");
    EXPECT_EQ(ReadLog(),
              QByteArray("[07.03.2026 09:05:7] [INFO] [Login] user=ayse@example.com password=***\r\n"));
}

TEST(SecretMasking, FieldsNamedAsSecretsLoseTheirValues) {
    struct Case {
        const char* text;
        const char* expected;
        const char* why;
    } cases[] = {
        {"Application starting", "Application starting", "no secret word"},
        {"password=abc def", "password=*** def", "bare value ends at a blank"},
        {"Password: s3cr3t", "Password: ***", "colon, letter case ignored"},
        {R"({"UserName":"a","UserPassword":"p\"q","X":1})", R"({"UserName":"a","UserPassword":"***","X":1})",
         "JSON member with an escaped quote"},
        {R"({"access_token": "eyJ.x.y", "expires": 5})", R"({"access_token": "***", "expires": 5})",
         "name ending in token"},
        {"SecretKey='k1' next", "SecretKey='***' next", "single quotes"},
        {"https://h/api?api_key=XYZ&page=2", "https://h/api?api_key=***&page=2", "query parameter"},
        {"Authorization: Bearer abc.def", "Authorization: Bearer ***", "scheme kept, token masked"},
        {"sent with bearer AbC123==", "sent with bearer ***", "bearer token without a field name"},
        {"pwd=1;token=2", "pwd=***;token=***", "two fields"},
        {"KeyDown: 13", "KeyDown: 13", "a word that only begins with key"},
        {"password reset mail sent", "password reset mail sent", "the word without a value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.why;
}

// What a request carried is masked wherever a reply repeats it.
TEST(SecretMasking, TheSecretsARequestCarriedLeaveNoTraceInAReplysText) {
    // Collects the values one request carried, so that they can be found in a reply even where no
    // field name stands beside them.
    TKnownSecrets secrets;
    secrets.AddField("X-Api-Key", "k-77");
    // The token is also known without its scheme, so a bare "tok.abc" inside a path is masked.
    secrets.AddField("Authorization", "Bearer tok.abc");
    secrets.AddField("User", "ayse");      // no secret by its name
    secrets.AddField("Password", QString()); // nothing to mask
    // This value begins with the shorter secret "k-77". Masking the shorter one first would leave
    // "***-long" in the text.
    secrets.Add("k-77-long");
    struct Case {
        const char* text;
        const char* expected;
        const char* why;
    } cases[] = {
        {"Incorrect API key provided: k-77", "Incorrect API key provided: ***", "in no field form"},
        {"redirected to /tok.abc/next", "redirected to /***/next", "the token without its scheme"},
        {"key k-77-long given", "key *** given", "the longer secret masked whole"},
        {"user ayse unknown", "user ayse unknown", "a field that is no secret"},
        {"password=x", "password=***", "the field forms still masked"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(secrets.Mask(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.why;
    // A secret word counts at the end of a longer name, but "KeyDown", which only begins with one,
    // does not.
    EXPECT_TRUE(IsSecretName("ANewPassword") && IsSecretName("proxy-authorization") && !IsSecretName("KeyDown"));
}
