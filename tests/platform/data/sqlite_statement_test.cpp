/*
 * Exercises a prepared statement directly through its cycle of binding, stepping, reading columns
 * and resetting. Parameters are numbered from 1 and columns from 0, as in SQLite itself. Each test
 * has its own in-memory database, whose connection is declared before the statements so that they
 * are destroyed first; the last test deliberately closes the connection earlier.
 */
#include "platform/data/sqlite_statement.h"

#include "platform/data/sqlite_error.h"
#include "platform/rtl/date_time.h"
#include "tests/platform/data/sqlite_support.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kv;
using namespace kv::test;

namespace {

Variant Bytes(const QByteArray& bytes) {
    // Array bounds are inclusive, so 5 bytes give the range 0 to 4.
    Variant v = Variant::CreateArray({{0, static_cast<int>(bytes.size()) - 1}}, varByte);
    // The cast to an unsigned type is needed because char may be signed, and 0xFF would then turn
    // into -1.
    for (int i = 0; i < bytes.size(); ++i)
        v.ArrayPut(i, Variant::FromByte(static_cast<std::uint8_t>(bytes[i])));
    return v;
}

} // namespace

TEST(SQLiteStatement, ValuesRoundTripByKind) {
    auto conn = OpenConnection(QStringLiteral(":memory:"));
    // The column has no type on purpose. A declared type would let SQLite convert values on
    // storing, for example 1 into '1' in a TEXT column, and hide how they were bound.
    conn->ExecSQL(QStringLiteral("CREATE TABLE t (v)"));
    struct Case {
        const char* why;
        Variant value;
        TSQLiteColumnType stored;
        Variant back;
    };
    // The literal is split because "e" is a hexadecimal digit: written together, \x9Fe would be
    // read as one escape.
    const QString text = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                           "e \xF0\x9F\x98\x80 \xC4\xB1");
    // The value read back may differ in kind from the one bound, since SQLite has only five
    // storage classes. The largest UInt64 exceeds the signed 64-bit maximum of 9223372036854775807
    // and so travels as text, and 7 milliseconds are padded to ".007".
    const Case cases[] = {
        {"Null", Variant::Null(), sctNull, Variant::Null()},
        {"Empty stores as NULL", Variant(), sctNull, Variant::Null()},
        {"True is 1, not the platform's -1", Variant(true), sctInteger, Variant::FromInt64(1)},
        {"False", Variant(false), sctInteger, Variant::FromInt64(0)},
        {"Integer", Variant(-42), sctInteger, Variant::FromInt64(-42)},
        {"Int64 keeps all digits", Variant::FromInt64(std::numeric_limits<std::int64_t>::min()), sctInteger,
         Variant::FromInt64(std::numeric_limits<std::int64_t>::min())},
        {"UInt64 past the signed range is text", Variant::FromUInt64(18446744073709551615ull), sctText,
         Variant(QStringLiteral("18446744073709551615"))},
        {"Double", Variant(0.1), sctFloat, Variant(0.1)},
        {"Currency as a double", Variant::FromCurrency(12.5), sctFloat, Variant(12.5)},
        {"Date as ISO text", Variant::FromDateTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 7)),
         sctText, Variant(QStringLiteral("2024-02-29 13:05:09.007"))},
        {"UTF-16 text with a surrogate pair", Variant(text), sctText, Variant(text)},
        {"8-bit text read as Latin-1", Variant::FromAnsiString(QByteArray("caf\xE9")), sctText,
         Variant(QString::fromLatin1("caf\xE9"))},
        {"Empty text is not NULL", Variant(QString()), sctText, Variant(QString())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Leaves the row inserted next as the only one, so the SELECT needs no condition.
        conn->ExecSQL(QStringLiteral("DELETE FROM t"));
        conn->ExecSQL(QStringLiteral("INSERT INTO t VALUES (?)"), {c.value});
        TSQLiteStatement q(*conn, QStringLiteral("SELECT v FROM t"));
        ASSERT_TRUE(q.Step());
        // Asked before the value is read, because SQLite does not define the column type after a
        // conversion.
        EXPECT_EQ(q.ColumnType(0), c.stored);
        const Variant back = q.ColumnValue(0);
        // The kind is compared as well, because the text comparison below could not tell the
        // number 1 from the string "1".
        EXPECT_EQ(back.VType(), c.back.VType());
        if (!c.back.IsNull()) {
            EXPECT_EQ(back.AsString(), c.back.AsString());
        }
    }

    // Blobs keep every byte, zeros included, and come back as byte arrays.
    const QByteArray blob("\x00\x01\xFF\x00z", 5);
    conn->ExecSQL(QStringLiteral("DELETE FROM t"));
    conn->ExecSQL(QStringLiteral("INSERT INTO t VALUES (?)"), {Bytes(blob)});
    TSQLiteStatement q(*conn, QStringLiteral("SELECT v FROM t"));
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnType(0), sctBlob);
    EXPECT_EQ(q.ColumnAsBytes(0), blob);
    const Variant v = q.ColumnValue(0);
    ASSERT_TRUE(v.IsArray());
    EXPECT_EQ(v.ArrayElementType(), varByte);
    ASSERT_EQ(v.ArrayElementCount(), 5);
    // Expects 255, not -1: bytes are unsigned on the way back too.
    EXPECT_EQ(v.ArrayGet(2).AsInteger(), 0xFF);
}

