/*
 * Carries one SQL statement through SQLite's C interface: values go in by Bind, rows come out by
 * Step and the column readers, and the destructor finalizes the statement. Bind and Execute both
 * begin with Reset, so neither continues a half-read result. FStmt is null for a blank text; the
 * counts are then 0, which makes Bind and the column readers raise their range error before the
 * engine is called. FDone holds the end of the rows until Reset clears it.
 */
#include "platform/data/sqlite_statement.h"

#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_error.h"
#include "platform/rtl/date_time.h"

#include <limits>
#include <sqlite3.h>

namespace kv {

namespace {

bool IsByteArray(const Variant& v) {
    return v.IsArray() && v.ArrayDimCount() == 1 && v.ArrayElementType() == varByte;
}

QByteArray ByteArrayOf(const Variant& v) {
    QByteArray bytes;
    bytes.reserve(v.ArrayElementCount());
    for (const Variant& item : v.ArrayItems()) bytes.append(static_cast<char>(item.AsInteger()));
    return bytes;
}

// The upper bound is inclusive: 3 bytes give the bounds 0 to 2, no bytes give 0 to -1. The
// unsigned cast keeps 0xFF at 255 where char is signed.
Variant BytesToVariant(const QByteArray& bytes) {
    Variant v = Variant::CreateArray({{0, static_cast<int>(bytes.size()) - 1}}, varByte);
    for (int i = 0; i < bytes.size(); ++i)
        v.ArrayPut(i, Variant::FromByte(static_cast<std::uint8_t>(bytes[i])));
    return v;
}

// Dates are stored as ISO texts, which sort and compare as dates do.
QString DateTimeText(double value) {
    // Zero padding gives the parts a fixed width, as in "2024-03-05 07:08:09.045"; without it,
    // month 10 would sort before month 3.
    const TDateParts p = DecodeDateTime(value);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                             p.Second, p.MilliSecond);
}

// The engine takes the length in bytes, so "abc" passes 6. SQLITE_TRANSIENT makes it copy the text
// before returning, which is needed because callers pass temporaries.
int BindText(sqlite3_stmt* stmt, int index, const QString& text) {
    return sqlite3_bind_text16(stmt, index, text.utf16(), static_cast<int>(text.size() * sizeof(char16_t)),
                               SQLITE_TRANSIENT);
}

} // namespace

TSQLiteStatement::TSQLiteStatement(TFDConnection& AConnection, const QString& ASQL)
    : FDb(AConnection.Handle()) {
    const QByteArray sql = ASQL.toUtf8();
    const char* tail = nullptr;
    // A blank text prepares with SQLITE_OK and a null FStmt. After a refusal FStmt is null too, so
    // raising from the constructor, which skips the destructor, leaks no statement.
    const int rc = sqlite3_prepare_v2(FDb, sql.constData(), static_cast<int>(sql.size()), &FStmt, &tail);
    if (rc != SQLITE_OK) RaiseSQLiteError(FDb, rc);
    // The tail is cut in UTF-8 bytes, the form the engine's pointer refers to: "SELECT 1; SELECT
    // 2" leaves " SELECT 2".
    if (tail && tail < sql.constData() + sql.size())
        FTail = QString::fromUtf8(tail, sql.constData() + sql.size() - tail);
}

TSQLiteStatement::~TSQLiteStatement() {
    sqlite3_finalize(FStmt);
}

int TSQLiteStatement::ParamCount() const {
    return FStmt ? sqlite3_bind_parameter_count(FStmt) : 0;
}

QString TSQLiteStatement::ParamName(int AIndex) const {
    return FStmt ? QString::fromUtf8(sqlite3_bind_parameter_name(FStmt, AIndex)) : QString();
}

void TSQLiteStatement::Bind(int AIndex, const Variant& AValue) {
    if (AIndex < 1 || AIndex > ParamCount())
        throw EFDException(QStringLiteral("Parameter %1 does not exist: the statement has %2")
                               .arg(AIndex)
                               .arg(ParamCount()));
    const Variant& v = AValue.Deref();
    // A new value starts the statement over; the engine refuses bindings mid-run.
    Reset();
    int rc = SQLITE_OK;
    // 9223372036854775807 still binds as an integer; 9223372036854775808 goes in as text.
    const std::uint64_t int64Max = std::numeric_limits<std::int64_t>::max();
    // The order of the tests matters: byte arrays come before the array case that raises, and
    // Booleans, large unsigned values and dates come before the wider ordinal and float tests, so
    // each gets its own storage form.
    if (v.IsEmpty() || v.IsNull()) {
        rc = sqlite3_bind_null(FStmt, AIndex);
    } else if (IsByteArray(v)) {
        const QByteArray bytes = ByteArrayOf(v);
        rc = sqlite3_bind_blob(FStmt, AIndex, bytes.constData(), static_cast<int>(bytes.size()),
                               SQLITE_TRANSIENT);
    } else if (v.IsArray()) {
        throw EFDException(QStringLiteral("Parameter %1: an array cannot be stored").arg(AIndex));
    } else if (v.VType() == varBoolean) {
        rc = sqlite3_bind_int64(FStmt, AIndex, v.AsBoolean() ? 1 : 0);
    } else if (v.VType() == varUInt64 && v.AsUInt64() > int64Max) {
        // Past the signed range the exact digits survive only as text.
        rc = BindText(FStmt, AIndex, QString::number(v.AsUInt64()));
    } else if (v.IsOrdinalKind()) {
        rc = sqlite3_bind_int64(FStmt, AIndex, v.AsInt64());
    } else if (v.VType() == varDate) {
        rc = BindText(FStmt, AIndex, DateTimeText(v.AsDateTime()));
    } else if (v.IsFloatKind()) {
        rc = sqlite3_bind_double(FStmt, AIndex, v.AsDouble());
    } else if (v.IsStringKind()) {
        rc = BindText(FStmt, AIndex, v.AsString());
    } else {
        throw EFDException(QStringLiteral("Parameter %1: a value of kind %2 cannot be stored")
                               .arg(AIndex)
                               .arg(Variant::TypeName(v.VType())));
    }
    if (rc != SQLITE_OK) RaiseSQLiteError(FDb, rc);
}

