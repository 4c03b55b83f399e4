/*
 * Exercises the encrypted SQLite cache reached through the static calls of TCacheLib: sessions,
 * accounts, lists and project data, and what Init does with damaged files and lost keys. The
 * fixture gives each test a temporary folder, a clock it can move and a cache that is already
 * open. Tests write through TCacheLib, then read back through it or through a second connection
 * that takes its key from the key file. The cache is shared by the whole process, so a test that
 * wants another file or a fresh start must call Close before Init, and TearDown closes it again.
 */
#include "cloud/offline_cache.h"

#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_error.h"
#include "platform/data/sqlite_statement.h"
#include "platform/rtl/string_list.h"
#include "platform/base/app_log.h"
#include "platform/base/secret_protector.h"
#include "platform/base/user_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <thread>

using namespace kv;

namespace {

constexpr int kNotADatabase = 26; // SQLITE_NOTADB

// A token with the given payload; the cache never checks the signature.
QString Token(const QByteArray& payload) {
    // Tokens use the URL-safe alphabet without padding, so the padding is left off here as well.
    // Header and payload are encoded alike; the third part is a fixed text.
    const auto encode = [](const QByteArray& b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(encode(R"({"alg":"HS256","typ":"JWT"})") + '.' + encode(payload) + ".c2ln");
}

// The number is written into the JSON digit by digit and never passes through a double, so even
// the smallest and largest 64-bit values reach the cache exactly.
QString TokenExpiring(std::int64_t exp) {
    return Token(R"({"sub":"u","exp":)" + QByteArray::number(exp) + "}");
}

// The name fills three members and the password one. The tests compare whole texts, so the order
// of the members matters. Nothing is escaped: a quote or backslash in either argument would make
// the result invalid JSON.
QString Account(const QString& name, const QString& password) {
    return QStringLiteral(
               R"({"UserGUID":"G-%1","UserName":"%1","UserPassword":"%2","UserDisplayName":"D %1",)"
               R"("AutoLoginEnabled":1})")
        .arg(name, password);
}

// What the cache is expected to store for the clear password "Secret1", as 64 lower-case hex
// digits. It serves both as the expected result and as a password that is already in its stored
// form.
const QString kSecret1Digest =
    QStringLiteral("64340506142b0e1babcb02c342d76a854469d5d61edf4bd6cb1c249ac009726e");

class OfflineCache : public ::testing::Test {
protected:
    // Only the Assets folder is made here. The folder of the key file does not exist yet, so Init
    // has to create it. The clock is set before Init, so that any time the cache reads comes from
    // FNow.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(FDir.filePath("Assets")));
        FNow = 1'700'000'000;
        TCacheLib::SetClock([this] { return FNow.load(); });
        TCacheLib::Init(DbFile(), KeyFile());
    }
    // The clock function holds a pointer to this fixture, so it has to be taken out before the
    // fixture is destroyed. Closing first also releases the database before the temporary folder
    // is deleted.
    void TearDown() override {
        TCacheLib::Close();
        TCacheLib::SetClock({});
    }

    QString DbFile() const { return FDir.filePath("Assets/cms.db"); }
    QString KeyFile() const { return FDir.filePath("data/kavrena/cms.key"); }
    // The key as text without its line end, or an empty array when the file cannot be opened. It
    // is read afresh on each call, so a test sees a key that Init has replaced.
    QByteArray Key() const {
        QFile f(KeyFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }

    // A second connection beside the cache's own, for looking at the rows.
    std::unique_ptr<TFDConnection> Peek(const QString& password) const {
        // Normal locking gives up the file lock between transactions, so this connection can work
        // while the cache keeps its own open. With CreateDatabase off, a wrong path raises an
        // error where it would otherwise yield a new, empty database.
        auto conn = std::make_unique<TFDConnection>(nullptr);
        conn->SetDriverName(QStringLiteral("SQLite"));
        conn->Params()->SetValues(QStringLiteral("Database"), DbFile());
        conn->Params()->SetValues(QStringLiteral("Password"), password);
        conn->Params()->SetValues(QStringLiteral("LockingMode"), QStringLiteral("Normal"));
        conn->Params()->SetValues(QStringLiteral("CreateDatabase"), QStringLiteral("False"));
        conn->Open();
        return conn;
    }
    std::unique_ptr<TFDConnection> Peek() const {
        // The x'...' form hands over the hex digits as the key itself. The same digits without it
        // are taken as a passphrase and do not open the file, as FileCannotBeReadWithoutItsKey
        // checks.
        return Peek(QStringLiteral("x'%1'").arg(QString::fromLatin1(Key())));
    }
    // Returns the first row only, its cells joined by a bar, such as "1|1700000000|1700000500" for
    // a count and two dates. "<no row>" tells a missing row from one whose only cell is empty. The
    // connection lives just for this call, so no lock outlasts it.
    QString Row(const QString& sql) const {
        auto conn = Peek();
        TSQLiteStatement q(*conn, sql);
        if (!q.Step()) return QStringLiteral("<no row>");
        QStringList cells;
        for (int i = 0; i < q.ColumnCount(); ++i) cells << q.ColumnAsString(i);
        return cells.join(QLatin1Char('|'));
    }

    // The pattern also matches journals that were moved along with their database, so tests that
    // want databases alone filter for names ending in a digit. The list comes sorted by name, and
    // the test of the last three files relies on that.
    QStringList SetAside() const {
        return QDir(FDir.filePath("Assets")).entryList({QStringLiteral("cms.db.unreadable-*")}, QDir::Files);
    }

    QTemporaryDir FDir;
    // Atomic because the cache may ask for the time from several threads at once, as in
    // SavesFromSeveralThreadsAllLand.
    std::atomic<std::int64_t> FNow{0};
};

} // namespace

TEST_F(OfflineCache, InitCreatesTheSixTablesAndAPrivateKeyFile) {
    // The engine keeps each statement's text, less its IF NOT EXISTS.
    const char* expected[][2] = {
        {"session",
         "CREATE TABLE session (id INTEGER PRIMARY KEY CHECK (id=1),user_id TEXT NOT NULL,jwt TEXT NOT "
         "NULL,exp_utc INTEGER NOT NULL,rec_date INTEGER NOT NULL,rec_update INTEGER NOT NULL)"},
        {"account", "CREATE TABLE account (user_id TEXT PRIMARY KEY,json TEXT NOT NULL,rec_date INTEGER NOT "
                    "NULL,rec_update INTEGER NOT NULL)"},
        {"firms", "CREATE TABLE firms (user_id TEXT PRIMARY KEY,json TEXT NOT NULL,rec_date INTEGER NOT "
                  "NULL,rec_update INTEGER NOT NULL)"},
        {"projects",
         "CREATE TABLE projects (user_id TEXT PRIMARY KEY,json TEXT NOT NULL,rec_date INTEGER NOT "
         "NULL,rec_update INTEGER NOT NULL)"},
        {"projectMembers", "CREATE TABLE projectMembers (id INTEGER PRIMARY KEY AUTOINCREMENT,project_id "
                           "TEXT NOT NULL,user_id TEXT "
                           "NOT NULL,json TEXT NOT NULL,rec_date INTEGER NOT NULL,rec_update INTEGER NOT "
                           "NULL,UNIQUE (project_id, "
                           "user_id))"},
        {"params",
         "CREATE TABLE params (id INTEGER PRIMARY KEY AUTOINCREMENT,project_id TEXT NOT NULL,user_id TEXT "
         "NOT NULL,json TEXT NOT NULL,rec_date INTEGER NOT NULL,rec_update INTEGER NOT NULL,UNIQUE "
         "(project_id, user_id))"},
    };
    auto conn = Peek();
    // Ordering by rowid gives the tables in the order they were created, so the expected list has
    // to keep that order too. SQLite adds sqlite_sequence by itself for the AUTOINCREMENT columns,
    // so it is left out.
    TSQLiteStatement q(*conn,
                       QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name <> "
                                      "'sqlite_sequence' ORDER BY rowid"));
    for (const auto& [name, sql] : expected) {
        ASSERT_TRUE(q.Step()) << name;
        EXPECT_EQ(q.ColumnAsString(0), QString(name));
        EXPECT_EQ(q.ColumnAsString(1), QString(sql));
    }
    // The list must end here: a seventh table would fail the test even if the six before it match.
    EXPECT_FALSE(q.Step());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(KeyFile()).constData(), &st), 0);
    // The mask drops the file type bits that stat reports along with the permissions. What remains
    // must be read and write for the owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // 64 hex digits make a key of 32 bytes.
    EXPECT_EQ(Key().size(), 64);
    EXPECT_FALSE(QFile::exists(KeyFile() + ".new"));

    // A second Init keeps the open cache.
    TCacheLib::SaveFirms(QStringLiteral("a@x"), QStringLiteral("[1]"));
    TCacheLib::Init(FDir.filePath("elsewhere.db"), KeyFile());
    EXPECT_EQ(TCacheLib::LoadFirms(QStringLiteral("a@x")), QString("[1]"));
    EXPECT_FALSE(QFile::exists(FDir.filePath("elsewhere.db")));

    // A sound cache opens again as it was.
    TCacheLib::Close();
    TCacheLib::Init(DbFile(), KeyFile());
    EXPECT_EQ(TCacheLib::LoadFirms(QStringLiteral("a@x")), QString("[1]"));
    EXPECT_TRUE(SetAside().isEmpty());
}

