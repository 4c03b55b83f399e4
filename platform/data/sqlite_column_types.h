#pragma once
// The field type a query gives a column of a SQLite result, read from the
// type the column was declared with:
//
//   declared type (its first word, any case)            field type
//   BIT BOOL BOOLEAN LOGICAL YESNO                       ftBoolean
//   TINYINT SMALLINT INT2 SHORTINT                       ftSmallint
//   INT MEDIUMINT INT4                                   ftInteger
//   INTEGER BIGINT INT8 INT64 COUNTER AUTOINC            ftLargeint (SQLite's integers are 64-bit)
//   REAL FLOAT DOUBLE SINGLE                             ftFloat
//   DECIMAL NUMERIC NUMBER                               ftFMTBcd
//   MONEY SMALLMONEY CURRENCY                            ftCurrency
//   DATE                                                 ftDate
//   TIME                                                 ftTime
//   DATETIME DATETIME2 SMALLDATETIME TIMESTAMP           ftDateTime
//   CHAR VARCHAR NCHAR NVARCHAR VARCHAR2 CHARACTER
//     STRING, with a size "(n)"                          ftWideString of that size
//     the same without a size                            ftWideMemo
//   TEXT NTEXT CLOB MEMO LONGTEXT MEDIUMTEXT JSON XML    ftWideMemo
//   BLOB BINARY VARBINARY IMAGE LONGBLOB BYTEA GRAPHIC   ftBlob
//   GUID UNIQUEIDENTIFIER UUID                           ftGuid
//   any other name, by SQLite's affinity rules: holding INT ftLargeint;
//     CHAR, CLOB or TEXT ftWideMemo (ftWideString with a size); BLOB ftBlob; REAL, FLOA or DOUB
//     ftFloat; else ftFMTBcd
//   none (an expression), by the first row's value: an integer ftLargeint,
//     a real ftFloat, a blob ftBlob, a text, a null or no row ftWideMemo
//
// Values are stored in the field's form as they are read; a value of another
// storage class converts (a text "12" in an INT column is 12), and one that
// cannot raises an error naming the column.

#include "platform/data/field_type.h"
#include "platform/data/sqlite_statement.h"

#include <QString>

namespace kv {

struct TSQLiteFieldType {
    TFieldType DataType = ftUnknown;
    int Size = 0;
};

// firstValue: the storage class of the column in the first row (sctNull
// when there is none).
TSQLiteFieldType SQLiteFieldTypeOf(const QString& declaredType, TSQLiteColumnType firstValue);

// The current row's value of a column in the storage form of the class.
Variant SQLiteStoredValue(const TSQLiteStatement& statement, int column, TValueClass valueClass);

} // namespace kv
