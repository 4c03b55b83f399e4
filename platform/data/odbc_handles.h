#pragma once
// The ODBC C API (unixODBC) behind the SQL Server classes: one environment
// for the process, a connection handle and a statement handle, each freed
// with its owner. Texts travel as UTF-16 through the wide entry points.
// Every failing call raises EUniError with the driver's diagnostics, which
// never repeat the connection string.

#include "platform/data/database_error.h"
#include "platform/data/field_type.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <memory>
#include <vector>

namespace kv {

class EUniError : public EDatabaseError {
    KV_OBJECT(EUniError, EDatabaseError)
public:
    EUniError() = default;
    EUniError(const QString& message, const QString& sqlState, int nativeError)
        : EDatabaseError(message), FSQLState(sqlState), FErrorCode(nativeError) {}

    // The ODBC state of the first diagnostic ("08001", "42S02"...).
    const QString& SQLState() const { return FSQLState; }
    // The server's error number (18456 for a failed login).
    int ErrorCode() const { return FErrorCode; }
    // The connection is gone (a network or link failure).
    bool IsConnectionLost() const { return FSQLState.startsWith(QLatin1String("08")); }

    [[noreturn]] void Raise() const override { throw *this; }
    Exception* Clone() const override { return new EUniError(*this); }

private:
    QString FSQLState;
    int FErrorCode = 0;
};

class TOdbcConnectionHandle {
public:
    TOdbcConnectionHandle();
    ~TOdbcConnectionHandle();
    TOdbcConnectionHandle(const TOdbcConnectionHandle&) = delete;
    TOdbcConnectionHandle& operator=(const TOdbcConnectionHandle&) = delete;

    // Connects without a prompt, waiting at most loginTimeout seconds.
    void Connect(const QString& connectionString, int loginTimeout);
    void Disconnect();
    // Connected, and the driver has not seen the link fail.
    bool Connected() const;
    void* Handle() const { return FDbc; }

private:
    void* FDbc = nullptr;
    bool FConnected = false;
};

// A column of a result set as the driver describes it.
struct TOdbcColumn {
    QString Name;
    int SQLType = 0;
    std::size_t Size = 0;
    int Decimals = 0;
};

class TOdbcStatementHandle {
public:
    explicit TOdbcStatementHandle(TOdbcConnectionHandle& connection);
    ~TOdbcStatementHandle();
    TOdbcStatementHandle(const TOdbcStatementHandle&) = delete;
    TOdbcStatementHandle& operator=(const TOdbcStatementHandle&) = delete;

    void Prepare(const QString& sql);
    // Binds a value to the 1-based "?" of the prepared statement; the value
    // is kept until the statement goes.
    void BindParameter(int index, const Variant& value);
    // False when the driver answers "no data" (a change of no rows, or a
    // link that went away unnoticed).
    bool Execute();
    // Skips results without columns (row counts of earlier statements);
    // false when no result with columns is left.
    bool SeekResultSet();
    // Rows changed by the statement (-1 when the driver does not know).
    long long RowCount();
    int ColumnCount();
    TOdbcColumn Column(int index);
    bool Fetch();
    // The current row's value of a column (from 0) in the storage form of
    // the class; Null for a NULL.
    Variant Data(int index, const TOdbcColumn& column, TValueClass valueClass);

private:
    struct TBuffer;
    void* FStmt = nullptr;
    std::vector<std::unique_ptr<TBuffer>> FBuffers;
};

} // namespace kv
