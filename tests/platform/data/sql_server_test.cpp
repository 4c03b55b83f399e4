// SQL Server through unixODBC and FreeTDS's driver, against the TDS stand-in
// (tools/tdssim): the connection string, logins with and without TLS, typed
// fields, bound parameters, statement errors, dropped and silent servers.

#include "platform/data/kv_sql_query.h"

#include "platform/data/field.h"
#include "platform/data/sql_server_login.h"
#include "platform/data/uni_connection.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/string_list.h"
#include "tests/support/loopback.h"
#include "tests/support/tdssim.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

TEST(SqlServerLogin, EveryValueIsOneBraceQuotedValue) {
    const struct {
        const char* Server;
        int Port;
        const char* Password;
        const char* Expected;
        const char* Why;
    } cases[] = {
        {"db.example", 0, "plain",
         "DRIVER={FreeTDS};SERVER={db.example};PORT={1433};UID={u};PWD={plain};TDS_Version={7.4};"
         "ClientCharset={UTF-8};Encryption=require",
         "port 0 is 1433"},
        {"db", 1500, "a;b=c", "PWD={a;b=c};", "\";\" and \"=\" stay inside the value"},
        {"db", 1500, "x}y}", "PWD={x}y}};", "braces stay as they are: the driver ends a value at \"};\""},
        {"db", 1500, " lead and trail ", "PWD={ lead and trail };", "blanks are kept"},
        {"host\\inst", 0, "p", "SERVER={host\\inst};UID=", "a named instance without a port asks for it"},
        {"host\\inst", 1600, "p", "SERVER={host\\inst};PORT={1600}", "an explicit port wins"},
    };
    // The expected text only has to occur somewhere in the result. The first case therefore spells
    // out the whole string and the others just the part they are about. For a named instance with
    // port 0 the part runs from SERVER straight to UID, which shows that PORT is left out.
    for (const auto& c : cases) {
        TSqlServerLogin login;
        login.Server = QString::fromUtf8(c.Server);
        login.Port = c.Port;
        login.UserName = QStringLiteral("u");
        login.Password = QString::fromUtf8(c.Password);
        EXPECT_TRUE(SqlServerConnectionString(login).contains(QString::fromUtf8(c.Expected)))
            << c.Why << ": " << SqlServerConnectionString(login).toStdString();
    }
    // A value that would end early and add attributes is refused, and the
    // error names the setting only.
    for (const char* field : {"server", "password"}) {
        TSqlServerLogin login;
        // The "};" after the x is what would end the value, and Encryption=off would then count as
        // a setting of its own. A lone "}" is accepted, as "x}y}" above shows.
        const QString hostile = QStringLiteral("x};Encryption=off;PWD={y");
        (QLatin1String(field) == u"server" ? login.Server : login.Password) = hostile;
        try {
            SqlServerConnectionString(login);
            ADD_FAILURE() << field;
        } catch (const EUniError& e) {
            EXPECT_FALSE(e.Message().contains(hostile)) << field;
        }
    }
}

// Each test puts its settings in place through Settings before it connects, usually starts a
// simulated server, and then reads both sides: what the client reports and what the server logged.
// The settings are global, so tests of this class must not run at the same time in one process.
class SqlServer : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so one test's settings cannot reach the next.
    void TearDown() override { SetSqlServerSettingsForTest(nullptr); }
    void Settings(const char* encryption, int loginTimeout = 0, const QString& caFile = QString()) {
        TSqlServerSettings s;
        s.Encryption = QString::fromLatin1(encryption);
        s.LoginTimeoutOverride = loginTimeout;
        s.CAFile = caFile;
        SetSqlServerSettingsForTest(&s);
    }
    // Returns a connection that is not open yet. Tests about logins call Connect themselves; the
    // others leave it to the first Open or ExecSQL.
    std::unique_ptr<TUniConnection> Connection(int port, const QString& password = QStringLiteral("pw")) {
        auto c = std::make_unique<TUniConnection>(nullptr);
        c->SetProviderName(QStringLiteral("SQL Server"));
        c->SetServer(QStringLiteral("127.0.0.1"));
        c->SetPort(port);
        c->SetUsername(QStringLiteral("sa"));
        c->SetPassword(password);
        c->SetDatabase(QStringLiteral("shop"));
        return c;
    }
    std::unique_ptr<TKvSQLQuery> Query(TUniConnection& connection, const QString& sql) {
        auto q = std::make_unique<TKvSQLQuery>(nullptr);
        // The query gets the address and does not own the connection, so the connection has to
        // live as long as the query is used.
        q->SetConnection(&connection);
        q->SQL()->SetText(sql);
        return q;
    }
    // The message of the EUniError the action raises.
    template <class F> QString ErrorOf(F action) {
        // Only EUniError is caught; an exception of another type passes through and fails the
        // test. Without an exception the result is the text "no error", which some tests compare
        // against.
        try {
            action();
        } catch (const EUniError& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    }
};

