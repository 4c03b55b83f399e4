/*
 * Runs SQL through the ODBC driver manager, from opening a connection to reading single values of
 * a row. The calls on a statement build on each other: Prepare, BindParameter for the
 * placeholders, Execute, SeekResultSet to reach a result with columns, then Fetch, and Data for
 * the row it stands on. Most return codes go through CheckOdbc, which turns a failure into an
 * EUniError and lets SQL_NO_DATA through, so a caller that cares about "no data" has to test for
 * it itself.
 */
#include "platform/data/odbc_handles.h"

#include "platform/rtl/date_time.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstring>

namespace kv {

namespace {

// The environment is made on the first call and shared by later ones; nothing here frees it. A
// failed start is remembered too: the null handle stays in the static and later calls throw again.
SQLHENV OdbcEnvironment() {
    static SQLHENV env = [] {
        SQLHENV made = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &made);
        // The version must be set before a connection is allocated on the environment, or the
        // driver manager answers with a sequence error.
        SQLSetEnvAttr(made, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return made;
    }();
    if (env == SQL_NULL_HENV) throw EUniError(QStringLiteral("The ODBC driver manager cannot start"), {}, 0);
    return env;
}

// ODBC declares its input texts non-const, hence the cast. The pointer leads into the QString's
// own storage, so it holds only while the string lives unchanged.
SQLWCHAR* WideText(const QString& text) {
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.utf16()));
}

QString FromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// The driver's diagnostics of the handle, joined; the first one's state and
// number go with them.
[[noreturn]] void RaiseOdbcError(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    QString message;
    QString state;
    SQLINTEGER firstNative = 0;
    // Diagnostic records are numbered from 1; the loop ends at the first number without a record,
    // or after nine.
    for (SQLSMALLINT record = 1; record < 10; ++record) {
        SQLWCHAR sqlState[6] = {};
        SQLWCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, sqlState, &native, text, 1024, &length);
        if (!SQL_SUCCEEDED(rc)) break;
        if (record == 1) {
            state = FromWide(sqlState, 5);
            firstNative = native;
        }
        // The driver reports the full length even when it had to cut the text, so the length is
        // capped at the buffer's 1024 characters less the terminator.
        const QString line = FromWide(text, std::min<qsizetype>(length, 1023)).trimmed();
        // A line already contained in the joined message is left out, so repeated diagnostics
        // appear once.
        if (line.isEmpty() || message.contains(line)) continue;
        if (!message.isEmpty()) message += QStringLiteral("; ");
        message += line;
    }
    if (message.isEmpty()) message = QStringLiteral("%1 failed").arg(QLatin1String(what));
    throw EUniError(message, state, firstNative);
}

void CheckOdbc(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) RaiseOdbcError(type, handle, what);
}

bool IsByteArrayValue(const Variant& v) {
    return v.IsArray() && v.ArrayDimCount() == 1 && v.ArrayElementType() == varByte;
}

} // namespace

// ------------------------------------------------------------ connection

TOdbcConnectionHandle::TOdbcConnectionHandle() {
    SQLHDBC dbc = SQL_NULL_HDBC;
    const SQLHENV env = OdbcEnvironment();
    // A failed allocation leaves its diagnostics on the parent handle, so the environment is asked
    // and not the new connection.
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "Allocating a connection");
    FDbc = dbc;
}

TOdbcConnectionHandle::~TOdbcConnectionHandle() {
    // A handle that is still connected cannot be freed, so the link is closed first.
    Disconnect();
    SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
}

void TOdbcConnectionHandle::Connect(const QString& connectionString, int loginTimeout) {
    // SQLDriverConnect refuses a handle already in use, so an open link is dropped first. The
    // login timeout has to be set before connecting to have an effect.
    Disconnect();
    SQLSetConnectAttrW(FDbc, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)), 0);
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(FDbc, nullptr, WideText(connectionString), SQL_NTS, nullptr, 0,
                                           &outLength, SQL_DRIVER_NOPROMPT);
    // Tested here and not through CheckOdbc, so that FConnected is set only after a real success
    // and not on SQL_NO_DATA.
    if (!SQL_SUCCEEDED(rc)) RaiseOdbcError(SQL_HANDLE_DBC, FDbc, "Connecting");
    FConnected = true;
}

