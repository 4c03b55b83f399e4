// The one downloading routine's attempts, against the cloud stand-in: an
// answer that another attempt would not change ends them at once, the
// rest keep every attempt and pause. Called on the main thread, as here,
// the attempts run on a worker while the caller waits.

#include "platform/net/download_file.h"
#include "platform/rtl/threads.h"
#include "tests/support/cloudsim.h"
#include "tests/support/loopback.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::TCloudSimWorld;

namespace {

// The hook below is a plain function and cannot carry state, so the pauses are kept in this static
// list. It is filled while DownloadFile runs and read only after that call has ended.
QList<int>& Pauses() {
    static QList<int> pauses;
    return pauses;
}

// Takes the place of the real sleep, so the retries cost no waiting time and can be counted.
void NotePause(int ms) {
    Pauses() << ms;
}

TEST(DownloadFile, ADefiniteAnswerEndsTheAttemptsTheOthersKeepThemAll) {
    TCloudSimWorld world;
    QTemporaryDir dir;
    // The sleep hook stays in force beyond this test unless it is put back, hence the saved value.
    const TSleepProc saved = SetSleepProc(&NotePause);
    const QString gone = QStringLiteral("http://127.0.0.1:%1/gone.png").arg(test::ClosedLoopbackPort());
    // With four attempts there are three pauses, since none follows the last attempt. The closed
    // port shows why the two counts are separate: no request arrives, yet all three pauses happen.
    // A refused address has neither.
    const struct {
        const char* Why;
        QString Url;
        const char* Faults;
        int Gets;      // that reached the stand-in
        int Pauses;
        QString Message;
    } rows[] = {
        {"a 404 says the file is not there", world.Url("/static/missing.png"), "[]", 1, 0,
         " Download failed: HTTP error 404: Not Found"},
        {"a 403 will not change either", world.Url("/static/welcome.txt"), R"([{"match":"welcome","status":403}])",
         1, 0, " Download failed: HTTP error 403: Forbidden"},
        {"410: gone for good", world.Url("/static/welcome.txt"), R"([{"match":"welcome","status":410}])", 1, 0,
         " Download failed: HTTP error 410: Gone"},
        {"a 503 may pass", world.Url("/static/welcome.txt"), R"([{"match":"welcome","status":503}])", 4, 3,
         " Download failed after multiple attempts: HTTP error 503: Service Unavailable"},
        {"an empty body may be a broken transfer", world.Url("/static/welcome.txt"),
         R"([{"match":"welcome","empty":true}])", 4, 3,
         " Download failed after multiple attempts: Downloaded file is empty or corrupted."},
        {"nobody listens: the network may come back", gone, "[]", 0, 3, " Download failed after multiple attempts: "},
        {"a bare name is no address to ask", QStringLiteral("media/bolt.jpg"), "[]", 0, 0,
         " Download refused: not an http or https address"},
        {"nor is a file path", QStringLiteral("file:///etc/hostname"), "[]", 0, 0,
         " Download refused: not an http or https address"},
    };
    TDownloadPolicy policy;
    policy.Attempts = 4;
    for (const auto& row : rows) {
        // Faults, request log and pauses are all set anew for each row, so the counts below belong
        // to that row alone.
        world.Faults(row.Faults);
        world.Admin("DELETE", QStringLiteral("/admin/log"));
        Pauses().clear();
        const QString path = dir.filePath(QStringLiteral("picture"));
        QString message;
        try {
            DownloadFile(row.Url, path, policy);
        } catch (const Exception& e) {
            message = e.Message();
        }
        // Only the start is compared, because after a failed connection the rest of the message is
        // not fixed by the table.
        EXPECT_TRUE(message.startsWith(row.Url + row.Message)) << row.Why << ": " << message.toStdString();
        EXPECT_EQ(int(world.Calls().size()), row.Gets) << row.Why;
        EXPECT_EQ(Pauses().size(), row.Pauses) << row.Why;
        // All rows share one target path, so a file left by any failed download would show here.
        EXPECT_FALSE(QFile::exists(path)) << row.Why;
    }

    // A failure that passes leaves the good file.
    world.Faults(R"([{"match":"welcome","status":503,"times":2}])");
    const QString path = dir.filePath(QStringLiteral("welcome.txt"));
    // The fault applies twice, so the third of the four attempts succeeds.
    EXPECT_TRUE(DownloadFile(world.Url("/static/welcome.txt"), path, policy));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Welcome to the Kavrena demo project.\n"));
    SetSleepProc(saved);
}

} // namespace