TEST_F(SqlServer, AnEncryptedLoginReadsTypedFields) {
    Settings("require");
    // A password with the connection string's own characters logs in as it is.
    const QString password = QStringLiteral("s}e;c=r t}");
    TTdsSim sim({.Password = password, .Tls = true});
    auto connection = Connection(sim.Port(), password);
    connection->Connect();
    ASSERT_TRUE(connection->Connected());
    // A connection that is up does not prove that it is encrypted, so the server's own log is
    // asked for the TLS handshake.
    ASSERT_EQ(sim.Events("tls").size(), 1u) << sim.LogText().toStdString();
    EXPECT_EQ(sim.Events("login7").at(0).value("database").toString(), "shop");

    auto q = Query(*connection, QStringLiteral("SELECT * FROM typed"));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    const struct {
        const char* Name;
        TFieldType Type;
        const char* Text;
    } fields[] = {
        {"id", ftInteger, "7"},
        {"big", ftLargeint, "9007199254740993"},
        {"name", ftWideString, "Müller – 東京"},
        {"ratio", ftFloat, nullptr},
        {"price", ftFMTBcd, nullptr},
        {"stamp", ftDateTime, nullptr},
        {"flag", ftBoolean, nullptr},
        {"guid", ftGuid, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
        {"data", ftVarBytes, nullptr},
        {"nothing", ftInteger, ""},
    };
    // The big value is 2^53 + 1, which a double cannot hold, so its exact text shows that it did
    // not pass through one. The null integer reads as an empty text.
    for (const auto& f : fields) {
        TField* field = q->FieldByName(QLatin1String(f.Name));
        EXPECT_EQ(field->DataType(), f.Type) << f.Name;
        // Fields without an expected text are checked by value after the loop.
        if (f.Text) {
            EXPECT_EQ(field->AsString(), QString::fromUtf8(f.Text)) << f.Name;
        }
    }
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("ratio"))->AsFloat(), 2.5);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("price"))->AsFloat(), 1234.56);
    // The half second shows that the fraction of a second survives; the comparison is exact.
    EXPECT_EQ(q->FieldByName(QStringLiteral("stamp"))->AsDateTime(),
              EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 500));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("flag"))->AsBoolean());
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // literal at once.
    EXPECT_EQ(q->FieldByName(QStringLiteral("data"))->AsBytes(), QByteArray("\x00\xff\x10", 3));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("nothing"))->IsNull());
    // Asked twice on purpose: the first call must not use up the only record.
    EXPECT_TRUE(q->Found());
    EXPECT_TRUE(q->Found());
}