void TOdbcConnectionHandle::Disconnect() {
    if (!FConnected) return;
    FConnected = false;
    SQLDisconnect(FDbc);
}

bool TOdbcConnectionHandle::Connected() const {
    if (!FConnected) return false;
    // If the driver cannot answer this attribute, the connection counts as alive.
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (SQL_SUCCEEDED(SQLGetConnectAttrW(FDbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE)
        return false;
    return true;
}

// ------------------------------------------------------------ statement

struct TOdbcStatementHandle::TBuffer {
    // The bytes of one bound parameter; the indicator beside them holds their length or
    // SQL_NULL_DATA. SQLBindParameter notes only the addresses and the driver reads them at
    // SQLExecute, so both must stay in place until then.
    std::vector<char> Data;
    SQLLEN Indicator = 0;
};

TOdbcStatementHandle::TOdbcStatementHandle(TOdbcConnectionHandle& connection) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &stmt), SQL_HANDLE_DBC, connection.Handle(),
              "Allocating a statement");
    FStmt = stmt;
}

TOdbcStatementHandle::~TOdbcStatementHandle() {
    SQLFreeHandle(SQL_HANDLE_STMT, FStmt);
}

void TOdbcStatementHandle::Prepare(const QString& sql) {
    CheckOdbc(SQLPrepareW(FStmt, WideText(sql), SQL_NTS), SQL_HANDLE_STMT, FStmt, "Preparing the statement");
}

// Chooses the C type and SQL type from the kind of the value; kinds without a branch of their own
// go as text. Binding an index again adds another buffer, and the earlier one stays until the
// statement is destroyed.
void TOdbcStatementHandle::BindParameter(int index, const Variant& value) {
    const Variant& v = value.Deref();
    auto buffer = std::make_unique<TBuffer>();
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    auto store = [&](const void* data, std::size_t size) {
        buffer->Data.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        buffer->Indicator = static_cast<SQLLEN>(size);
    };
    if (v.IsEmpty() || v.IsNull()) {
        // The indicator alone carries the null; the types stay at their wide text defaults with
        // size 1.
        buffer->Data.resize(2);
        buffer->Indicator = SQL_NULL_DATA;
    } else if (IsByteArrayValue(v)) {
        QByteArray bytes;
        for (const Variant& item : v.ArrayItems()) bytes.append(static_cast<char>(item.AsInteger()));
        cType = SQL_C_BINARY;
        // 8000 bytes is the most a sized varbinary holds; longer values go as the long type.
        sqlType = bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        // An empty array still declares a size of 1, while the indicator keeps the true length of
        // 0.
        columnSize = std::max<SQLULEN>(bytes.size(), 1);
        store(bytes.constData(), bytes.size());
    } else if (v.VType() == varBoolean) {
        const unsigned char bit = v.AsBoolean() ? 1 : 0;
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        store(&bit, sizeof bit);
    } else if (v.IsOrdinalKind()) {
        const std::int64_t number = v.AsInt64();
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        // The largest 64-bit number, 9223372036854775807, has 19 digits.
        columnSize = 19;
        store(&number, sizeof number);
    } else if (v.VType() == varDate) {
        const TDateParts p = DecodeDateTime(v.AsDateTime());
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = static_cast<SQLSMALLINT>(p.Year);
        ts.month = static_cast<SQLUSMALLINT>(p.Month);
        ts.day = static_cast<SQLUSMALLINT>(p.Day);
        ts.hour = static_cast<SQLUSMALLINT>(p.Hour);
        ts.minute = static_cast<SQLUSMALLINT>(p.Minute);
        ts.second = static_cast<SQLUSMALLINT>(p.Second);
        // ODBC counts the fraction in nanoseconds: 250 ms becomes 250000000.
        ts.fraction = static_cast<SQLUINTEGER>(p.MilliSecond) * 1000000u;
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // The length of "yyyy-mm-dd hh:mm:ss.fff", 23 characters with three decimals.
        columnSize = 23;
        digits = 3;
        store(&ts, sizeof ts);
    } else if (v.IsFloatKind()) {
        const double number = v.AsDouble();
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        columnSize = 15;
        store(&number, sizeof number);
    } else {
        const QString text = v.AsString();
        // Sizes count UTF-16 units, and 4000 is the most a sized nvarchar holds.
        sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        columnSize = std::max<SQLULEN>(text.size(), 1);
        store(text.utf16(), text.size() * sizeof(char16_t));
        // The terminator is added after store has set the indicator, so it is not counted: "abc"
        // gives an indicator of 6 and 8 bytes of data.
        buffer->Data.resize(buffer->Data.size() + 2, 0);
    }
    TBuffer& kept = *buffer;
    // The buffer is owned by the statement before its address is bound. Growth of the vector moves
    // the pointers, not the buffers, so addresses bound earlier stay valid.
    FBuffers.push_back(std::move(buffer));
    CheckOdbc(SQLBindParameter(FStmt, static_cast<SQLUSMALLINT>(index), SQL_PARAM_INPUT, cType, sqlType,
                               columnSize, digits, kept.Data.data(), static_cast<SQLLEN>(kept.Data.size()),
                               &kept.Indicator),
              SQL_HANDLE_STMT, FStmt, "Binding a parameter");
}

