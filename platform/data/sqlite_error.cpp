#include "platform/data/sqlite_error.h"

#include <sqlite3.h>

namespace kv {

QString SQLiteErrorText(const QString& engineMessage) {
    return QStringLiteral("[FireDAC][Phys][SQLite] ERROR: ") + engineMessage;
}

void RaiseSQLiteError(sqlite3* db, int resultCode) {
    // Without a handle (the open itself ran out of memory) only the code is known.
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    throw EFDDBEngineException(SQLiteErrorText(QString::fromUtf8(text)), resultCode);
}

} // namespace kv