// The count is checked before the first Bind, so a wrong count leaves the earlier bindings as they
// were. AValues[0] goes to parameter 1: parameters count from 1, columns from 0.
void TSQLiteStatement::BindAll(const std::vector<Variant>& AValues) {
    if (static_cast<int>(AValues.size()) != ParamCount())
        throw EFDException(QStringLiteral("The statement takes %1 parameters, %2 were given")
                               .arg(ParamCount())
                               .arg(AValues.size()));
    for (int i = 0; i < static_cast<int>(AValues.size()); ++i) Bind(i + 1, AValues[i]);
}

bool TSQLiteStatement::Step() {
    // The engine would start over by itself after the end; callers expect
    // the end to stay until they ask for the rows again.
    if (!FStmt || FDone) return false;
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        FDone = true;
        return false;
    }
    // A failed run leaves the statement ready to run again.
    sqlite3_reset(FStmt);
    RaiseSQLiteError(FDb, rc);
}

int TSQLiteStatement::Execute() {
    Reset();
    while (Step()) {
    }
    return FStmt ? sqlite3_changes(FDb) : 0;
}

void TSQLiteStatement::Reset() {
    if (FStmt) sqlite3_reset(FStmt);
    FDone = false;
}

int TSQLiteStatement::ColumnCount() const {
    return FStmt ? sqlite3_column_count(FStmt) : 0;
}

void TSQLiteStatement::CheckColumn(int AIndex) const {
    if (AIndex < 0 || AIndex >= ColumnCount())
        throw EFDException(
            QStringLiteral("Column %1 does not exist: the statement has %2").arg(AIndex).arg(ColumnCount()));
}

QString TSQLiteStatement::ColumnName(int AIndex) const {
    CheckColumn(AIndex);
    return QString::fromUtf8(sqlite3_column_name(FStmt, AIndex));
}

QString TSQLiteStatement::ColumnDeclType(int AIndex) const {
    CheckColumn(AIndex);
    return QString::fromUtf8(sqlite3_column_decltype(FStmt, AIndex));
}

TSQLiteColumnType TSQLiteStatement::ColumnType(int AIndex) const {
    CheckColumn(AIndex);
    // The cast works because TSQLiteColumnType uses the engine's own codes, from SQLITE_INTEGER =
    // 1 to SQLITE_NULL = 5.
    return static_cast<TSQLiteColumnType>(sqlite3_column_type(FStmt, AIndex));
}

std::int64_t TSQLiteStatement::ColumnAsInt64(int AIndex) const {
    CheckColumn(AIndex);
    return sqlite3_column_int64(FStmt, AIndex);
}

double TSQLiteStatement::ColumnAsDouble(int AIndex) const {
    CheckColumn(AIndex);
    return sqlite3_column_double(FStmt, AIndex);
}

QString TSQLiteStatement::ColumnAsString(int AIndex) const {
    CheckColumn(AIndex);
    const void* text = sqlite3_column_text16(FStmt, AIndex);
    // The length must be asked after the text, once the conversion is done.
    const int bytes = sqlite3_column_bytes16(FStmt, AIndex);
    // The engine counts bytes and fromUtf16 code units: 6 bytes make 3. NULL gives no pointer and
    // becomes a null string.
    return text ? QString::fromUtf16(static_cast<const char16_t*>(text), bytes / 2) : QString();
}

QByteArray TSQLiteStatement::ColumnAsBytes(int AIndex) const {
    CheckColumn(AIndex);
    // An empty blob also comes back as a null pointer, so it and NULL both give an empty array
    // here; ColumnValue tells them apart by the storage class.
    const void* data = sqlite3_column_blob(FStmt, AIndex);
    const int bytes = sqlite3_column_bytes(FStmt, AIndex);
    return data ? QByteArray(static_cast<const char*>(data), bytes) : QByteArray();
}

Variant TSQLiteStatement::ColumnValue(int AIndex) const {
    // The storage class is asked before the value is read, because a reader that converts the
    // value leaves the engine's type answer undefined.
    switch (ColumnType(AIndex)) {
    case sctInteger: return Variant::FromInt64(ColumnAsInt64(AIndex));
    case sctFloat: return Variant(ColumnAsDouble(AIndex));
    case sctText: return Variant(ColumnAsString(AIndex));
    case sctBlob: return BytesToVariant(ColumnAsBytes(AIndex));
    case sctNull: break;
    }
    return Variant::Null();
}

} // namespace kv
