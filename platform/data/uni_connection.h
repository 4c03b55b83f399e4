#pragma once
// TUniConnection: a connection to a SQL Server database through unixODBC
// and FreeTDS's driver, with the settings the platform's universal
// connection has. TSQLServerUniProvider is the provider component that
// comes with it; the only provider here is "SQL Server".
//
// SpecificOptions are name=value lines; ConnectionTimeout (or "SQL
// Server.ConnectionTimeout") is the login time-out in seconds, 15 by
// default. The driver always gets UTF-8 on the client side, which is what
// AutoTranslate=False asks for. Encryption follows the installation's
// settings (required unless lowered, sql_server_login.h).
//
// Connected turns false once the driver has seen the link fail, so the
// next use connects again with the stored settings.

#include "platform/data/odbc_handles.h"
#include "platform/rtl/component.h"

#include <memory>

namespace kv {

class TStrings;
class TStringList;

class TSQLServerUniProvider : public TComponent {
    KV_OBJECT(TSQLServerUniProvider, TComponent)
public:
    explicit TSQLServerUniProvider(TComponent* AOwner) : TComponent(AOwner) {}
};

class TUniConnection : public TComponent {
    KV_OBJECT(TUniConnection, TComponent)
public:
    static constexpr int kDefaultLoginTimeout = 15;

    explicit TUniConnection(TComponent* AOwner);
    ~TUniConnection() override;

    const QString& ProviderName() const { return FProviderName; }
    void SetProviderName(const QString& AValue) { FProviderName = AValue; }
    const QString& Server() const { return FServer; }
    void SetServer(const QString& AValue) { FServer = AValue; }
    std::int32_t Port() const { return FPort; }
    void SetPort(std::int32_t AValue) { FPort = AValue; }
    const QString& Database() const { return FDatabase; }
    void SetDatabase(const QString& AValue) { FDatabase = AValue; }
    const QString& Username() const { return FUsername; }
    void SetUsername(const QString& AValue) { FUsername = AValue; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& AValue) { FPassword = AValue; }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool AValue) { FLoginPrompt = AValue; }
    TStrings* SpecificOptions() const;
    void SetSpecificOptions(TStrings* AValue);

    bool Connected() const { return FHandle->Connected(); }
    void SetConnected(bool AValue);
    // Raises EUniError: an unknown provider, or what the driver or the
    // server refuse (its messages never hold the password).
    void Connect();
    void Disconnect() { FHandle->Disconnect(); }
    // Runs a statement without parameters; the rows it changed.
    int ExecSQL(const QString& AText);

    // Whether the server still answers a trivial statement: FreeTDS may
    // answer "no data" on a link the server closed without calling it dead.
    bool Alive();
    // Disconnects and raises the lost link's error.
    [[noreturn]] void RaiseLost();

    // The login time-out in seconds that Connect uses.
    int LoginTimeout() const;
    // The driver's connection, connected first when it is not.
    TOdbcConnectionHandle& Handle();

private:
    QString FProviderName;
    QString FServer;
    std::int32_t FPort = 0;
    QString FDatabase;
    QString FUsername;
    QString FPassword;
    bool FLoginPrompt = false;
    std::unique_ptr<TStringList> FSpecificOptions;
    std::unique_ptr<TOdbcConnectionHandle> FHandle;
};

} // namespace kv
