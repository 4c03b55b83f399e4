// A project script's databases through "Kavrena": the encrypted SQLite file
// (the first connect makes it, the same password opens it again, another one
// is refused and reported; queries come back open, with parameters bound)
// and SQL Server through the TDS stand-in.

#include "app/script_classes.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/data/kv_sqlite_query.h"
#include "platform/data/sql_server_login.h"
#include "platform/data/uni_connection.h"
#include "platform/data/sqlite_connection.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "tests/support/tdssim.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Filled by the script procedure Mark and read by the tests. It is shared by the whole program and
// outlives a fixture, so SetUp clears it, and a test clears it again before a run whose marks it
// compares on their own.
QStringList gDbMarks;
// Native body of the script's Mark. The argument is stored as text, so one list can hold any mix
// of types: a Boolean arrives as "True" and the integer 42 as "42".
void DbMark(TsxVirtualMachine& m, void*) {
    gDbMarks << m.GetInputArg(0).AsString();
}

// One call of the exception reporter: the exception's message, and the text passed beside it,
// which the tests expect to be the name of the method that failed, such as "DBSQLiteConnect".
struct TReported {
    QString Message;
    QString Source;
};

// Gives each test its own folder and a fresh script environment. The hooks it installs are global
// and capture this, so they must be taken away before the fixture dies.
class ScriptDatabases_ : public ::testing::Test {
protected:
    // The classes, the projects folder and both hooks are in place before the reset, so the
    // environment is built with them. Mark comes last because it needs the application object's
    // main scripter.
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([this](const QString& text) { FMessages << text; });
        // The message is copied out at once instead of keeping the exception pointer, which may
        // also be null; a null one is recorded as an empty message.
        SetScriptExceptionReporter([this](const Exception* E, TObject*, const QString& text) {
            FReports.push_back({E ? E->Message() : QString(), text});
        });
        ResetScriptEnvironment();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        // Mark takes one argument and returns nothing. It belongs to the main scripter, where Run
        // adds its scripts, so each block can call it without declaring it.
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&DbMark, nullptr});
        gDbMarks.clear();
    }
    // The environment goes first, while the hooks still point at a live fixture; anything reported
    // as it is freed then has somewhere to go.
    void TearDown() override {
        FreeScriptEnvironment();
        SetScriptExceptionReporter(nullptr);
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Runs a main block; the error text it ends with.
    QString Run(const QString& block) {
        NXOScripter* s = AppObject()->MainScripter;
        TsxScript* caller = s->AddScript();
        // The counter gives each block its own unit name, Caller1, Caller2 and so on, so blocks
        // run in one test never share a name.
        caller->SetUnitName(QStringLiteral("Caller%1").arg(++FCallers));
        caller->SetSourceText(block);
        QString error;
        try {
            caller->Compile();
            caller->VirtualMachine()->Execute();
        } catch (const Exception& e) {
            error = e.Message();
        }
        // Reached after a failure too, since compile and run errors were caught above as
        // Exception; a failed block therefore leaves no script behind for the next one.
        s->RemoveScript(caller);
        return error;
    }
    // Tells three outcomes apart: "True", "False" for a refusal the method returns, and "error:
    // ..." when the script itself failed. The password is pasted between single quotes, so it must
    // not contain one.
    QString Connect(const QString& password) {
        gDbMarks.clear();
        const QString error = Run(QStringLiteral("begin Mark(Kavrena.DBSQLiteConnect('%1', '%2')) end.")
                                      .arg(DbFile(), password));
        return error.isEmpty() ? gDbMarks.join(u',') : QStringLiteral("error: ") + error;
    }
    QString DbFile() const { return FRoot.filePath(QStringLiteral("notes.db")); }

    QTemporaryDir FRoot;
    QStringList FMessages;
    std::vector<TReported> FReports;
    int FCallers = 0;
};

} // namespace