TEST_F(SqlServer, ParametersAreBoundAndTheTextHoldsNoValue) {
    Settings("off");
    TTdsSim sim;
    // There is no Connect here: Open on the query makes the connection.
    auto connection = Connection(sim.Port());
    auto q = Query(*connection, QStringLiteral("SELECT :name AS a, :n AS b, :name AS c"));
    // Pasted into the statement, this value would end a quoted text and start a new command.
    // Bound, it has to come back unchanged, including the letter outside ASCII.
    q->ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("'; DROP TABLE t; -- Ş"));
    q->ParamByName(QStringLiteral("n"))->SetAsInteger(42);
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("a"))->AsString(), QStringLiteral("'; DROP TABLE t; -- Ş"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("b"))->AsInteger(), 42);
    EXPECT_EQ(q->FieldByName(QStringLiteral("c"))->AsString(), QStringLiteral("'; DROP TABLE t; -- Ş"));
    // The driver's call: handle, declarations, the statement, then the values.
    const auto rpc = sim.Events("rpc");
    ASSERT_FALSE(rpc.empty()) << sim.LogText().toStdString();
    const QJsonArray params = rpc[0].value("params").toArray();
    // Three leading parameters and three values: name is at 3 and again at 5, n at 4.
    ASSERT_EQ(params.size(), 6) << "a repeated name is bound at each place";
    const QString statement = params[2].toObject().value("value").toString();
    // The placeholders are numbered by place, not by name, so the second :name becomes @P3.
    EXPECT_TRUE(statement.contains(QStringLiteral("@P1 AS a, @P2 AS b, @P3 AS c"))) << statement.toStdString();
    EXPECT_FALSE(statement.contains(QStringLiteral("DROP")));
    EXPECT_EQ(params[3].toObject().value("value").toString(), QStringLiteral("'; DROP TABLE t; -- Ş"));
    // Nothing went out as a plain SQL batch; the statement travelled only in the call that carries
    // the parameters.
    EXPECT_TRUE(sim.Events("batch").empty());
}

TEST_F(SqlServer, StatementErrorsAndStatementsWithoutRowsRaise) {
    Settings("off");
    TTdsSim sim;
    auto connection = Connection(sim.Port());
    auto insert = Query(*connection, QStringLiteral("INSERT INTO people VALUES (3, 'Lin')"));
    insert->ExecSQL();
    EXPECT_EQ(insert->RowsAffected(), 1) << sim.LogText().toStdString();
    // Open expects rows. For a statement that gives none it raises, and the message points to
    // ExecSQL.
    EXPECT_TRUE(ErrorOf([&] { insert->Open(); }).contains(QStringLiteral("ExecSQL")));
    EXPECT_TRUE(ErrorOf([&] { Query(*connection, QStringLiteral("SELECT * FROM missing"))->Open(); })
                    .contains(QStringLiteral("Invalid object name")));
    EXPECT_TRUE(connection->Connected()) << "a statement error leaves the connection";
}

TEST_F(SqlServer, ADroppedConnectionReadsAsGoneAndTheNextQueryConnectsAgain) {
    Settings("off");
    TTdsSim sim;
    auto connection = Connection(sim.Port());
    auto q = Query(*connection, QStringLiteral("SELECT id, name FROM people ORDER BY id"));
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    // The result is closed first, so the connection is idle when the server drops it.
    q->Close();
    sim.Command("drop");
    // The client was not told of the drop. This Open has to notice it, log in again and run the
    // statement, all without an error to the caller.
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    // One login for the first Open and one after the drop.
    EXPECT_EQ(sim.Events("login7").size(), 2u) << sim.LogText().toStdString();
    EXPECT_TRUE(connection->Connected());
}

TEST_F(SqlServer, RefusedLoginsNameTheProblemAndNeverThePassword) {
    Settings("off");
    TTdsSim sim;
    // The brace and the semicolon are not side by side, so the connection string accepts the
    // password and the refusal comes from the server.
    const QString wrong = QStringLiteral("Wr0ng}pass;");
    auto connection = Connection(sim.Port(), wrong);
    const QString message = ErrorOf([&] { connection->Connect(); });
    EXPECT_TRUE(message.contains(QStringLiteral("Login failed"))) << message.toStdString();
    EXPECT_FALSE(message.contains(wrong));
    EXPECT_FALSE(connection->Connected());
    // ErrorOf gives only the message, so a second attempt is made to read the error number. 18456
    // is SQL Server's number for a failed login.
    try {
        connection->Connect();
    } catch (const EUniError& e) {
        EXPECT_EQ(e.ErrorCode(), 18456);
    }

    // The provider name is checked on Connect, and the message quotes the name that is expected.
    connection->SetProviderName(QStringLiteral("Oracle"));
    EXPECT_TRUE(ErrorOf([&] { connection->Connect(); }).contains(QStringLiteral("\"SQL Server\"")));
}

