/*
 * Tests the dataset-style query on a two-row table that is rebuilt in memory for each test. A
 * query gets its connection and text first, then parameter values by name, and then runs through
 * Open for rows or Exec for changes. What was really stored is mostly checked through the
 * connection's ExecSQLScalar, so the query under test does not vouch for itself. The fixture owns
 * the connection and the queries hold a raw pointer to it; being locals of the tests, they are
 * destroyed first.
 */
#include "platform/data/kv_sqlite_query.h"

#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/data/sqlite_error.h"
#include "platform/rtl/string_list.h"
#include "tests/platform/data/sqlite_support.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class SQLiteQuery : public ::testing::Test {
protected:
    // Runs before each test, so the counts below start from two rows. The database lives only as
    // long as this connection.
    void SetUp() override {
        FConnection = OpenConnection(QStringLiteral(":memory:"));
        FConnection->ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(20));"
                                            "INSERT INTO t VALUES (1, 'one'), (2, 'two');"));
    }
    // The query comes back closed, but its parameters can already be set, because assigning the
    // text is enough to create them.
    std::unique_ptr<TKvSQLiteQuery> Query(const QString& sql) {
        auto q = std::make_unique<TKvSQLiteQuery>(nullptr);
        q->SetConnection(FConnection.get());
        q->SQL()->SetText(sql);
        return q;
    }
    std::unique_ptr<TFDConnection> FConnection;
};