bool TOdbcStatementHandle::Execute() {
    const SQLRETURN rc = SQLExecute(FStmt);
    CheckOdbc(rc, SQL_HANDLE_STMT, FStmt, "Running the statement");
    return rc != SQL_NO_DATA;
}

bool TOdbcStatementHandle::SeekResultSet() {
    for (;;) {
        // The current result is tested before moving on, so a call made on a result with columns
        // stays there. For an UPDATE followed by a SELECT, the first result has 0 columns,
        // SQLMoreResults steps to the second, and the answer is true.
        if (ColumnCount() > 0) return true;
        const SQLRETURN rc = SQLMoreResults(FStmt);
        if (rc == SQL_NO_DATA) return false;
        // An error in a later statement of a batch can surface here, after Execute has already
        // succeeded.
        CheckOdbc(rc, SQL_HANDLE_STMT, FStmt, "Reading the results");
    }
}

long long TOdbcStatementHandle::RowCount() {
    SQLLEN count = -1;
    CheckOdbc(SQLRowCount(FStmt, &count), SQL_HANDLE_STMT, FStmt, "Counting rows");
    return count;
}

int TOdbcStatementHandle::ColumnCount() {
    SQLSMALLINT count = 0;
    CheckOdbc(SQLNumResultCols(FStmt, &count), SQL_HANDLE_STMT, FStmt, "Reading the columns");
    return count;
}

TOdbcColumn TOdbcStatementHandle::Column(int index) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT decimals = 0;
    SQLSMALLINT nullable = 0;
    CheckOdbc(SQLDescribeColW(FStmt, static_cast<SQLUSMALLINT>(index + 1), name, 256, &nameLength, &type, &size,
                              &decimals, &nullable),
              SQL_HANDLE_STMT, FStmt, "Describing a column");
    // The driver may report a longer name than it stored; 255 is the buffer less its terminator.
    return {FromWide(name, std::min<qsizetype>(nameLength, 255)), type, size, decimals};
}

bool TOdbcStatementHandle::Fetch() {
    const SQLRETURN rc = SQLFetch(FStmt);
    // The end of the rows must be caught here, since CheckOdbc lets SQL_NO_DATA pass and the
    // result would read as a row.
    if (rc == SQL_NO_DATA) return false;
    CheckOdbc(rc, SQL_HANDLE_STMT, FStmt, "Fetching a row");
    return true;
}