TEST_F(ScriptDatabases_, AFirstConnectMakesAnEncryptedFileThatTheSamePasswordOpensAgain) {
    // Without this check the later one could pass on a file that was already there, and would not
    // show that connecting made it.
    ASSERT_FALSE(QFile::exists(DbFile()));
    EXPECT_EQ(Connect(QStringLiteral("s3cret pass")), "True");
    ASSERT_TRUE(QFile::exists(DbFile()));
    gDbMarks.clear();
    // In the Pascal literal a doubled quote stands for one, so the body is '; DROP TABLE notes;
    // --. Bound as a parameter it is stored as plain data, and the table survives to be read
    // below.
    EXPECT_EQ(Run("var q: TKvSQLiteQuery;\n"
                  "begin\n"
                  "  q := TKvSQLiteQuery.Create(nil);\n"
                  "  q.Connection := Kavrena.DBSQLiteConnection;\n"
                  "  q.SQL.Text := 'CREATE TABLE notes (id INTEGER, body TEXT)';\n"
                  "  q.Exec;\n"
                  "  q.SQL.Text := 'INSERT INTO notes VALUES (:id, :body)';\n"
                  "  q.ParamByName('id').AsInteger := 1;\n"
                  "  q.ParamByName('body').AsString := '''; DROP TABLE notes; --';\n"
                  "  q.Exec;\n"
                  "  Mark(q.RowsAffected);\n"
                  "  q.Free;\n"
                  "end."),
              "");
    EXPECT_EQ(gDbMarks, QStringList{"1"});
    QFile file(DbFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A plain SQLite database starts with this text and a zero byte, 16 bytes in all.
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3")) << "the file is encrypted";
    file.close();

    TComponent* connection = AppObject()->FDBSQLiteConnection;
    EXPECT_EQ(Connect(QStringLiteral("s3cret pass")), "True");
    EXPECT_EQ(AppObject()->FDBSQLiteConnection, connection) << "a later connect reuses the connection";
    gDbMarks.clear();
    // The script never calls Open, so reading a field works because the query comes back open.
    // Found is read twice to show that asking does not change the answer.
    EXPECT_EQ(Run("var q: TKvSQLiteQuery;\n"
                  "begin\n"
                  "  q := Kavrena.DBSQLiteQueryWith('SELECT id, body FROM notes');\n"
                  "  Mark(q.Found); Mark(q.Found);\n"
                  "  Mark(q.FieldByName('body').AsString);\n"
                  "end."),
              "");
    EXPECT_EQ(gDbMarks, (QStringList{"True", "True", "'; DROP TABLE notes; --"}));
    EXPECT_TRUE(FReports.empty());
}

TEST_F(ScriptDatabases_, AnotherPasswordIsRefusedReportedAndLoggedWithoutThePassword) {
    ASSERT_EQ(Connect(QStringLiteral("right")), "True");
    // An empty file holds no page to decrypt yet; a table gives it one.
    ObjectAs<TFDConnection>(AppObject()->FDBSQLiteConnection)->ExecSQL(QStringLiteral("CREATE TABLE t (a INT)"));
    // Emptied so that the exact comparison below sees the refusal's entry alone.
    AppObject()->LocalScripterLog.clear();
    EXPECT_EQ(Connect(QStringLiteral("wrong-Pa55")), "False");
    ASSERT_EQ(FReports.size(), 1u);
    EXPECT_EQ(FReports[0].Source, "DBSQLiteConnect");
    const QString log = AppObject()->LocalScripterLog;
    // A log entry is the reported message followed by a carriage return. Equality also rules out a
    // second entry.
    EXPECT_EQ(log, FReports[0].Message + u'\r');
    EXPECT_FALSE(log.contains(QStringLiteral("wrong-Pa55")));
}

TEST_F(ScriptDatabases_, QueriesBeforeAnyConnectShowTheirMessageAndGiveNil) {
    // The missing connection is no script error: the call returns nil and the message goes to the
    // environment's sink.
    EXPECT_EQ(Run("begin Mark(Kavrena.DBSQLiteQueryWith('SELECT 1') = nil) end."), "");
    EXPECT_EQ(gDbMarks, QStringList{"True"});
    EXPECT_EQ(FMessages, QStringList{"Local Connection Not Ready"});
}

TEST_F(ScriptDatabases_, AStatementErrorReachesTheScriptAndAClosedConnectionOpensAgain) {
    ASSERT_EQ(Connect(QStringLiteral("pw")), "True");
    EXPECT_NE(Run("begin Kavrena.DBSQLiteQueryWith('SELECT * FROM missing') end."), "");
    // A statement that yields no rows cannot be opened as a query, and the error text has to
    // mention Exec.
    EXPECT_TRUE(Run("begin Kavrena.DBSQLiteQueryWith('CREATE TABLE x (a INT)') end.").contains("Exec"));
    // Closed without telling the application object; the next query must reopen the connection to
    // give 42.
    ObjectAs<TFDConnection>(AppObject()->FDBSQLiteConnection)->Close();
    gDbMarks.clear();
    EXPECT_EQ(Run("begin Mark(Kavrena.DBSQLiteQueryWith('SELECT 42 AS n').FieldByName('n').AsInteger) end."), "");
    EXPECT_EQ(gDbMarks, QStringList{"42"});
}

TEST_F(ScriptDatabases_, ASqlServerConnectKeepsItsOptionsAndQueriesReconnectAfterADrop) {
    kv::test::TTdsSim sim({.Tls = true});
    // The port is put in as a bare number, because the simulator's port is known only once it
    // runs.
    const QString connect = QStringLiteral("begin Mark(Kavrena.DBSQLServerConnect('SQL Server', '127.0.0.1', "
                                           "'sa', 'pw', 'shop', %1)) end.")
                                .arg(sim.Port());
    EXPECT_EQ(Run(connect), "");
    EXPECT_EQ(Run(connect), "");
    EXPECT_EQ(gDbMarks, (QStringList{"True", "True"})) << sim.LogText().toStdString();
    auto* connection = ObjectAs<TUniConnection>(AppObject()->FDBSQLServerConnection);
    ASSERT_NE(connection, nullptr);
    // Read after two connects on the same settings. The comparison fixes the lines, their order
    // and the repeated AutoTranslate.
    EXPECT_EQ(connection->SpecificOptions()->Text(),
              QStringLiteral("AutoTranslate=False\r\nConnectionTimeout=15\r\nAutoTranslate=False\r\n"));
    EXPECT_NE(AppObject()->FDBSQLServerQuery, nullptr);
    EXPECT_EQ(sim.Events("tls").size(), 2u) << "encryption is required by default";

    // Cuts the session from the server's side, so the query below has to log in again before it
    // can run.
    sim.Command("drop");
    gDbMarks.clear();
    EXPECT_EQ(Run("var q: TUniQuery; begin\n"
                  "  q := Kavrena.DBSQLServerQueryWith('SELECT id, name FROM people ORDER BY id');\n"
                  "  Mark(q.RecordCount); q.Last; Mark(q.FieldByName('name').AsString);\n"
                  "end."),
              "");
    EXPECT_EQ(gDbMarks, (QStringList{"2", "Grace"}));
    // Two logins from the two connects and one from the query after the drop.
    EXPECT_EQ(sim.Events("login7").size(), 3u);
    EXPECT_NE(Run("begin Kavrena.DBSQLServerQueryWith('SELECT * FROM missing') end."), "")
        << "a statement error reaches the script";
}

TEST_F(ScriptDatabases_, AFailedSqlServerConnectIsReportedWithoutThePassword) {
    kv::test::TTdsSim sim({.Tls = true});
    gDbMarks.clear();
    EXPECT_EQ(Run(QStringLiteral("begin Mark(Kavrena.DBSQLServerConnect('SQL Server', '127.0.0.1', 'sa', "
                                 "'N0t-it', 'shop', %1)) end.")
                      .arg(sim.Port())),
              "");
    // This call fails for its provider name instead of its login, yet it must also return False
    // and be reported.
    EXPECT_EQ(Run("begin Mark(Kavrena.DBSQLServerConnect('MySQL', 'h', 'sa', 'N0t-it', 'shop', 0)) end."), "");
    EXPECT_EQ(gDbMarks, (QStringList{"False", "False"}));
    ASSERT_EQ(FReports.size(), 2u);
    // The log and both messages are joined, so one search for the password covers all of them.
    QString texts = AppObject()->LocalScripterLog;
    for (const TReported& r : FReports) {
        EXPECT_EQ(r.Source, "DBSQLServerConnect");
        texts += r.Message;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Login failed"))) << texts.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("N0t-it")));
    EXPECT_TRUE(AppObject()->LocalScripterLog.endsWith(u'\r'));
}

TEST_F(ScriptDatabases_, ASqlServerQueryBeforeAnyConnectShowsItsMessage) {
    EXPECT_EQ(Run("begin Mark(Kavrena.DBSQLServerQueryWith('SELECT 1') = nil) end."), "");
    EXPECT_EQ(gDbMarks, QStringList{"True"});
    EXPECT_EQ(FMessages, QStringList{"Remote Connection Not Ready"});
}
