#pragma once
// TFDConnection: a connection to one SQLite database file, encrypted by
// SQLCipher when it has a password.
//
// The settings are name=value lines in Params, as the platform's SQLite
// driver reads them:
//   DriverID        "SQLite" (or DriverName); no other driver exists here
//   Database        the file path; empty or ":memory:" for a database in memory
//   Password        the encryption key; a file made with one opens only with it
//   Encrypt         "No" keeps the file plain; any other value ("Yes",
//                   "aes-128", "aes-256"...) encrypts when there is a
//                   password, always with SQLCipher's AES-256
//   CreateDatabase  "True" (the default) creates a missing file, "False" refuses it
//   LockingMode     "Exclusive" (the default) or "Normal"
//   BusyTimeout     milliseconds to wait for another process's lock (10000)
// Open checks the key at once by reading the schema, so a wrong password or
// a file that is not a database fails inside Open, not at a later statement.
//
// One connection serves one thread at a time; callers that share it across
// threads hold their own lock around each use.

#include "platform/rtl/component.h"
#include "platform/rtl/variant.h"

#include <memory>
#include <vector>

struct sqlite3;

namespace kv {

class TStrings;
class TStringList;

class TFDConnection : public TComponent {
    KV_OBJECT(TFDConnection, TComponent)
public:
    explicit TFDConnection(TComponent* AOwner);
    ~TFDConnection() override;

    const QString& DriverName() const { return FDriverName; }
    void SetDriverName(const QString& AValue) { FDriverName = AValue; }
    TStrings* Params() const;

    bool Connected() const { return FHandle != nullptr; }
    void SetConnected(bool AValue);
    // Raises EFDException for settings it cannot use and EFDDBEngineException
    // for what the engine refuses (a missing file without CreateDatabase, a
    // wrong password, a damaged file).
    void Open();
    // Commits an open transaction first, as the platform's connections do.
    void Close();

    // Runs every statement of the text; the rows changed by the last one.
    int ExecSQL(const QString& ASQL);
    // Runs one statement with its ? parameters bound in order.
    int ExecSQL(const QString& ASQL, const std::vector<Variant>& AParams);
    // The first column of the first row, Null when there is no row.
    Variant ExecSQLScalar(const QString& ASQL, const std::vector<Variant>& AParams = {});

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The engine handle, for statements; raises EFDException when closed.
    sqlite3* Handle() const;

private:
    QString FDriverName;
    std::unique_ptr<TStringList> FParams;
    sqlite3* FHandle = nullptr;
};

} // namespace kv
