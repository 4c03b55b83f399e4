/*
 * Maps the SQL type and size an ODBC driver reports for a column to a dataset field type and size.
 */
#include "platform/data/odbc_column_types.h"

#include "platform/data/odbc_handles.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace kv {

namespace {

constexpr int kSqlServerTime = -154;

// Keeps the type for sizes from 1 to the limit; 0 or more than the limit gives the unsized type.
// With limit 8000, size 8000 stays ftString and 8001 becomes ftWideMemo with size 0.
TOdbcFieldType Sized(TFieldType type, std::size_t size, std::size_t limit, TFieldType unsized) {
    if (size == 0 || size > limit) return {unsized, 0};
    return {type, static_cast<int>(size)};
}

} // namespace

TOdbcFieldType OdbcFieldTypeOf(const TOdbcColumn& column) {
    switch (column.SQLType) {
    case SQL_BIT: return {ftBoolean, 0};
    case SQL_TINYINT: return {ftByte, 0};
    case SQL_SMALLINT: return {ftSmallint, 0};
    case SQL_INTEGER: return {ftInteger, 0};
    case SQL_BIGINT: return {ftLargeint, 0};
    case SQL_REAL: return {ftSingle, 0};
    case SQL_FLOAT:
    case SQL_DOUBLE: return {ftFloat, 0};
    case SQL_DECIMAL:
    // For exact numerics the ODBC column size is the precision, so DECIMAL(18,4) gives 18.
    case SQL_NUMERIC: return {ftFMTBcd, static_cast<int>(column.Size)};
    // Both the ODBC 3 codes and the older ODBC 2 ones are accepted for dates and times.
    case SQL_TYPE_DATE:
    case SQL_DATE: return {ftDate, 0};
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSqlServerTime: return {ftTime, 0};
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return {ftDateTime, 0};
    case SQL_CHAR:
    case SQL_VARCHAR: return Sized(ftString, column.Size, 8000, ftWideMemo);
    case SQL_WCHAR:
    case SQL_WVARCHAR: return Sized(ftWideString, column.Size, 4000, ftWideMemo);
    case SQL_GUID: return {ftGuid, 38};
    case SQL_BINARY: return Sized(ftBytes, column.Size, 8000, ftBlob);
    case SQL_VARBINARY: return Sized(ftVarBytes, column.Size, 8000, ftBlob);
    case SQL_LONGVARBINARY: return {ftBlob, 0};
    // Long text types and unlisted codes are read as wide text.
    default: return {ftWideMemo, 0};
    }
}

} // namespace kv