TEST(SQLiteStatement, RowsColumnsAndReset) {
    auto conn = OpenConnection(QStringLiteral(":memory:"));
    conn->ExecSQL(
        QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT); INSERT INTO t VALUES (1,'a'),(2,'b')"));
    TSQLiteStatement q(*conn,
                       QStringLiteral("SELECT id, name, id * 2 AS twice FROM t WHERE id >= ? ORDER BY id"));
    EXPECT_EQ(q.ParamCount(), 1);
    // The first argument is the parameter's position, the second its value.
    q.Bind(1, 1);
    ASSERT_EQ(q.ColumnCount(), 3);
    EXPECT_EQ(q.ColumnName(2), QString("twice"));
    EXPECT_EQ(q.ColumnDeclType(0), QString("INTEGER"));
    EXPECT_EQ(q.ColumnDeclType(2), QString()); // an expression has no declared type
    QStringList seen;
    while (q.Step()) seen << q.ColumnAsString(1) + QString::number(q.ColumnAsInt64(2));
    // Each entry joins the name and the doubled id: row 1 gives "a2", row 2 gives "b4".
    EXPECT_EQ(seen, QStringList({"a2", "b4"}));
    // A bare sqlite3_step would start the query over after its end, so the statement has to
    // remember that it is done.
    EXPECT_FALSE(q.Step());

    // Reset keeps the bindings; rebinding changes the rows.
    q.Reset();
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnAsInt64(0), 1);
    q.Reset();
    // SQLite refuses to bind on a statement that is in the middle of its rows, so Reset has to
    // come first.
    q.Bind(1, 2);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnAsString(1), QString("b"));
    EXPECT_THROW(q.ColumnAsString(3), EFDException);
    EXPECT_THROW(q.ColumnAsString(-1), EFDException);

    // Blank text compiles to no statement at all; stepping it reports no row instead of raising an
    // error.
    TSQLiteStatement blank(*conn, QStringLiteral("  "));
    EXPECT_TRUE(blank.IsEmpty());
    EXPECT_FALSE(blank.Step());
}

TEST(SQLiteStatement, BindingMistakesAreRefused) {
    auto conn = OpenConnection(QStringLiteral(":memory:"));
    TSQLiteStatement q(*conn, QStringLiteral("SELECT ?, ?"));
    // Turns the outcome into text, so that an action which raises nothing fails the comparison
    // with a readable message.
    auto message = [](auto action) {
        try {
            action();
        } catch (const EFDException& e) {
            return e.Message();
        }
        return QStringLiteral("nothing raised");
    };
    EXPECT_EQ(message([&] { q.Bind(3, 1); }), QString("Parameter 3 does not exist: the statement has 2"));
    EXPECT_EQ(message([&] { q.BindAll({1}); }), QString("The statement takes 2 parameters, 1 were given"));
    EXPECT_EQ(message([&] {
                  q.Bind(1, Variant::ArrayOf({1, 2}));
              }),
              QString("Parameter 1: an array cannot be stored"));
    EXPECT_EQ(message([&] { q.Bind(1, Variant::FromError(5)); }),
              QString("Parameter 1: a value of kind Error cannot be stored"));

    // A by-reference value binds what it points at.
    Variant target(QStringLiteral("via ref"));
    // This is the same statement that refused the binds above, so a refusal leaves it usable.
    q.BindAll({Variant::Reference(&target), 2});
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnAsString(0), QString("via ref"));
}

TEST(SQLiteStatement, StepErrorsRaiseAndTheStatementCanRunAgain) {
    auto conn = OpenConnection(QStringLiteral(":memory:"));
    conn->ExecSQL(QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY)"));
    TSQLiteStatement insert(*conn, QStringLiteral("INSERT INTO t VALUES (?)"));
    insert.Bind(1, QStringLiteral("a"));
    EXPECT_EQ(insert.Execute(), 1);
    // Reset keeps 'a' bound, so the second run violates the primary key.
    insert.Reset();
    EXPECT_THROW(insert.Execute(), EFDDBEngineException);
    // No Reset is called after the failure, so Execute itself must leave the statement ready for a
    // new binding.
    insert.Bind(1, QStringLiteral("b"));
    EXPECT_EQ(insert.Execute(), 1);
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM t")).AsInt64(), 2);
}

TEST(SQLiteStatement, OutlivesItsConnectionsClose) {
    auto conn = OpenConnection(QStringLiteral(":memory:"));
    // Held by pointer so that it can be destroyed at a chosen moment, after Close but before the
    // connection object goes.
    auto q = std::make_unique<TSQLiteStatement>(*conn, QStringLiteral("SELECT 1"));
    conn->Close();
    q.reset(); // finalising after Close must not touch a freed handle
    conn.reset();
    SUCCEED();
}
