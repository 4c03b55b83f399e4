/*
 * Drives real connections against the bundled engine, mostly with files on disk, and judges them
 * by query results, error codes and the raw bytes of the file. Tests start from OpenConnection
 * when opening is mere setup, and from NewConnection when Open itself may fail, so that
 * EngineError or a catch block can take the exception. Several tests depend on a connection being
 * closed before the next step reads, removes or reopens its file, which is why scopes and
 * temporaries are placed as they are.
 */
#include "platform/data/sqlite_connection.h"

#include "platform/data/sqlite_error.h"
#include "tests/platform/data/sqlite_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// These are SQLite's primary result codes, and ErrorCode() is compared with them directly. An
// extended code would not match: a UNIQUE violation is 2067 in extended form, but 19 is expected
// here.
constexpr int kNotADatabase = 26; // SQLITE_NOTADB
constexpr int kBusy = 5;          // SQLITE_BUSY
constexpr int kCantOpen = 14;     // SQLITE_CANTOPEN
constexpr int kConstraint = 19;   // SQLITE_CONSTRAINT
constexpr int kError = 1;         // SQLITE_ERROR

class SQLiteConnection : public ::testing::Test {
protected:
    // Only builds the path; nothing is created. The name is read as Latin-1, so it must not hold
    // UTF-8 text.
    QString File(const char* name) const { return FDir.filePath(QLatin1String(name)); }
    // Google Test makes a new fixture object for each test, so no file carries over from one test
    // to another. Connections that are locals of a test body are destroyed before this directory
    // is removed.
    QTemporaryDir FDir;
};

// The engine error an action raises; fails the test when it raises none.
template <class F> EFDDBEngineException EngineError(F action) {
    try {
        action();
    } catch (const EFDDBEngineException& e) {
        // Returned by value, so the caller can inspect the error after the handler has ended.
        return e;
    }
    // FAIL() cannot be used here because it expands to a plain return, which does not compile in a
    // function with a result. The test is marked as failed and the caller goes on with a
    // default-constructed error. Exceptions of unrelated types pass through.
    ADD_FAILURE() << "no engine error raised";
    return {};
}

} // namespace

TEST_F(SQLiteConnection, EngineIsSQLCipherOnOpenSSLWithFullTextJsonAndRTree) {
    // The crypto provider shows once a key is in use.
    auto conn = OpenConnection(File("engine.db"), {{"Password", "k"}});
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT sqlite_version()")).AsString(), QString("3.42.0"));
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("PRAGMA cipher_version")).AsString(),
              QString("4.5.5 community"));
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("PRAGMA cipher_provider")).AsString(), QString("openssl"));

    // Creating a virtual table fails with "no such module" when its extension is not compiled in,
    // so this script already tests for FTS5 and R-Tree before the queries do.
    conn->ExecSQL(QStringLiteral("CREATE VIRTUAL TABLE docs USING fts5(body);"
                                 "INSERT INTO docs VALUES ('offline cache'), ('project list');"
                                 "CREATE VIRTUAL TABLE boxes USING rtree(id, x0, x1);"
                                 "INSERT INTO boxes VALUES (1, 0, 10), (2, 20, 30)"));
    EXPECT_EQ(
        conn->ExecSQLScalar(QStringLiteral("SELECT body FROM docs WHERE docs MATCH 'cache'")).AsString(),
        QString("offline cache"));
    // Box 2 spans 20 to 30 and so covers 25, while box 1 ends at 10.
    EXPECT_EQ(
        conn->ExecSQLScalar(QStringLiteral("SELECT id FROM boxes WHERE x0 <= 25 AND x1 >= 25")).AsInt64(), 2);
    // JSON array indexes start at 0, so [1] picks 7 out of [5,7].
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT json_extract(?, '$.a[1]')"),
                                  {QStringLiteral("{\"a\":[5,7]}")})
                  .AsInt64(),
              7);
}

