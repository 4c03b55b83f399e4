#pragma once
// The field type a query gives a column of an ODBC result, from the SQL
// type the driver reports (SQL Server's types as FreeTDS reports them):
//
//   SQL type                                   SQL Server type         field type
//   SQL_BIT                                    bit                     ftBoolean
//   SQL_TINYINT                                tinyint                 ftByte
//   SQL_SMALLINT                               smallint                ftSmallint
//   SQL_INTEGER                                int                     ftInteger
//   SQL_BIGINT                                 bigint                  ftLargeint
//   SQL_REAL                                   real                    ftSingle
//   SQL_FLOAT SQL_DOUBLE                       float                   ftFloat
//   SQL_DECIMAL SQL_NUMERIC                    decimal numeric money   ftFMTBcd
//   SQL_TYPE_DATE                              date                    ftDate
//   SQL_TYPE_TIME, SQL Server's time           time                    ftTime
//   SQL_TYPE_TIMESTAMP                         datetime datetime2      ftDateTime
//   SQL_CHAR SQL_VARCHAR (size 1..8000)        char varchar            ftString of that size
//   SQL_WCHAR SQL_WVARCHAR (size 1..4000)      nchar nvarchar          ftWideString of that size
//   the same with no size or (max), SQL_LONGVARCHAR, SQL_WLONGVARCHAR    ftWideMemo
//   SQL_GUID                                   uniqueidentifier        ftGuid ("{...}", upper case)
//   SQL_BINARY (size 1..8000)                  binary                  ftBytes
//   SQL_VARBINARY (size 1..8000)               varbinary               ftVarBytes
//   the same with (max), SQL_LONGVARBINARY     varbinary(max) image    ftBlob
//   any other                                  sql_variant, xml...     ftWideMemo (as text)

#include "platform/data/field_type.h"

namespace kv {

struct TOdbcColumn;

struct TOdbcFieldType {
    TFieldType DataType = ftUnknown;
    int Size = 0;
};

TOdbcFieldType OdbcFieldTypeOf(const TOdbcColumn& column);

} // namespace kv