TEST_F(SqlServer, RequiredEncryptionRefusesAServerWithoutTlsBeforeTheLogin) {
    Settings("require");
    // The simulated server has no TLS unless asked, which is the point of this test.
    TTdsSim sim;
    auto connection = Connection(sim.Port());
    EXPECT_NE(ErrorOf([&] { connection->Connect(); }), "no error");
    // The pre-login shows that the server was reached, so the failure comes from the missing
    // encryption and not from a dead port.
    EXPECT_EQ(sim.Events("prelogin").size(), 1u) << sim.LogText().toStdString();
    EXPECT_TRUE(sim.Events("login7").empty()) << "the password never left the client";
}

TEST_F(SqlServer, WithACaFileOnlyACertificateItSignedIsTrusted) {
    TTdsSim trusted({.Tls = true});
    TTdsSim stranger({.Tls = true});
    // The servers start before the settings are made, because the path of the certificate is known
    // only from the running server's log. The first server's certificate then serves as the CA
    // file.
    const QString ca = trusted.Events("certificate").at(0).value("path").toString();
    Settings("require", 0, ca);
    auto connection = Connection(trusted.Port());
    connection->Connect();
    EXPECT_TRUE(connection->Connected());

    // The settings are unchanged and the second server speaks TLS as well; only its certificate is
    // not covered by the CA file.
    auto refused = Connection(stranger.Port());
    EXPECT_NE(ErrorOf([&] { refused->Connect(); }), "no error");
    // The refusal has to come during the handshake, before a login with the password is sent.
    EXPECT_TRUE(stranger.Events("login7").empty()) << stranger.LogText().toStdString();
}

TEST_F(SqlServer, AClosedPortAndASilentServerFail) {
    // The login time-out of 1 limits how long the silent server below can hold up the test.
    Settings("off", 1);
    EXPECT_NE(ErrorOf([&] { Connection(ClosedLoopbackPort())->Connect(); }), "no error");

    TTdsSim sim;
    // The server has to be silent before the client connects. The port is open but no answer
    // comes, so the time-out has to end the attempt.
    sim.Command("silent");
    auto connection = Connection(sim.Port());
    EXPECT_EQ(connection->LoginTimeout(), 1) << "the injected time-out";
    EXPECT_NE(ErrorOf([&] { connection->Connect(); }), "no error");
    // The connection existed before this reset and still reports the default afterwards, so the
    // time-out is read from the settings on each call and not kept from creation.
    SetSqlServerSettingsForTest(nullptr);
    EXPECT_EQ(connection->LoginTimeout(), TUniConnection::kDefaultLoginTimeout);
}

// A real server, only when KV_TEST_MSSQL_DSN names one as
// "server;port;user;password;database".
TEST_F(SqlServer, ARealServerAnswersWhenOneIsNamed) {
    // An unset variable gives an empty text, which splits into one part, and the test is skipped.
    // The parts are cut at every semicolon, so a password that contains one would shift the parts
    // after it.
    const QStringList dsn = qEnvironmentVariable("KV_TEST_MSSQL_DSN").split(u';');
    if (dsn.size() < 5) GTEST_SKIP() << "KV_TEST_MSSQL_DSN is not set";
    // The Connection helper is not used because it fixes the host, user and database. Settings is
    // not called either, so the login uses the normal settings.
    auto connection = std::make_unique<TUniConnection>(nullptr);
    connection->SetProviderName(QStringLiteral("SQL Server"));
    connection->SetServer(dsn[0]);
    connection->SetPort(dsn[1].toInt());
    connection->SetUsername(dsn[2]);
    connection->SetPassword(dsn[3]);
    connection->SetDatabase(dsn[4]);
    // The N prefix makes the literal Unicode; without it the server could replace the letter with
    // one from the database's code page.
    auto q = Query(*connection, QStringLiteral("SELECT CAST(1 AS int) AS one, N'Ş' AS s"));
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("one"))->AsInteger(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("s"))->AsString(), QStringLiteral("Ş"));
}

} // namespace
