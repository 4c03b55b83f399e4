#pragma once
// TSQLiteStatement: one prepared statement of an open TFDConnection, with
// its ? parameters bound by position and its result read row by row.
//
//   TSQLiteStatement q(conn, "SELECT json FROM firms WHERE user_id = ?");
//   q.Bind(1, userId);
//   if (q.Step()) text = q.ColumnAsString(0);
//
// Values travel as Variant: Null and Empty bind as NULL, Booleans as 1 and
// 0, integers as 64-bit integers, floating-point kinds as doubles, dates as
// "yyyy-mm-dd hh:nn:ss.zzz" texts, texts as texts and byte arrays as blobs.
// A statement may outlive its connection's Close: the engine keeps what it
// needs until the last statement is gone.

#include "platform/rtl/variant.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

class TFDConnection;

// The storage class of a column value in the current row.
enum TSQLiteColumnType { sctInteger = 1, sctFloat = 2, sctText = 3, sctBlob = 4, sctNull = 5 };

class TSQLiteStatement {
public:
    // Prepares the first statement of the text; a blank text gives an empty
    // statement that returns no rows. Raises EFDDBEngineException for a
    // statement the engine refuses.
    TSQLiteStatement(TFDConnection& AConnection, const QString& ASQL);
    ~TSQLiteStatement();
    TSQLiteStatement(const TSQLiteStatement&) = delete;
    TSQLiteStatement& operator=(const TSQLiteStatement&) = delete;

    bool IsEmpty() const { return FStmt == nullptr; }
    // The text after the first statement, for callers that run a script.
    const QString& Tail() const { return FTail; }

    int ParamCount() const;
    // The placeholder as written (":name"), empty for a bare "?".
    QString ParamName(int AIndex) const;
    // Binds the parameter at a 1-based position; the statement starts over.
    void Bind(int AIndex, const Variant& AValue);
    // Binds every parameter; the count must match.
    void BindAll(const std::vector<Variant>& AValues);

    // Moves to the next row: false at the end, and after it until Reset.
    bool Step();
    // Runs the statement from its start to its end; the rows it changed.
    int Execute();
    // Back before the first row; the bound values stay.
    void Reset();

    int ColumnCount() const;
    QString ColumnName(int AIndex) const;
    // The type the column was declared with, empty for an expression.
    QString ColumnDeclType(int AIndex) const;
    TSQLiteColumnType ColumnType(int AIndex) const;
    bool ColumnIsNull(int AIndex) const { return ColumnType(AIndex) == sctNull; }
    std::int64_t ColumnAsInt64(int AIndex) const;
    double ColumnAsDouble(int AIndex) const;
    QString ColumnAsString(int AIndex) const;
    QByteArray ColumnAsBytes(int AIndex) const;
    // Null, Int64, Double, string or byte array, after the storage class.
    Variant ColumnValue(int AIndex) const;

private:
    void CheckColumn(int AIndex) const;

    sqlite3* FDb = nullptr;
    sqlite3_stmt* FStmt = nullptr;
    QString FTail;
    bool FDone = false;
};

} // namespace kv
