#include "platform/data/sqlite_connection.h"
#include "platform/rtl/component_label.h"

#include "platform/data/sqlite_error.h"
#include "platform/data/sqlite_statement.h"
#include "platform/rtl/string_list.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace kv {

namespace {

QString Setting(const TStrings& params, const char* name) {
    return params.Values(QLatin1String(name)).trimmed();
}

bool SameText(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void RaiseBadSetting(const char* name, const QString& value) {
    throw EFDException(
        QStringLiteral("Invalid value \"%1\" of connection parameter %2").arg(value, QLatin1String(name)));
}

// The platform's Boolean texts; an absent setting takes the default.
bool BooleanSetting(const TStrings& params, const char* name, bool defaultValue) {
    const QString value = Setting(params, name);
    if (value.isEmpty()) return defaultValue;
    if (SameText(value, "True")) return true;
    if (SameText(value, "False")) return false;
    RaiseBadSetting(name, value);
}

// Runs a statement that the connection itself needs, closing the handle
// when the engine refuses it (Open is not done until the key is proven).
void RunOnOpen(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        const QString text = SQLiteErrorText(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close_v2(db);
        throw EFDDBEngineException(text, rc);
    }
}

bool IsBlank(const QString& sql) {
    for (QChar c : sql)
        if (!c.isSpace() && c != u';') return false;
    return true;
}

} // namespace

TFDConnection::TFDConnection(TComponent* AOwner)
    : TComponent(AOwner), FParams(std::make_unique<TStringList>()) {}

TFDConnection::~TFDConnection() {
    try {
        Close();
    } catch (const std::exception&) {
        // A commit that fails while the connection goes away leaves the
        // transaction to the engine, which rolls it back.
    }
}

TStrings* TFDConnection::Params() const {
    return FParams.get();
}

void TFDConnection::SetConnected(bool AValue) {
    if (AValue)
        Open();
    else
        Close();
}

void TFDConnection::Open() {
    if (FHandle) return;
    const TStrings& params = *FParams;

    const QString driver = FDriverName.isEmpty() ? Setting(params, "DriverID") : FDriverName;
    if (driver.isEmpty()) throw EFDException(QStringLiteral("Connection parameter DriverID is missing"));
    if (!SameText(driver, "SQLite"))
        throw EFDException(QStringLiteral("Driver \"%1\" is not supported").arg(driver));

    QString database = params.Values(QStringLiteral("Database"));
    if (database.isEmpty()) database = QStringLiteral(":memory:");

    const QString encrypt = Setting(params, "Encrypt");
    if (!encrypt.isEmpty() && !SameText(encrypt, "No") && !SameText(encrypt, "Yes") &&
        !encrypt.startsWith(QLatin1String("aes-"), Qt::CaseInsensitive))
        RaiseBadSetting("Encrypt", encrypt);
    // SQLCipher has one cipher, AES-256; every encrypting mode maps to it.
    const QByteArray password = params.Values(QStringLiteral("Password")).toUtf8();
    const bool encrypted = !password.isEmpty() && !SameText(encrypt, "No");

    const bool create = BooleanSetting(params, "CreateDatabase", true);

    const QString locking = Setting(params, "LockingMode");
    const char* lockingPragma = "PRAGMA locking_mode = EXCLUSIVE";
    if (SameText(locking, "Normal"))
        lockingPragma = "PRAGMA locking_mode = NORMAL";
    else if (!locking.isEmpty() && !SameText(locking, "Exclusive"))
        RaiseBadSetting("LockingMode", locking);

    int busyTimeout = 10000;
    const QString busy = Setting(params, "BusyTimeout");
    if (!busy.isEmpty()) {
        bool ok = false;
        busyTimeout = busy.toInt(&ok);
        if (!ok || busyTimeout < 0) RaiseBadSetting("BusyTimeout", busy);
    }

    // A file without a first page (new, or made and never written) takes
    // any key; its first page is written at once below.
    const bool fresh = database != u":memory:" && QFileInfo(database).size() == 0;

    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(database.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = SQLiteErrorText(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        throw EFDDBEngineException(text, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    if (encrypted) {
        // The key goes in as bytes: a password may hold quotes, "|" or blanks.
        rc = sqlite3_key(db, password.constData(), static_cast<int>(password.size()));
        if (rc != SQLITE_OK) {
            const QString text = SQLiteErrorText(QString::fromUtf8(sqlite3_errmsg(db)));
            sqlite3_close_v2(db);
            throw EFDDBEngineException(text, rc);
        }
    }
    sqlite3_busy_timeout(db, busyTimeout);
    RunOnOpen(db, lockingPragma);
    // SQLCipher decrypts nothing until the first read: this read makes a
    // wrong key, a plain file opened with a key or a damaged first page fail here.
    RunOnOpen(db, "SELECT count(*) FROM sqlite_master");
    // The encrypted first page is the key check: written now (setting the
    // version it already has), a later open under another password fails at
    // the read above, also when nothing else was ever stored.
    if (encrypted && fresh) RunOnOpen(db, "PRAGMA user_version = 0");
    FHandle = db;
}

void TFDConnection::Close() {
    if (!FHandle) return;
    sqlite3* db = FHandle;
    FHandle = nullptr;
    int rc = SQLITE_OK;
    QString text;
    if (!sqlite3_get_autocommit(db)) {
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) text = SQLiteErrorText(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // Statements still alive keep the engine's handle until they finish.
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) throw EFDDBEngineException(text, rc);
}

sqlite3* TFDConnection::Handle() const {
    if (!FHandle)
        throw EFDException(QStringLiteral("Connection \"%1\" is not open").arg(ComponentLabel(this)));
    return FHandle;
}

int TFDConnection::ExecSQL(const QString& ASQL) {
    int changed = 0;
    QString sql = ASQL;
    do {
        TSQLiteStatement statement(*this, sql);
        if (!statement.IsEmpty()) changed = statement.Execute();
        sql = statement.Tail();
    } while (!IsBlank(sql));
    return changed;
}

int TFDConnection::ExecSQL(const QString& ASQL, const std::vector<Variant>& AParams) {
    TSQLiteStatement statement(*this, ASQL);
    if (!IsBlank(statement.Tail()))
        throw EFDException(QStringLiteral("The text holds more than one statement"));
    statement.BindAll(AParams);
    return statement.Execute();
}

Variant TFDConnection::ExecSQLScalar(const QString& ASQL, const std::vector<Variant>& AParams) {
    TSQLiteStatement statement(*this, ASQL);
    if (!IsBlank(statement.Tail()))
        throw EFDException(QStringLiteral("The text holds more than one statement"));
    statement.BindAll(AParams);
    if (!statement.Step() || statement.ColumnCount() == 0) return Variant::Null();
    return statement.ColumnValue(0);
}

void TFDConnection::StartTransaction() {
    ExecSQL(QStringLiteral("BEGIN"));
}

void TFDConnection::Commit() {
    ExecSQL(QStringLiteral("COMMIT"));
}

void TFDConnection::Rollback() {
    ExecSQL(QStringLiteral("ROLLBACK"));
}

bool TFDConnection::InTransaction() const {
    return FHandle && !sqlite3_get_autocommit(FHandle);
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TFDConnection) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("DriverName", &TFDConnection::DriverName, &TFDConnection::SetDriverName);
    c.Published("Params", &TFDConnection::Params);
    c.Published("Connected", &TFDConnection::Connected, &TFDConnection::SetConnected);
    c.Method("Open", &TFDConnection::Open);
    c.Method("Close", &TFDConnection::Close);
    c.Method("ExecSQL", static_cast<int (TFDConnection::*)(const QString&)>(&TFDConnection::ExecSQL), {"ASQL"});
    c.Method("StartTransaction", &TFDConnection::StartTransaction);
    c.Method("Commit", &TFDConnection::Commit);
    c.Method("Rollback", &TFDConnection::Rollback);
    c.Property("InTransaction", &TFDConnection::InTransaction);
}

} // namespace kv
