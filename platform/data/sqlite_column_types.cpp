/*
 * Chooses a field type for a column of a SQLite result and turns the column's stored values into
 * the form that field keeps. The two halves are used in order: SQLiteFieldTypeOf runs once per
 * column when a result is opened, then SQLiteStoredValue runs for each value with the value class
 * that follows from the chosen type. Typing tries an exact name first, then parts of the name, and
 * looks at data only when no type was declared. Reading takes a direct path where storage and
 * class agree and otherwise converts or raises.
 */
#include "platform/data/sqlite_column_types.h"

#include "platform/data/field_value.h"
#include "platform/data/sqlite_error.h"

#include <QRegularExpression>
#include <limits>

namespace kv {

namespace {

struct TSQLiteTypeName {
    const char* Name;
    TFieldType DataType;
};

// Names are compared whole with the upper-cased first word of the declaration, so entries must be
// in upper case. Because no name occurs twice, the order of the entries does not affect the
// result.
constexpr TSQLiteTypeName kSQLiteTypeNames[] = {
    {"BIT", ftBoolean},         {"BOOL", ftBoolean},          {"BOOLEAN", ftBoolean},
    {"LOGICAL", ftBoolean},     {"YESNO", ftBoolean},         {"TINYINT", ftSmallint},
    {"SMALLINT", ftSmallint},   {"INT2", ftSmallint},         {"SHORTINT", ftSmallint},
    {"INT", ftInteger},         {"MEDIUMINT", ftInteger},     {"INT4", ftInteger},
    {"INTEGER", ftLargeint},    {"BIGINT", ftLargeint},       {"INT8", ftLargeint},
    {"INT64", ftLargeint},      {"COUNTER", ftLargeint},      {"AUTOINC", ftLargeint},
    {"REAL", ftFloat},          {"FLOAT", ftFloat},           {"DOUBLE", ftFloat},
    {"SINGLE", ftFloat},        {"DECIMAL", ftFMTBcd},        {"NUMERIC", ftFMTBcd},
    {"NUMBER", ftFMTBcd},       {"MONEY", ftCurrency},        {"SMALLMONEY", ftCurrency},
    {"CURRENCY", ftCurrency},   {"DATE", ftDate},             {"TIME", ftTime},
    {"DATETIME", ftDateTime},   {"DATETIME2", ftDateTime},    {"SMALLDATETIME", ftDateTime},
    {"TIMESTAMP", ftDateTime},  {"CHAR", ftWideString},       {"VARCHAR", ftWideString},
    {"NCHAR", ftWideString},    {"NVARCHAR", ftWideString},   {"VARCHAR2", ftWideString},
    {"CHARACTER", ftWideString}, {"STRING", ftWideString},    {"TEXT", ftWideMemo},
    {"NTEXT", ftWideMemo},      {"CLOB", ftWideMemo},         {"MEMO", ftWideMemo},
    {"LONGTEXT", ftWideMemo},   {"MEDIUMTEXT", ftWideMemo},   {"JSON", ftWideMemo},
    {"XML", ftWideMemo},        {"BLOB", ftBlob},             {"BINARY", ftBlob},
    {"VARBINARY", ftBlob},      {"IMAGE", ftBlob},            {"LONGBLOB", ftBlob},
    {"BYTEA", ftBlob},          {"GRAPHIC", ftBlob},          {"GUID", ftGuid},
    {"UNIQUEIDENTIFIER", ftGuid}, {"UUID", ftGuid},
};

// The order of the tests decides names that hold several of the parts: "FLOATING POINT" contains
// both FLOA and INT, and becomes ftLargeint because INT is tested first.
TFieldType ByAffinity(const QString& upper) {
    if (upper.contains(QLatin1String("INT"))) return ftLargeint;
    if (upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
        upper.contains(QLatin1String("TEXT")))
        return ftWideMemo;
    if (upper.contains(QLatin1String("BLOB"))) return ftBlob;
    if (upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("FLOA")) ||
        upper.contains(QLatin1String("DOUB")))
        return ftFloat;
    return ftFMTBcd;
}

TFieldType ByFirstValue(TSQLiteColumnType firstValue) {
    switch (firstValue) {
    case sctInteger: return ftLargeint;
    case sctFloat: return ftFloat;
    case sctBlob: return ftBlob;
    default: return ftWideMemo;
    }
}

[[noreturn]] void RaiseUnconvertible(const TSQLiteStatement& statement, int column) {
    throw EFDException(QStringLiteral("The value \"%1\" of column '%2' does not fit the column's type %3")
                           .arg(statement.ColumnAsString(column), statement.ColumnName(column),
                                statement.ColumnDeclType(column)));
}

} // namespace