// Read each column once per row: SQLGetData continues a value where the last call stopped and does
// not start over.
Variant TOdbcStatementHandle::Data(int index, const TOdbcColumn& column, TValueClass valueClass) {
    const SQLUSMALLINT col = static_cast<SQLUSMALLINT>(index + 1);
    SQLLEN indicator = 0;
    // Reads a value of fixed size into target; false means the column is NULL and target holds
    // nothing to use.
    auto fixed = [&](SQLSMALLINT cType, void* target, SQLLEN size) {
        CheckOdbc(SQLGetData(FStmt, col, cType, target, size, &indicator), SQL_HANDLE_STMT, FStmt,
                  "Reading a value");
        return indicator != SQL_NULL_DATA;
    };
    // Long values come in pieces; each call gives the next one.
    auto pieces = [&](SQLSMALLINT cType, QByteArray& out, int terminator) {
        char chunk[8192];
        for (;;) {
            const SQLRETURN rc = SQLGetData(FStmt, col, cType, chunk, sizeof chunk, &indicator);
            if (rc == SQL_NO_DATA) return true;
            CheckOdbc(rc, SQL_HANDLE_STMT, FStmt, "Reading a value");
            if (indicator == SQL_NULL_DATA) return false;
            // Text chunks end in a two-byte terminator that must not be copied, so they yield 8190
            // bytes and binary ones 8192. The indicator tells what was left before the call: a
            // binary value of 20000 bytes reports 20000, 11808 and 3616, and gives 8192, 8192 and
            // 3616 bytes.
            const SQLLEN room = static_cast<SQLLEN>(sizeof chunk) - terminator;
            const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > room ? room : indicator;
            out.append(chunk, got);
            // A cut piece returns SQL_SUCCESS_WITH_INFO, so plain success marks the last one.
            if (rc == SQL_SUCCESS) return true;
        }
    };
    switch (valueClass) {
    case TValueClass::Integer: {
        SQLINTEGER v = 0;
        return fixed(SQL_C_SLONG, &v, sizeof v) ? Variant(static_cast<std::int32_t>(v)) : Variant::Null();
    }
    case TValueClass::LargeInt: {
        SQLBIGINT v = 0;
        return fixed(SQL_C_SBIGINT, &v, sizeof v) ? Variant::FromInt64(v) : Variant::Null();
    }
    case TValueClass::Float: {
        double v = 0;
        return fixed(SQL_C_DOUBLE, &v, sizeof v) ? Variant(v) : Variant::Null();
    }
    case TValueClass::Currency: {
        double v = 0;
        return fixed(SQL_C_DOUBLE, &v, sizeof v) ? Variant::FromCurrency(v) : Variant::Null();
    }
    case TValueClass::Boolean: {
        unsigned char v = 0;
        return fixed(SQL_C_BIT, &v, sizeof v) ? Variant(v != 0) : Variant::Null();
    }
    case TValueClass::DateTime: {
        if (column.SQLType == SQL_TYPE_TIME || column.SQLType == SQL_TIME || column.SQLType == -154) {
            // This structure has no fraction, so the milliseconds are passed as 0.
            SQL_TIME_STRUCT t{};
            if (!fixed(SQL_C_TYPE_TIME, &t, sizeof t)) return Variant::Null();
            return Variant::FromDateTime(EncodeTime(t.hour, t.minute, t.second, 0));
        }
        SQL_TIMESTAMP_STRUCT ts{};
        if (!fixed(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts)) return Variant::Null();
        // The date and the time of day add up to one value. Nanoseconds are cut to whole
        // milliseconds: 123456700 gives 123.
        return Variant::FromDateTime(EncodeDate(ts.year, ts.month, ts.day) +
                                     EncodeTime(ts.hour, ts.minute, ts.second,
                                                static_cast<int>(ts.fraction / 1000000u)));
    }
    case TValueClass::Bytes: {
        QByteArray bytes;
        // An empty binary value gives an empty string, and only a NULL gives Null.
        return pieces(SQL_C_BINARY, bytes, 0) ? Variant::FromAnsiString(bytes) : Variant::Null();
    }
    case TValueClass::Text:
    case TValueClass::Variant: break;
    }
    QByteArray wide;
    if (!pieces(SQL_C_WCHAR, wide, 2)) return Variant::Null();
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(wide.constData()), wide.size() / 2);
    // A GUID the driver reports without braces gets them and turns upper case; one that already
    // starts with a brace is kept as it came.
    if (column.SQLType == SQL_GUID && !text.startsWith(u'{')) text = u'{' + text.toUpper() + u'}';
    return Variant(text);
}

} // namespace kv
