#pragma once
// Errors of the SQLite data-access layer, with the platform's class names.
//
// EFDDBEngineException carries an error the database engine reported; its
// message is the engine's text behind the "[FireDAC][Phys][SQLite] ERROR: "
// prefix that the platform's SQLite driver writes, and ErrorCode is the
// engine's result code. EFDException is raised for misuse of the layer
// itself (a statement on a closed connection, an unknown setting).

#include "platform/rtl/exceptions.h"

struct sqlite3;

namespace kv {

KV_EXCEPTION_CLASS(EFDException, Exception, "Data access error")

class EFDDBEngineException : public EFDException {
    KV_OBJECT(EFDDBEngineException, EFDException)
public:
    EFDDBEngineException() = default;
    EFDDBEngineException(const QString& message, int errorCode)
        : EFDException(message), FErrorCode(errorCode) {}

    // The engine's primary result code (SQLITE_NOTADB, SQLITE_CONSTRAINT...).
    int ErrorCode() const { return FErrorCode & 0xFF; }
    // The extended result code, for callers that tell constraint kinds apart.
    int ExtendedErrorCode() const { return FErrorCode; }

    [[noreturn]] void Raise() const override { throw *this; }
    Exception* Clone() const override { return new EFDDBEngineException(*this); }

private:
    int FErrorCode = 0;
};

// The message of an engine error as the platform's driver writes it.
QString SQLiteErrorText(const QString& engineMessage);

// Raises EFDDBEngineException with the connection's last error message and
// the given result code.
[[noreturn]] void RaiseSQLiteError(sqlite3* db, int resultCode);

} // namespace kv