TEST_F(SQLiteConnection, NoOtherSQLiteLibraryIsLoaded) {
    // A second SQLite in the process would bind the same sqlite3_* names.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    // Files under /proc report a size of 0, so the text has to be read to its end rather than by
    // size.
    const QByteArray text = maps.readAll();
    // The search goes by the path names of mapped files, so it finds shared libraries but not code
    // linked statically.
    EXPECT_FALSE(text.contains("libsqlite3")) << "libsqlite3 is mapped";
    EXPECT_FALSE(text.contains("libqsqlite")) << "Qt's SQLite plugin is mapped";
}

TEST_F(SQLiteConnection, PasswordEncryptsTheFileAndOnlyThatPasswordOpensIt) {
    const QString path = File("enc.db");
    {
        // The inner block destroys the connection before the bytes are examined. The password
        // holds a space, a pipe and single quotes, so it only works if it is quoted correctly on
        // its way to the engine.
        auto conn = OpenConnection(path, {{"Encrypt", "aes-128"}, {"Password", "dev|1.0 'x' A"}});
        conn->ExecSQL(QStringLiteral("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('secret value')"));
    }
    const QByteArray head = FileHead(path, 4096);
    // A plain database begins with this text; SQLCipher keeps its random salt in those first 16
    // bytes by default.
    EXPECT_FALSE(head.startsWith("SQLite format 3"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is searched, because an altered header alone would not show that the table
    // pages are encrypted.
    EXPECT_FALSE(file.readAll().contains("secret value"));

    // Encrypt is left out this time: the password alone must be enough to reopen the file.
    auto again = OpenConnection(path, {{"Password", "dev|1.0 'x' A"}});
    EXPECT_EQ(again->ExecSQLScalar(QStringLiteral("SELECT v FROM t")).AsString(), QString("secret value"));
    again->Close();

    // A wrong password, and none at all, fail inside Open.
    for (const TSettings& settings : {TSettings{{"Password", "dev|1.0 'x' B"}}, TSettings{}}) {
        auto conn = NewConnection(path, settings);
        // SQLite does not read the file while opening its handle, so a wrong key normally shows
        // only at the first read. Expecting the error here means that Open has to touch the file's
        // content itself.
        const EFDDBEngineException e = EngineError([&] { conn->Open(); });
        EXPECT_EQ(e.ErrorCode(), kNotADatabase);
        EXPECT_EQ(e.Message(), QString("[FireDAC][Phys][SQLite] ERROR: file is not a database"));
        EXPECT_FALSE(conn->Connected());
    }
}

TEST_F(SQLiteConnection, FileStaysPlainWithoutPasswordOrWithEncryptNo) {
    for (const TSettings& settings : {TSettings{}, TSettings{{"Encrypt", "No"}, {"Password", "ignored"}}}) {
        const QString path = File("plain.db");
        // Both passes share one path. Without the removal, the second would find the plain file of
        // the first and its header would prove nothing about Encrypt=No.
        QFile::remove(path);
        // SQLite writes the header with the first change, so a table is needed to get one. The
        // temporary connection is destroyed at the end of this statement, before the header is
        // read.
        OpenConnection(path, settings)->ExecSQL(QStringLiteral("CREATE TABLE t (v)"));
        EXPECT_TRUE(FileHead(path, 16).startsWith("SQLite format 3"));
    }
}

TEST_F(SQLiteConnection, CreateDatabaseDecidesWhetherAMissingFileIsMade) {
    const QString path = File("new.db");
    auto refused = NewConnection(path, {{"CreateDatabase", "False"}});
    EXPECT_EQ(EngineError([&] { refused->Open(); }).ErrorCode(), kCantOpen);
    EXPECT_FALSE(QFile::exists(path));

    // No SQL is run, so the file that appears comes from Open alone.
    OpenConnection(path, {{"CreateDatabase", "True"}});
    EXPECT_TRUE(QFile::exists(path));
    // An existing file opens with "False" as well.
    EXPECT_TRUE(OpenConnection(path, {{"CreateDatabase", "False"}})->Connected());
}

TEST_F(SQLiteConnection, UnusableSettingsAreRefusedByName) {
    struct Case {
        TSettings settings;
        QString driverName;
        const char* message;
    };
    // Each row holds one bad setting. An empty driver name leaves DriverID=SQLite from
    // NewConnection in charge; the last row sets a name that contradicts it.
    const Case cases[] = {
        {{{"Encrypt", "rot13"}}, "", "Invalid value \"rot13\" of connection parameter Encrypt"},
        {{{"CreateDatabase", "maybe"}}, "", "Invalid value \"maybe\" of connection parameter CreateDatabase"},
        {{{"LockingMode", "Shared"}}, "", "Invalid value \"Shared\" of connection parameter LockingMode"},
        {{{"BusyTimeout", "-1"}}, "", "Invalid value \"-1\" of connection parameter BusyTimeout"},
        // The driver name wins over DriverID, as on the platform.
        {{}, "MSSQL", "Driver \"MSSQL\" is not supported"},
    };
    for (const Case& c : cases) {
        auto conn = NewConnection(File("settings.db"), c.settings);
        conn->SetDriverName(c.driverName);
        try {
            conn->Open();
            ADD_FAILURE() << c.message;
        } catch (const EFDDBEngineException& e) {
            // Caught ahead of EFDException so that an error from the engine counts as a failure:
            // bad settings must be refused before the engine is asked for anything.
            ADD_FAILURE() << e.Message().toStdString();
        } catch (const EFDException& e) {
            EXPECT_EQ(e.Message(), QString(c.message));
        }
        EXPECT_FALSE(conn->Connected());
    }
    // All rows use this path, so its absence shows that no refusal came after the file had been
    // created.
    EXPECT_FALSE(QFile::exists(File("settings.db")));

    // This connection has neither driver nor database. Its name is set because the "not open"
    // message quotes it.
    TFDConnection bare(nullptr);
    bare.SetName(QStringLiteral("Cache"));
    EXPECT_THROW(bare.Open(), EFDException);
    try {
        bare.ExecSQL(QStringLiteral("SELECT 1"));
    } catch (const EFDException& e) {
        EXPECT_EQ(e.Message(), QString("Connection \"Cache\" is not open"));
    }
}

TEST_F(SQLiteConnection, LockingModeNormalLetsAnotherConnectionIn) {
    const QString path = File("lock.db");
    for (const char* mode : {"Exclusive", "Normal"}) {
        QFile::remove(path);
        auto first = OpenConnection(path, {{"LockingMode", mode}});
        // The write matters: in exclusive mode SQLite keeps the lock it took for a write even
        // after the commit, while in normal mode it lets go.
        first->ExecSQL(QStringLiteral("CREATE TABLE t (v); INSERT INTO t VALUES (1)"));
        // With a timeout of 0 the lock conflict is reported at once instead of being waited out.
        auto second = NewConnection(path, {{"LockingMode", "Normal"}, {"BusyTimeout", "0"}});
        if (QLatin1String(mode) == QLatin1String("Exclusive")) {
            EXPECT_EQ(EngineError([&] { second->Open(); }).ErrorCode(), kBusy);
        } else {
            second->Open();
            EXPECT_EQ(second->ExecSQLScalar(QStringLiteral("SELECT v FROM t")).AsInt64(), 1);
        }
    }
}

TEST_F(SQLiteConnection, TransactionsCommitRollBackAndCommitOnClose) {
    const QString path = File("tx.db");
    auto conn = OpenConnection(path);
    conn->ExecSQL(QStringLiteral("CREATE TABLE t (v INTEGER)"));

    conn->StartTransaction();
    EXPECT_TRUE(conn->InTransaction());
    conn->ExecSQL(QStringLiteral("INSERT INTO t VALUES (?)"), {1});
    // No nesting: the engine refuses a second BEGIN.
    EXPECT_EQ(EngineError([&] { conn->StartTransaction(); }).ErrorCode(), kError);
    conn->Rollback();
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM t")).AsInt64(), 0);

    conn->StartTransaction();
    conn->ExecSQL(QStringLiteral("INSERT INTO t VALUES (?)"), {2});
    conn->Commit();
    conn->StartTransaction();
    conn->ExecSQL(QStringLiteral("INSERT INTO t VALUES (?)"), {3});
    // Row 3 is still uncommitted here. If Close rolled back, the list read after reopening would
    // be "2" instead of "2,3"; row 1 is missing because of the explicit Rollback.
    conn->Close();

    conn->Open();
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT group_concat(v) FROM t")).AsString(),
              QString("2,3"));
    EXPECT_EQ(EngineError([&] { conn->Commit(); }).Message(),
              QString("[FireDAC][Phys][SQLite] ERROR: cannot commit - no transaction is active"));
}

TEST_F(SQLiteConnection, ExecSQLRunsScriptsAndStatementsWithParameters) {
    auto conn = OpenConnection(QStringLiteral(":memory:"));
    // The result is the row count of the last statement, 2, not the script's total of 3.
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY, v);\n"
                                           "INSERT INTO t VALUES ('a', 1);\n"
                                           "INSERT INTO t VALUES ('b', 2), ('c', 3);\n")),
              2);
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("UPDATE t SET v = v + ? WHERE k <> ?"), {10, QStringLiteral("a")}),
              2);
    // The update skips 'a', so the values are 1, 2 + 10 and 3 + 10.
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT sum(v) FROM t")).AsInt64(), 1 + 12 + 13);
    EXPECT_TRUE(
        conn->ExecSQLScalar(QStringLiteral("SELECT v FROM t WHERE k = ?"), {QStringLiteral("z")}).IsNull());

    // A value never becomes part of the statement text.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    conn->ExecSQL(QStringLiteral("INSERT INTO t VALUES (?, 0)"), {hostile});
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT k FROM t WHERE v = 0")).AsString(), hostile);

    // Parameters are accepted for a single statement only. The count of 4 below (a, b, c and the
    // quoted text) shows that the first DELETE did not run either.
    EXPECT_THROW(conn->ExecSQL(QStringLiteral("DELETE FROM t WHERE k = ?; DELETE FROM t"), {hostile}),
                 EFDException);
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM t")).AsInt64(), 4);
}

