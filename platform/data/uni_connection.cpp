/*
 * Holds the settings of a SQL Server connection and turns them into a driver connection on demand.
 * Handle gives statements the open connection, or first calls Connect, which builds the connection
 * string from the stored settings. Since a dead link can pass for an empty answer, ExecSQL asks
 * Alive when the driver reports no data, and RaiseLost closes the handle so that the next Handle
 * connects anew.
 */
#include "platform/data/uni_connection.h"

#include "platform/data/sql_server_login.h"
#include "platform/rtl/string_list.h"

namespace kv {

TUniConnection::TUniConnection(TComponent* AOwner)
    : TComponent(AOwner),
      FSpecificOptions(std::make_unique<TStringList>()),
      FHandle(std::make_unique<TOdbcConnectionHandle>()) {}

TUniConnection::~TUniConnection() = default;

TStrings* TUniConnection::SpecificOptions() const {
    return FSpecificOptions.get();
}

void TUniConnection::SetSpecificOptions(TStrings* AValue) {
    FSpecificOptions->Assign(AValue);
}

void TUniConnection::SetConnected(bool AValue) {
    if (AValue)
        Connect();
    else
        Disconnect();
}

int TUniConnection::LoginTimeout() const {
    const int override = SqlServerSettings().LoginTimeoutOverride;
    // An override of 0 or less counts as unset. After it the first option that reads as a number
    // of 0 or more wins: "ConnectionTimeout=30" gives 30, while "abc", -5 or a missing line passes
    // on to the second name and then to 15.
    if (override > 0) return override;
    for (const char* name : {"ConnectionTimeout", "SQL Server.ConnectionTimeout"}) {
        bool ok = false;
        const int seconds = FSpecificOptions->Values(QLatin1String(name)).trimmed().toInt(&ok);
        if (ok && seconds >= 0) return seconds;
    }
    return kDefaultLoginTimeout;
}

void TUniConnection::Connect() {
    if (FProviderName.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) != 0)
        throw EUniError(QStringLiteral("Provider \"%1\" is not supported: the provider is \"SQL Server\"")
                            .arg(FProviderName),
                        {}, 0);
    const TSqlServerSettings settings = SqlServerSettings();
    TSqlServerLogin login;
    login.Driver = settings.Driver;
    login.Server = FServer;
    login.Port = FPort;
    login.Database = FDatabase;
    login.UserName = FUsername;
    login.Password = FPassword;
    login.Encryption = settings.Encryption;
    login.CAFile = settings.CAFile;
    ApplySqlServerCertificateCheck(login);
    FHandle->Connect(SqlServerConnectionString(login), LoginTimeout());
}

TOdbcConnectionHandle& TUniConnection::Handle() {
    if (!FHandle->Connected()) {
        // Connected can be false because the link failed and not because Disconnect ran, so
        // Disconnect runs here before the new login.
        FHandle->Disconnect();
        Connect();
    }
    return *FHandle;
}

bool TUniConnection::Alive() {
    if (!FHandle->Connected()) return false;
    try {
        // The probe uses *FHandle and not Handle(), which would reconnect and so hide the loss it
        // is asked about. The server counts as alive once a row is fetched.
        TOdbcStatementHandle probe(*FHandle);
        probe.Prepare(QStringLiteral("SELECT 1"));
        return probe.Execute() && probe.SeekResultSet() && probe.Fetch();
    } catch (const EUniError&) {
        return false;
    }
}

void TUniConnection::RaiseLost() {
    FHandle->Disconnect();
    throw EUniError(QStringLiteral("The connection to the server was lost"), QStringLiteral("08S01"), 0);
}

int TUniConnection::ExecSQL(const QString& AText) {
    bool answered = false;
    int changed = 0;
    {
        // The inner block ends the statement before Alive runs its probe on the same connection.
        TOdbcStatementHandle statement(Handle());
        try {
            statement.Prepare(AText);
            answered = statement.Execute();
            changed = static_cast<int>(statement.RowCount());
        } catch (const EUniError& e) {
            if (e.IsConnectionLost()) FHandle->Disconnect();
            throw;
        }
    }
    // An UPDATE that matches no row also gives no data, so that alone is no error: if the server
    // answers the probe, the count goes back to the caller.
    if (!answered && !Alive()) RaiseLost();
    return changed;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TSQLServerUniProvider) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

// Assigning Connected by name runs SetConnected and so connects at once, with the settings
// assigned up to then.
KV_REFLECT(TUniConnection) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("ProviderName", &TUniConnection::ProviderName, &TUniConnection::SetProviderName);
    c.Published("Server", &TUniConnection::Server, &TUniConnection::SetServer);
    c.Published("Port", &TUniConnection::Port, &TUniConnection::SetPort);
    c.Published("Database", &TUniConnection::Database, &TUniConnection::SetDatabase);
    c.Published("Username", &TUniConnection::Username, &TUniConnection::SetUsername);
    c.Published("Password", &TUniConnection::Password, &TUniConnection::SetPassword);
    c.Published("LoginPrompt", &TUniConnection::LoginPrompt, &TUniConnection::SetLoginPrompt);
    c.Published("SpecificOptions", &TUniConnection::SpecificOptions, &TUniConnection::SetSpecificOptions);
    c.Published("Connected", &TUniConnection::Connected, &TUniConnection::SetConnected);
    c.Method("Connect", &TUniConnection::Connect);
    c.Method("Disconnect", &TUniConnection::Disconnect);
    c.Method("ExecSQL", &TUniConnection::ExecSQL, {"Text"});
}

} // namespace kv