TEST_F(SQLiteQuery, PlaceholdersAreFoundOutsideQuotesAndComments) {
    // Names lists each placeholder once, in order of first appearance and in its first spelling:
    // ":a, :A, :b" gives a and b. In the row with comments, the line break ends the "--" comment,
    // so :y counts while :x and :z do not.
    struct Case {
        const char* Sql;
        QStringList Names;
        const char* Why;
    } cases[] = {
        {"SELECT * FROM t WHERE id = :id AND name = :Name", {"id", "Name"}, "two names in order"},
        {"SELECT :a, :A, :b", {"a", "b"}, "names ignore case"},
        {"SELECT ':x', \":y\", [:z], `:w` FROM t", {}, "quoted texts and names hold none"},
        {"SELECT 'it''s :x', :real", {"real"}, "a doubled quote stays inside the text"},
        {"SELECT 1 -- :x\n, :y /* :z */", {"y"}, "comments hold none"},
        {"SELECT CAST(a AS TEXT)::text, :p", {"p"}, "a double colon is not a placeholder"},
        {"SELECT time(':1')", {}, "a colon before a digit is not a name"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParamNamesOf(QString::fromUtf8(c.Sql)), c.Names) << c.Why;
}

TEST_F(SQLiteQuery, AValueIsBoundNeverPastedIntoTheStatement) {
    auto insert = Query(QStringLiteral("INSERT INTO t (id, name) VALUES (:id, :name)"));
    // The text says :id, so this lookup also shows that parameter names ignore case.
    insert->ParamByName(QStringLiteral("ID"))->SetAsInteger(3);
    insert->ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("'; DROP TABLE t; --"));
    insert->Exec();
    EXPECT_EQ(insert->RowsAffected(), 1);

    auto select = Query(QStringLiteral("SELECT name FROM t WHERE id = :id"));
    select->ParamByName(QStringLiteral("id"))->SetAsInteger(3);
    select->Open();
    ASSERT_EQ(select->RecordCount(), 1);
    EXPECT_EQ(select->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("'; DROP TABLE t; --"));
    // Two rows from SetUp and the new one; had the value run as SQL, the table would be gone.
    EXPECT_EQ(FConnection->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM t")).AsInteger(), 3);
}

TEST_F(SQLiteQuery, ChangingTheTextKeepsTheValuesOfNamesThatStay) {
    auto q = Query(QStringLiteral("SELECT * FROM t WHERE id = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsInteger(2);
    // The new text moves id from position 0 to position 1, so its value 2 has to follow the name
    // and not the index.
    q->SQL()->SetText(QStringLiteral("SELECT * FROM t WHERE name = :name OR id = :id"));
    ASSERT_EQ(q->Params()->Count(), 2);
    EXPECT_EQ(q->Params()->Items(0)->Name(), QStringLiteral("name"));
    EXPECT_EQ(q->ParamByName(QStringLiteral("id"))->AsInteger(), 2);
    q->Open();
    // The comparison with NULL yields NULL, and NULL OR id = 2 is true only for row 2, which
    // leaves one row.
    EXPECT_EQ(q->RecordCount(), 1) << "an unset parameter binds NULL, which matches nothing";
    EXPECT_THROW(q->ParamByName(QStringLiteral("missing")), EDatabaseError);
}

TEST_F(SQLiteQuery, OpenOfAStatementWithoutRowsPointsToExecAndRunsNothing) {
    auto q = Query(QStringLiteral("INSERT INTO t VALUES (9, 'nine')"));
    try {
        q->Open();
        FAIL() << "no error";
    } catch (const EFDException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Exec"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(q->Active());
    // Still the two rows from SetUp: the refusal has to come before the INSERT is stepped, not
    // after.
    EXPECT_EQ(FConnection->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM t")).AsInteger(), 2);
}

TEST_F(SQLiteQuery, ExecRunsEveryStatementOfTheText) {
    // Parameters are gathered over the whole text, so each statement finds its own value although
    // they share one list.
    auto q = Query(QStringLiteral("UPDATE t SET name = :n WHERE id = 1; DELETE FROM t WHERE id = :gone;"));
    q->ParamByName(QStringLiteral("n"))->SetAsString(QStringLiteral("uno"));
    q->ParamByName(QStringLiteral("gone"))->SetAsInteger(2);
    q->Exec();
    // Each statement changes one row. A total over both would be 2, so the count is not a sum.
    EXPECT_EQ(q->RowsAffected(), 1);
    EXPECT_EQ(FConnection->ExecSQLScalar(QStringLiteral("SELECT group_concat(name) FROM t")).AsString(),
              QStringLiteral("uno"));
}

TEST_F(SQLiteQuery, FoundIsFalseWhenClosedOrEmptyAndPutsTheCursorBackAtTheStart) {
    auto q = Query(QStringLiteral("SELECT id FROM t ORDER BY id"));
    EXPECT_FALSE(q->Found()) << "closed";
    q->Open();
    // Moves to id 2 first, so that the id of 1 read below can only come from Found having moved
    // the cursor.
    q->Last();
    EXPECT_TRUE(q->Found());
    EXPECT_TRUE(q->Found()) << "a second reading answers the same";
    EXPECT_EQ(q->FieldByName(QStringLiteral("id"))->AsInteger(), 1);

    auto none = Query(QStringLiteral("SELECT id FROM t WHERE id > 100"));
    none->Open();
    EXPECT_FALSE(none->Found());
    EXPECT_EQ(none->FieldCount(), 1) << "an empty result still has its fields";
}

TEST_F(SQLiteQuery, FieldsAreTypedByTheDeclaredColumnType) {
    // The declared type decides, not the value: INT gives a 32-bit field and INTEGER a 64-bit one,
    // which 5000000000 needs. For CHARINT, INT is matched before CHAR, as in SQLite's own affinity
    // rules, and the unknown FANCY falls back to a decimal type.
    FConnection->ExecSQL(QStringLiteral(
        "CREATE TABLE typed (a BOOLEAN, b SMALLINT, c INT, d INTEGER, e BIGINT, f REAL, g DOUBLE PRECISION, "
        "h DECIMAL(10,2), i MONEY, j DATE, k TIME, l DATETIME, m VARCHAR(40), n NVARCHAR, o TEXT, p BLOB, "
        "q GUID, r UNSIGNED BIG INT, s CHARINT /* INT wins */, t FANCY, u VARYING CHARACTER(5));"
        "INSERT INTO typed VALUES (1, 7, 70000, 5000000000, 9, 1.5, 2.5, 3.25, 4.5, '2024-02-29', "
        "'13:45:00', '2024-02-29 13:45:10.500', 'text', 'w', 'long', x'00FF', "
        "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}', 1, 2, 3, 'v');"));
    struct Case {
        const char* Name;
        TFieldType Type;
        int Size;
    } cases[] = {
        {"a", ftBoolean, 0},    {"b", ftSmallint, 0},  {"c", ftInteger, 0},  {"d", ftLargeint, 0},
        {"e", ftLargeint, 0},   {"f", ftFloat, 0},     {"g", ftFloat, 0},    {"h", ftFMTBcd, 0},
        {"i", ftCurrency, 0},   {"j", ftDate, 0},      {"k", ftTime, 0},     {"l", ftDateTime, 0},
        {"m", ftWideString, 40}, {"n", ftWideMemo, 0}, {"o", ftWideMemo, 0}, {"p", ftBlob, 0},
        {"q", ftGuid, 38},      {"r", ftLargeint, 0},  {"s", ftLargeint, 0}, {"t", ftFMTBcd, 0},
        {"u", ftWideString, 5},
    };
    auto q = Query(QStringLiteral("SELECT * FROM typed"));
    q->Open();
    for (const Case& c : cases) {
        TField* f = q->FieldByName(QLatin1String(c.Name));
        EXPECT_EQ(f->DataType(), c.Type) << c.Name;
        // A size of 0 in the table means that the size is not checked. The 38 for the GUID is its
        // text length with braces and hyphens.
        if (c.Size) {
            EXPECT_EQ(f->Size(), c.Size) << c.Name;
        }
    }
    EXPECT_TRUE(q->FieldByName(QStringLiteral("a"))->AsBoolean());
    EXPECT_EQ(q->FieldByName(QStringLiteral("d"))->AsLargeInt(), 5000000000LL);
    EXPECT_EQ(q->FieldByName(QStringLiteral("l"))->AsDateTime(),
              EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 500));
    // The length is passed because the data starts with a zero byte, which would otherwise end the
    // string at once.
    EXPECT_EQ(q->FieldByName(QStringLiteral("p"))->AsBytes(), QByteArray("\x00\xFF", 2));
}

TEST_F(SQLiteQuery, ExpressionsAreTypedByTheirFirstValueAndRepeatedNamesAreNumbered) {
    // Expressions have no declared type, so the first row's value decides: 1 + 1 gives a 64-bit
    // integer, the engine's integer width. For z there is no value to go by, so only its being
    // null is checked.
    auto q = Query(QStringLiteral("SELECT 1 + 1 AS n, 0.5 AS x, 'a' AS s, NULL AS z, t.id, t2.id "
                                  "FROM t JOIN t AS t2 ON t2.id = t.id"));
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("n"))->DataType(), ftLargeint);
    EXPECT_EQ(q->FieldByName(QStringLiteral("x"))->DataType(), ftFloat);
    EXPECT_EQ(q->FieldByName(QStringLiteral("s"))->DataType(), ftWideMemo);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("z"))->IsNull());
    // Both id columns stay reachable: the second one is renamed because field names must differ.
    EXPECT_NE(q->FindField(QStringLiteral("id_1")), nullptr);
}

TEST_F(SQLiteQuery, AValueThatDoesNotFitItsColumnTypeNamesTheColumn) {
    // SQLite accepts this insert: a column declared INT converts only text that looks like a
    // number and stores the rest as text. The mismatch therefore first shows when the query reads
    // the row.
    FConnection->ExecSQL(QStringLiteral("CREATE TABLE odd (n INT); INSERT INTO odd VALUES ('many');"));
    auto q = Query(QStringLiteral("SELECT n FROM odd"));
    try {
        q->Open();
        FAIL() << "no error";
    } catch (const EFDException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'n'"))) << e.Message().toStdString();
    }
}

} // namespace