TEST_F(OfflineCache, DatabaseThatCannotBeMadeRaisesFromInit) {
    // SetUp has already opened a cache, and Init does nothing while one is open. Without this
    // Close the bad path would never be tried.
    TCacheLib::Close();
    const QString key = QString::fromLatin1(Key());
    try {
        // Init makes the folder for the key file but not the one for the database, so this path
        // has to fail.
        TCacheLib::Init(FDir.filePath("missing/cms.db"), KeyFile());
        ADD_FAILURE() << "opened a database in a missing folder";
    } catch (const EFDDBEngineException& e) {
        EXPECT_EQ(e.Message(), QString("[FireDAC][Phys][SQLite] ERROR: unable to open database file"));
    }
    EXPECT_FALSE(TCacheLib::IsOpen());
    EXPECT_EQ(QString::fromLatin1(Key()), key); // the key is kept for the next try
}

TEST_F(OfflineCache, FileCannotBeReadWithoutItsKey) {
    // A name too long for the cipher text to hold by chance: three letters
    // turn up in some tens of kilobytes of random bytes now and then.
    const QString name = QStringLiteral("someone.saved@offline-cache.test");
    TCacheLib::SaveAccount(name, Account(name, kSecret1Digest));
    // Closing leaves the whole content in the database file before its raw bytes are read.
    TCacheLib::Close();
    QFile file(DbFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An unencrypted SQLite file begins with this text, so its absence shows that even the header
    // is encrypted.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains(name.toUtf8()));
    EXPECT_FALSE(bytes.contains("UserPassword"));

    const QString otherKey = QStringLiteral("x'%1'").arg(QString(64, QLatin1Char('0')));
    // Three ways to get it wrong: no password at all, a well-formed key that is not this file's,
    // and the right digits without the x'...' form. Each must fail with the same engine code, and
    // already while the connection is being opened.
    for (const QString& password : {QString(), otherKey, QString::fromLatin1(Key())}) {
        try {
            Peek(password);
            ADD_FAILURE() << "opened with " << password.toStdString();
        } catch (const EFDDBEngineException& e) {
            EXPECT_EQ(e.ErrorCode(), kNotADatabase);
        }
    }
    // Only the key in its raw form opens it.
    EXPECT_TRUE(Peek()->Connected());
}

TEST_F(OfflineCache, SecondSessionReplacesTheFirstAndKeepsItsRecDate) {
    TCacheLib::SaveSession(QStringLiteral("first@x"), TokenExpiring(1'700'003'600));
    // Moving the clock by 500 seconds separates the two dates: rec_date must stay at the first
    // save, while rec_update follows the second.
    FNow = 1'700'000'500;
    const QString jwt = TokenExpiring(1'700'009'000);
    TCacheLib::SaveSession(QStringLiteral("second@x"), jwt);

    TSessionInfo s;
    ASSERT_TRUE(TCacheLib::LoadSession(s));
    EXPECT_EQ(s.UserId, QString("second@x"));
    EXPECT_EQ(s.Jwt, jwt);
    EXPECT_EQ(s.ExpUtc, 1'700'009'000);
    // The count of 1 shows that the second user took over the single row, which the table enforces
    // with CHECK (id=1).
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*), rec_date, rec_update FROM session")),
              QString("1|1700000000|1700000500"));

    TCacheLib::ClearSession();
    // Filled with old values on purpose: LoadSession must reset the struct when there is no
    // session, so a caller never goes on with what it held before.
    s = {QStringLiteral("stale"), QStringLiteral("stale"), 42};
    EXPECT_FALSE(TCacheLib::LoadSession(s));
    EXPECT_EQ(s.UserId, QString());
    EXPECT_EQ(s.Jwt, QString());
    EXPECT_EQ(s.ExpUtc, 0);
    // Even without a margin, a missing session is not valid.
    EXPECT_FALSE(TCacheLib::IsSessionValid(0));
}

TEST_F(OfflineCache, SessionValidityHonoursTheSafetyMargin) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t now = FNow;
    struct Case {
        const char* why;
        std::int64_t exp;
        int safetyMinutes;
        bool valid;
    };
    // A session is valid only while its expiry less the margin lies strictly after now. With now
    // at 1,700,000,000 and 5 minutes, the limit is 1,700,000,300: an expiry at ...240 or ...300
    // fails, one at ...360 passes. The last two cases guard the arithmetic. Taking 300 seconds
    // from the smallest value would wrap to a huge one and look valid; adding 300 to the largest
    // would wrap below zero and look expired.
    const Case cases[] = {
        {"expires in 4 minutes: inside a 5-minute margin", now + 4 * 60, 5, false},
        {"expires in 6 minutes", now + 6 * 60, 5, true},
        {"exactly at the margin counts as expired", now + 5 * 60, 5, false},
        {"no margin, one second left", now + 1, 0, true},
        {"no margin, expiring now", now, 0, false},
        {"the earliest expiry does not wrap round", kMin, 5, false},
        {"a negative margin on the latest expiry", kMax, -5, true},
    };
    for (const Case& c : cases) {
        TCacheLib::SaveSession(QStringLiteral("u"), TokenExpiring(c.exp));
        EXPECT_EQ(TCacheLib::IsSessionValid(c.safetyMinutes), c.valid) << c.why;
    }
}

TEST_F(OfflineCache, TokensWithoutUsableExpiryRaiseAndChangeNothing) {
    const QString good = TokenExpiring(1'800'000'000);
    // A good session is stored first, so that the end of the test can show whether a rejected
    // token changed anything.
    TCacheLib::SaveSession(QStringLiteral("u"), good);
    struct Case {
        const char* why;
        QString token;
        const char* message;
    };
    // "Invalid JWT" stands for a token whose payload cannot be read as a JSON object, "JWT exp
    // missing" for an object without a whole 64-bit number in exp. The fraction is not cut off,
    // and the last value is one above the largest 64-bit integer, so it must be refused and not
    // clamped.
    const Case cases[] = {
        {"no dot", QStringLiteral("not-a-token"), "Invalid JWT"},
        {"payload is no JSON", QStringLiteral("aGVhZA.bm90IGpzb24.c2ln"), "Invalid JWT"},
        {"payload is an array", Token("[1,2]"), "Invalid JWT"},
        {"no exp", Token(R"({"sub":"u"})"), "JWT exp missing"},
        {"exp as text", Token(R"({"exp":"1800000000"})"), "JWT exp missing"},
        {"exp with a fraction", Token(R"({"exp":1800000000.5})"), "JWT exp missing"},
        {"exp past 64 bits", Token(R"({"exp":9223372036854775808})"), "JWT exp missing"},
    };
    for (const Case& c : cases) {
        try {
            // Saved under another user name, so that even a write of the user alone would show up
            // in the final check.
            TCacheLib::SaveSession(QStringLiteral("other"), c.token);
            ADD_FAILURE() << c.why;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString(c.message)) << c.why;
        }
    }
    TSessionInfo s;
    ASSERT_TRUE(TCacheLib::LoadSession(s));
    EXPECT_EQ(s.UserId, QString("u"));
    EXPECT_EQ(s.Jwt, good);
}

TEST_F(OfflineCache, Base64UrlTextAndTheExpiryClaim) {
    // Unpadded, with both URL-safe characters, as tokens carry them.
    EXPECT_EQ(TCacheLib::Base64UrlDecodeText(QStringLiteral("xJ_Dh-KCrA")),
              QString::fromUtf8("\xC4\x9F\xC3\x87\xE2\x82\xAC"));
    // The missing padding has to be worked out from the length. Six characters carry 36 bits and
    // give 4 bytes, the ten above give 7, and the four below give 3 with nothing left over. Text
    // that brings its own padding is accepted too.
    EXPECT_EQ(TCacheLib::Base64UrlDecodeText(QStringLiteral("Pz4_fg")), QString("?>?~"));
    EXPECT_EQ(TCacheLib::Base64UrlDecodeText(QStringLiteral("xZ5p")), QString::fromUtf8("\xC5\x9Ei"));
    EXPECT_EQ(TCacheLib::Base64UrlDecodeText(QStringLiteral("YQ==")), QString("a"));
    // Two parts are enough; the signature is not read.
    EXPECT_EQ(TCacheLib::JwtExpiry(QStringLiteral("e30.eyJleHAiOjE3fQ")), 17);
    // A negative expiry is still a whole number, so it is returned as it stands and not reported
    // as missing.
    EXPECT_EQ(TCacheLib::JwtExpiry(Token(R"({"exp":-5})")), -5);
}

TEST_F(OfflineCache, LastAccountIsTheOneWrittenLast) {
    EXPECT_EQ(TCacheLib::LoadLastAccount(), QString());
    const QString a = Account(QStringLiteral("a@x"), kSecret1Digest);
    const QString b = Account(QStringLiteral("b@x"), kSecret1Digest);
    TCacheLib::SaveAccount(QStringLiteral("a@x"), a);
    // The last account is found by its update time, so the clock has to move between saves. With
    // equal times the order would not be settled.
    FNow += 10;
    TCacheLib::SaveAccount(QStringLiteral("b@x"), b);
    EXPECT_EQ(TCacheLib::LoadLastAccount(), b);
    FNow += 10;
    // Saving a@x again puts it back in front although b@x was added later, so it is the last write
    // that counts and not the order of creation.
    TCacheLib::SaveAccount(QStringLiteral("a@x"), a);
    EXPECT_EQ(TCacheLib::LoadLastAccount(), a);
    EXPECT_EQ(TCacheLib::LoadAccount(QStringLiteral("b@x")), b);
    EXPECT_EQ(TCacheLib::LoadAccount(QStringLiteral("c@x")), QString());
}

TEST_F(OfflineCache, AccountPasswordsAreKeptOnlyAsDigests) {
    struct Case {
        const char* why;
        QString saved;
        QString kept;
    };
    const QString digest = kSecret1Digest;
    // The JSON is written anew only when a clear password has to be replaced. That is why the text
    // with spaces and a raw accented letter survives unchanged when it already holds a digest,
    // while the one with "Secret1" comes back with its accented letter escaped. Only 64 lower-case
    // hex digits pass as a digest, and the kvp1: prefix alone does not make a value count as
    // protected.
    const Case cases[] = {
        {"a clear password becomes its digest", Account("a", "Secret1"), Account("a", digest)},
        {"non-ASCII passwords hash their UTF-8 bytes",
         Account("a", QString::fromUtf8("\xC5\x9E"
                                        "ifre1")),
         Account("a", "43aa0e051ff17611116da8e25424ed6be2985fab16f95c74f1952b4bc5e0c41c")},
        {"a digest stays byte for byte",
         QString::fromUtf8("{ \"UserPassword\" : \"%1\", \"N\":\"\xC3\xA9\" }").arg(digest),
         QString::fromUtf8("{ \"UserPassword\" : \"%1\", \"N\":\"\xC3\xA9\" }").arg(digest)},
        {"upper-case hex is no digest", Account("a", digest.toUpper()),
         Account("a", "76e3f211f28a6711cd8a88d77a6d257ea6c4425801f263dd438f720dc5c86614")},
        {"the other members keep their order; non-ASCII is escaped",
         QString::fromUtf8("{\"Z\":\"\xC3\xA7\",\"UserPassword\":\"Secret1\",\"A\":[1,2.5]}"),
         QString(R"({"Z":"\u00E7","UserPassword":"%1","A":[1,2.5]})").arg(digest)},
        {"a text that only looks protected is hashed", Account("a", "kvp1:not base64!"),
         Account("a", "9a8f8eeb378cf85258e0e8515b7879f7189d0fbd8424507b85505342f03e6cb8")},
        {"an empty password stays empty", Account("a", ""), Account("a", "")},
        {"no password member", QStringLiteral(R"({"UserName":"a"})"), QStringLiteral(R"({"UserName":"a"})")},
        {"a text that is no JSON is kept as it is", QStringLiteral("not json"), QStringLiteral("not json")},
    };
    for (const Case& c : cases) {
        TCacheLib::SaveAccount(QStringLiteral("a"), c.saved);
        // The row is read directly first, because LoadAccount also converts clear passwords.
        // Checking the loaded text alone would not show what SaveAccount had really stored.
        EXPECT_EQ(Row(QStringLiteral("SELECT json FROM account WHERE user_id = 'a'")), c.kept) << c.why;
        EXPECT_EQ(TCacheLib::LoadAccount(QStringLiteral("a")), c.kept) << c.why;
    }
}

TEST_F(OfflineCache, AccountOfTheUserRecordComesBackAsItWasWritten) {
    // The record keeps the digest protected; the cache must not take that for a clear password.
    const QString savedKeyFile = SecretKeyFile();
    SetSecretKeyFile(FDir.filePath("config/account.key"));
    ResetUserInfo();
    UserInfo().UserGUID = QStringLiteral("G1");
    UserInfo().UserName = QStringLiteral("a@x");
    UserInfo().UserPassword = kSecret1Digest;
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the letter a would become part of \x87.
    UserInfo().UserDisplayName = QString::fromUtf8("\xC3\x87"
                                                   "a\xC4\x9F"
                                                   "la");
    UserInfo().AutoLoginEnabled = 1;
    const QString json = UserInfoToJson();
    // The test proves nothing unless the record really writes its password in protected form, so
    // that is settled before the cache comes in.
    ASSERT_TRUE(json.contains(QLatin1String("\"UserPassword\":\"kvp1:")));

    TCacheLib::SaveAccount(QStringLiteral("a@x"), json);
    EXPECT_EQ(TCacheLib::LoadLastAccount(), json);
    // With the record emptied, the values checked below can only have come from the cached text.
    ResetUserInfo();
    UserInfoFromJson(TCacheLib::LoadLastAccount());
    EXPECT_EQ(UserInfo().UserPassword, kSecret1Digest);
    EXPECT_EQ(UserInfo().UserName, QString("a@x"));

    ResetUserInfo();
    SetSecretKeyFile(savedKeyFile);
}

TEST_F(OfflineCache, ClearPasswordFoundOnLoadIsReplacedWithoutReordering) {
    // Rows written by an older client may hold a clear password.
    {
        // These rows bypass SaveAccount, which would have hashed the password. The block closes
        // the second connection before the cache reads the table.
        auto conn = Peek();
        // The values are user, JSON, rec_date and rec_update. With 300 against 200, old@x is the
        // last account although new@x is inserted after it.
        conn->ExecSQL(QStringLiteral("INSERT INTO account VALUES (?, ?, 100, 300), (?, ?, 100, 200)"),
                      {QStringLiteral("old@x"), Account("old@x", "Secret1"), QStringLiteral("new@x"),
                       Account("new@x", kSecret1Digest)});
    }
    const QString converted = Account("old@x", kSecret1Digest);
    EXPECT_EQ(TCacheLib::LoadLastAccount(), converted);
    // The digest replaces the password in the row itself, but rec_update stays at 300. A new time
    // here would let the mere reading of an account change which one counts as the last.
    EXPECT_EQ(Row(QStringLiteral("SELECT json, rec_update FROM account WHERE user_id = 'old@x'")),
              converted + QStringLiteral("|300"));
    EXPECT_EQ(TCacheLib::LoadLastAccount(), converted);

    {
        auto conn = Peek();
        conn->ExecSQL(QStringLiteral("UPDATE account SET json = ? WHERE user_id = 'new@x'"),
                      {Account("new@x", "Secret1")});
    }
    // LoadAccount makes the same conversion for an account asked for by name, again without
    // touching its time of 200.
    EXPECT_EQ(TCacheLib::LoadAccount(QStringLiteral("new@x")), Account("new@x", kSecret1Digest));
    EXPECT_EQ(Row(QStringLiteral("SELECT json, rec_update FROM account WHERE user_id = 'new@x'")),
              Account("new@x", kSecret1Digest) + QStringLiteral("|200"));
}

TEST_F(OfflineCache, ListsAreKeptPerUserAndProjectDataPerProjectAndUser) {
    // Texts go in and out unchanged; values never enter the statements.
    const QString firms =
        QString::fromUtf8(R"([{"Firm_GUID":"F1","Firm_Name":"A'); DROP TABLE firms; --"}])");
    const QString projects = QStringLiteral(R"([{"Project_GUID":"P1","Project_Name":"\u00c7ay"}])");
    TCacheLib::SaveFirms(QStringLiteral("a@x"), firms);
    TCacheLib::SaveProjects(QStringLiteral("a@x"), projects);
    TCacheLib::SaveFirms(QStringLiteral("b@x"), QStringLiteral("[]"));
    EXPECT_EQ(TCacheLib::LoadFirms(QStringLiteral("a@x")), firms);
    EXPECT_EQ(TCacheLib::LoadProjects(QStringLiteral("a@x")), projects);
    EXPECT_EQ(TCacheLib::LoadFirms(QStringLiteral("b@x")), QString("[]"));
    // Firms and projects are kept apart: b@x has a firms entry by now, but still no projects.
    EXPECT_EQ(TCacheLib::LoadProjects(QStringLiteral("b@x")), QString());

    TCacheLib::SaveParams(QStringLiteral("P1"), QStringLiteral("a@x"), QStringLiteral("[[{\"v\":1}]]"));
    FNow += 60;
    TCacheLib::SaveParams(QStringLiteral("P1"), QStringLiteral("a@x"), QStringLiteral("[[{\"v\":2}]]"));
    // A second save for the same project and user updates the one row. Its rec_date stays at the
    // first save and its rec_update moves on by the 60 seconds.
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*), rec_date, rec_update FROM params")),
              QString("1|1700000000|1700000060"));
    EXPECT_EQ(TCacheLib::LoadParams(QStringLiteral("P1"), QStringLiteral("a@x")), QString("[[{\"v\":2}]]"));
    TCacheLib::SaveParams(QStringLiteral("P1"), QStringLiteral("b@x"), QStringLiteral("[[{\"v\":3}]]"));
    // The same project under another user is an entry of its own, so the count goes up to 2.
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM params")), QString("2"));

    EXPECT_TRUE(TCacheLib::HasParams(QStringLiteral("P1"), QStringLiteral("b@x")));
    EXPECT_TRUE(TCacheLib::IsProjectCached(QStringLiteral("P1"), QStringLiteral("a@x")));
    EXPECT_FALSE(TCacheLib::IsProjectCached(QStringLiteral("P1"), QStringLiteral("c@x")));
    EXPECT_FALSE(TCacheLib::HasParams(QStringLiteral("P2"), QStringLiteral("a@x")));
    // An empty text counts as no entry.
    TCacheLib::SaveParams(QStringLiteral("P3"), QStringLiteral("a@x"), QString());
    // The two checks ask different things. P3 has a row, so the project counts as cached, but its
    // text is empty, so there are no params to use.
    EXPECT_FALSE(TCacheLib::HasParams(QStringLiteral("P3"), QStringLiteral("a@x")));
    EXPECT_TRUE(TCacheLib::IsProjectCached(QStringLiteral("P3"), QStringLiteral("a@x")));

    const QString member =
        QStringLiteral(R"({"AppUserDisplayName":"A","AppUserGUID":"M1","AppUserProfile":2})");
    EXPECT_FALSE(TCacheLib::HasProjectMembers(QStringLiteral("P1"), QStringLiteral("a@x")));
    TCacheLib::SaveProjectMembers(QStringLiteral("P1"), QStringLiteral("a@x"), member);
    // Saved twice on purpose: the count at the end must still be 1.
    TCacheLib::SaveProjectMembers(QStringLiteral("P1"), QStringLiteral("a@x"), member);
    EXPECT_TRUE(TCacheLib::HasProjectMembers(QStringLiteral("P1"), QStringLiteral("a@x")));
    EXPECT_EQ(TCacheLib::LoadProjectMembers(QStringLiteral("P1"), QStringLiteral("a@x")), member);
    EXPECT_EQ(TCacheLib::LoadProjectMembers(QStringLiteral("P1"), QStringLiteral("b@x")), QString());
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM projectMembers")), QString("1"));
}

TEST_F(OfflineCache, OperationsNeedAnOpenCache) {
    TCacheLib::Close();
    EXPECT_FALSE(TCacheLib::IsOpen());
    try {
        TCacheLib::LoadFirms(QStringLiteral("a@x"));
        ADD_FAILURE() << "read a closed cache";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QString("The offline cache is not open"));
    }
    TSessionInfo s;
    EXPECT_THROW(TCacheLib::LoadSession(s), EInvalidOperation);
    // The token itself is well formed, so the exception can only come from the closed cache and
    // not from a token check.
    EXPECT_THROW(TCacheLib::SaveSession(QStringLiteral("u"), TokenExpiring(1)), EInvalidOperation);
    // The time does not depend on an open cache. An empty clock function brings back the system
    // time, compared with a few seconds of tolerance because the two readings are not taken at the
    // same moment.
    EXPECT_EQ(TCacheLib::NowUnixUtc(), 1'700'000'000);
    TCacheLib::SetClock({});
    EXPECT_NEAR(double(TCacheLib::NowUnixUtc()), double(QDateTime::currentSecsSinceEpoch()), 5.0);

    TCacheLib::Init(DbFile(), KeyFile());
    EXPECT_TRUE(TCacheLib::IsOpen());
}

TEST_F(OfflineCache, DamagedFileIsMovedAsideAndRebuilt) {
    TCacheLib::SaveFirms(QStringLiteral("a@x"), QStringLiteral("[1]"));
    TCacheLib::Close();
    const QByteArray before = [&] {
        QFile f(DbFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The case with one changed byte alters offset 8292, which lies on the third page of 4096
    // bytes, so the file must be longer than three pages.
    ASSERT_GT(before.size(), 4096 * 3);

    struct Case {
        const char* why;
        QByteArray content;
    };
    // A valid but unencrypted database whose firms table has other columns. The inner block closes
    // the connection first, so that the file is complete when it is read.
    const QByteArray plain = [&] {
        const QString path = FDir.filePath("plain.db");
        {
            TFDConnection conn(nullptr);
            conn.Params()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + path);
            conn.Open();
            conn.ExecSQL(QStringLiteral("CREATE TABLE firms (user_id TEXT)"));
        }
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QByteArray onePage = before;
    // XOR with a value other than zero changes the byte whatever it was. The first page stays
    // intact, so the header can still be read with the right key, and Init has to look further
    // into the file to find the damage.
    onePage[4096 * 2 + 100] = char(onePage[4096 * 2 + 100] ^ 0x5A);
    const Case cases[] = {
        {"garbage instead of a database", QByteArray(8192, '\x7F')},
        {"one byte changed on a later page", onePage},
        {"a plain database from elsewhere", plain},
    };
    for (const Case& c : cases) {
        TCacheLib::Close();
        // Files set aside in the round before are removed, so that the count of one below belongs
        // to this case alone.
        for (const QString& f : SetAside()) QFile::remove(FDir.filePath("Assets/" + f));
        {
            QFile f(DbFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.content);
        }
        // The log is open only around Init and is deleted after it has been read, so each case has
        // to write its own message.
        OpenLogFile(FDir.filePath("app.log"));
        TCacheLib::Init(DbFile(), KeyFile());
        CloseLogFile();
        QFile log(FDir.filePath("app.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("[ERROR] [Cache] Offline cache moved aside to")) << c.why;
        log.remove();
        // The new cache starts empty, and the save that follows shows that it can be used at once.
        EXPECT_EQ(TCacheLib::LoadFirms(QStringLiteral("a@x")), QString()) << c.why;
        TCacheLib::SaveFirms(QStringLiteral("a@x"), QStringLiteral("[2]"));
        EXPECT_EQ(TCacheLib::LoadFirms(QStringLiteral("a@x")), QString("[2]")) << c.why;

        const QStringList aside = SetAside();
        ASSERT_EQ(aside.size(), 1) << c.why;
        QFile kept(FDir.filePath("Assets/" + aside.value(0)));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << c.why;
        // The old file is kept byte for byte, so whatever it still holds is not lost by the
        // rebuild.
        EXPECT_EQ(kept.readAll(), c.content) << c.why;
    }
}

TEST_F(OfflineCache, LostOrForeignKeyStartsAFreshCache) {
    struct Case {
        const char* why;
        QByteArray keyFileContent; // empty: the file is deleted
    };
    // The second content is a well-formed key, so Init can tell that it is wrong only by trying it
    // on the database. The third can be refused by its form alone.
    const Case cases[] = {
        {"key file lost", QByteArray()},
        {"key file holds another key", QByteArray(64, 'a') + '\n'},
        {"key file holds no key", QByteArray("not a key\n")},
    };
    for (const Case& c : cases) {
        TCacheLib::SaveFirms(QStringLiteral("a@x"), QStringLiteral("[1]"));
        TCacheLib::Close();
        for (const QString& f : SetAside()) QFile::remove(FDir.filePath("Assets/" + f));
        // Remembered before the file is deleted, to compare with the key in use after Init.
        const QByteArray oldKey = Key();
        QFile::remove(KeyFile());
        // A journal left by the old file must not be played into the new one.
        {
            QFile j(DbFile() + "-journal");
            ASSERT_TRUE(j.open(QIODevice::WriteOnly | QIODevice::Truncate));
            j.write("old journal");
        }
        if (!c.keyFileContent.isEmpty()) {
            QFile f(KeyFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.keyFileContent);
        }
        TCacheLib::Init(DbFile(), KeyFile());
        EXPECT_EQ(TCacheLib::LoadFirms(QStringLiteral("a@x")), QString()) << c.why;
        if (c.keyFileContent.isEmpty()) {
            // Moved before anything opened the file: the journal goes with it.
            EXPECT_EQ(SetAside().size(), 2) << c.why;
            EXPECT_FALSE(QFile::exists(DbFile() + "-journal"));
        } else {
            // A moved journal ends in "-journal" and not in a digit, so this counts databases only
            // and holds whether or not a journal was moved as well.
            EXPECT_EQ(SetAside().filter(QRegularExpression("\\d$")).size(), 1) << c.why;
        }
        QFile::remove(DbFile() + "-journal");
        EXPECT_NE(Key(), oldKey) << c.why;
        // In the first round there was no key file and in the last it held other text, so 64
        // characters there mean that Init wrote a new key.
        EXPECT_EQ(Key().size(), 64) << c.why;
    }
}

TEST_F(OfflineCache, SavesFromSeveralThreadsAllLand) {
    constexpr int kThreads = 4, kEach = 10;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            // An exception that leaves a thread's function ends the whole program, so it is caught
            // here and counted as a failure.
            try {
                for (int i = 0; i < kEach; ++i) {
                    const QString project = QStringLiteral("P%1-%2").arg(t).arg(i);
                    // Each thread uses project names of its own, such as P2-7, so the value read
                    // back can only be its own. The session saved below is the one row that all
                    // threads overwrite.
                    TCacheLib::SaveParams(project, QStringLiteral("u"), project);
                    if (TCacheLib::LoadParams(project, QStringLiteral("u")) != project) ++failures;
                    TCacheLib::SaveSession(QStringLiteral("u%1").arg(t), TokenExpiring(i));
                }
            } catch (const std::exception&) {
                ++failures;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Four threads with ten saves each must leave 40 rows; a lost save would show here even if no
    // call had raised.
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM params")), QString::number(kThreads * kEach));
}

TEST_F(OfflineCache, ACacheThatCannotOpenLeavesTheClientWithoutIt) {
    TCacheLib::Close();
    const QString folder = FDir.filePath("Assets/folder.db");
    ASSERT_TRUE(QDir().mkpath(folder)); // the database path is a folder
    OpenLogFile(FDir.filePath("app.log"));
    // Init still reports the error to its caller, but a failed Init leaves the cache in another
    // state than Close does. After Close operations raise EInvalidOperation; from here on they
    // quietly do nothing.
    EXPECT_ANY_THROW(TCacheLib::Init(folder, KeyFile()));
    CloseLogFile();
    QFile log(FDir.filePath("app.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("works online only"));
    EXPECT_FALSE(TCacheLib::IsOpen());
    // A folder is not a damaged database, so it must neither be renamed nor replaced by a new
    // file.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(FDir.filePath("Assets")).entryList({"folder.db.*"}, QDir::AllEntries).isEmpty())
        << "nothing moved aside";

    // Every operation finds nothing and keeps nothing; none raises.
    TCacheLib::SaveSession(QStringLiteral("u"), TokenExpiring(2'000'000'000));
    TSessionInfo session;
    EXPECT_FALSE(TCacheLib::LoadSession(session));
    EXPECT_FALSE(TCacheLib::IsSessionValid(5));
    TCacheLib::ClearSession();
    TCacheLib::SaveAccount(QStringLiteral("a@x"), Account(QStringLiteral("a@x"), kSecret1Digest));
    EXPECT_EQ(TCacheLib::LoadLastAccount(), QString());
    EXPECT_EQ(TCacheLib::LoadAccount(QStringLiteral("a@x")), QString());
    TCacheLib::SaveParams(QStringLiteral("P"), QStringLiteral("a@x"), QStringLiteral("[[{}]]"));
    EXPECT_FALSE(TCacheLib::IsProjectCached(QStringLiteral("P"), QStringLiteral("a@x")));
    EXPECT_FALSE(TCacheLib::HasParams(QStringLiteral("P"), QStringLiteral("a@x")));
}

TEST_F(OfflineCache, NothingIsMovedAsideBeforeTheNewKeyIsWritten) {
    TCacheLib::SaveFirms(QStringLiteral("a@x"), QStringLiteral("[1]"));
    TCacheLib::Close();
    const QByteArray key = Key();
    // An ordinary file stands where the key path needs a folder. No key file can be created
    // beneath it, whatever rights the user running the test has.
    QFile blocker(FDir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No key at a path that cannot take one: the old file stays where it is.
    EXPECT_ANY_THROW(TCacheLib::Init(DbFile(), FDir.filePath("blocker/cms.key")));
    EXPECT_TRUE(SetAside().isEmpty());
    EXPECT_FALSE(TCacheLib::IsOpen());
    TCacheLib::Close();
    TCacheLib::Init(DbFile(), KeyFile());
    EXPECT_EQ(Key(), key);
    EXPECT_EQ(TCacheLib::LoadFirms(QStringLiteral("a@x")), QString("[1]")) << "the cache was not lost";
}

TEST_F(OfflineCache, OnlyTheLastThreeFilesMovedAsideAreKept) {
    // Each round fills the database with its own letter, so the first byte of a file set aside
    // tells which round it came from. The test clock stands still meanwhile, yet the names must
    // differ and sort in the order of the moves.
    for (char round = 'a'; round <= 'e'; ++round) {
        TCacheLib::Close();
        QFile f(DbFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, round));
        f.close();
        // An empty journal has nothing to play back, but it is a file that has to move, and later
        // be deleted, together with its database.
        QFile journal(DbFile() + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
        journal.close();
        TCacheLib::Init(DbFile(), KeyFile());
    }
    QStringList kept;
    for (const QString& name : SetAside().filter(QRegularExpression("\\d$"))) {
        QFile f(FDir.filePath("Assets/" + name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        kept << QString(QLatin1Char(f.read(1).at(0)));
    }
    // Five files were set aside, a to e, and the two oldest are gone. With one journal for each of
    // the three left, the folder holds six files.
    EXPECT_EQ(kept, (QStringList{"c", "d", "e"})) << SetAside().join(' ').toStdString();
    EXPECT_EQ(SetAside().size(), 6) << "each with its journal, the older ones gone with theirs";
}

TEST_F(OfflineCache, AKeyFileOthersCanReadIsMadePrivate) {
    TCacheLib::SaveFirms(QStringLiteral("a@x"), QStringLiteral("[1]"));
    TCacheLib::Close();
    const QByteArray path = QFile::encodeName(KeyFile());
    // The mode 0644 lets the group and everyone else read the key. It is set while the cache is
    // closed, so the next Init is the one that finds it.
    ASSERT_EQ(::chmod(path.constData(), 0644), 0);
    TCacheLib::Init(DbFile(), KeyFile());
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the permissions change. With a new key the old database could not have been read, and
    // the firms would come back empty.
    EXPECT_EQ(TCacheLib::LoadFirms(QStringLiteral("a@x")), QString("[1]")) << "the same key";
}