TEST_F(SQLiteConnection, EngineErrorsCarryTheEngineTextAndCode) {
    auto conn = OpenConnection(QStringLiteral(":memory:"));
    conn->ExecSQL(QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY)"));
    conn->ExecSQL(QStringLiteral("INSERT INTO t VALUES ('a')"));
    struct Case {
        const char* sql;
        int code;
        const char* message;
    };
    // The last row collides with the 'a' inserted above. The count of 1 after the loop confirms
    // that the failed insert left nothing behind.
    const Case cases[] = {
        {"SELEC 1", kError, "[FireDAC][Phys][SQLite] ERROR: near \"SELEC\": syntax error"},
        {"SELECT * FROM missing", kError, "[FireDAC][Phys][SQLite] ERROR: no such table: missing"},
        {"INSERT INTO t VALUES ('a')", kConstraint,
         "[FireDAC][Phys][SQLite] ERROR: UNIQUE constraint failed: t.k"},
    };
    for (const Case& c : cases) {
        const EFDDBEngineException e = EngineError([&] { conn->ExecSQL(QString::fromUtf8(c.sql)); });
        EXPECT_EQ(e.ErrorCode(), c.code) << c.sql;
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
    }
    // The connection is still usable after each error.
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM t")).AsInt64(), 1);
}