TSQLiteFieldType SQLiteFieldTypeOf(const QString& declaredType, TSQLiteColumnType firstValue) {
    const QString upper = declaredType.trimmed().toUpper();
    if (upper.isEmpty()) return {ByFirstValue(firstValue), 0};
    // Group 1 is the first word, group 2 the first number in the parentheses: "DECIMAL(10,2)"
    // gives DECIMAL and 10. The size part is optional, so "VARCHAR(MAX)" still matches, with group
    // 2 empty. A name that starts with another character, such as a quote, does not match at all;
    // its word stays empty, equals no table entry and is left to the affinity rules.
    static const QRegularExpression shape(QStringLiteral("^([A-Z0-9_]+)[^(]*(?:\\(\\s*(\\d+)[^)]*\\))?"));
    const QRegularExpressionMatch m = shape.match(upper);
    const QString word = m.hasMatch() ? m.captured(1) : QString();
    for (const TSQLiteTypeName& t : kSQLiteTypeNames) {
        if (word != QLatin1String(t.Name)) continue;
        if (t.DataType == ftWideString) {
            // toInt gives 0 for an empty group and for a number too large for int, so both end as
            // a memo, just like an explicit size of 0.
            const int size = m.captured(2).toInt();
            return size > 0 ? TSQLiteFieldType{ftWideString, size} : TSQLiteFieldType{ftWideMemo, 0};
        }
        if (t.DataType == ftGuid) return {ftGuid, 38};
        return {t.DataType, 0};
    }
    const TFieldType byAffinity = ByAffinity(upper);
    // A sized text of another spelling ("VARYING CHARACTER(20)") keeps its size.
    const int size = m.captured(2).toInt();
    if (byAffinity == ftWideMemo && size > 0) return {ftWideString, size};
    return {byAffinity, 0};
}

// A null is returned before the switch, so it stays Null whatever the class. Each case returns at
// once when the storage class suits it; a break means that it does not, and leads to the general
// conversion below the switch.
Variant SQLiteStoredValue(const TSQLiteStatement& statement, int column, TValueClass valueClass) {
    const TSQLiteColumnType storage = statement.ColumnType(column);
    if (storage == sctNull) return Variant::Null();
    switch (valueClass) {
    case TValueClass::Text:
        return Variant(statement.ColumnAsString(column));
    case TValueClass::Integer:
        if (storage == sctInteger) {
            const std::int64_t v = statement.ColumnAsInt64(column);
            // SQLite integers have 64 bits but this class keeps 32, so the range is checked before
            // the cast: 3000000000 raises an error instead of wrapping to a negative number.
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                RaiseUnconvertible(statement, column);
            return Variant(static_cast<std::int32_t>(v));
        }
        break;
    case TValueClass::LargeInt:
        if (storage == sctInteger) return Variant::FromInt64(statement.ColumnAsInt64(column));
        break;
    case TValueClass::Float:
        if (storage == sctInteger || storage == sctFloat) return Variant(statement.ColumnAsDouble(column));
        break;
    case TValueClass::Currency:
        if (storage == sctInteger || storage == sctFloat)
            return Variant::FromCurrency(statement.ColumnAsDouble(column));
        break;
    case TValueClass::Boolean:
        // Any integer other than 0 counts as True, so 2 and -1 do too.
        if (storage == sctInteger) return Variant(statement.ColumnAsInt64(column) != 0);
        break;
    case TValueClass::Bytes:
        // Bytes are taken whatever the storage class, so a text in a blob column is not refused
        // here.
        return Variant::FromAnsiString(statement.ColumnAsBytes(column));
    case TValueClass::DateTime:
    case TValueClass::Variant:
        break;
    }
    if (valueClass == TValueClass::Variant) return statement.ColumnValue(column);
    Variant stored;
    // Reached by dates, and by values whose storage class did not suit their case, such as a text
    // in an integer column. A failed conversion raises, so an unconverted value never gets into
    // the field.
    if (!ToStoredValue(valueClass, statement.ColumnValue(column), stored)) RaiseUnconvertible(statement, column);
    return stored;
}

} // namespace kv
