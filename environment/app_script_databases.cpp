// The application object's script databases: the encrypted SQLite file, the
// SQL Server connection and the project's cloud records.

#include "environment/application_object.h"
#include "environment/script_cloud.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "platform/data/dataset_json.h"
#include "platform/data/json_query.h"
#include "platform/data/kv_sqlite_query.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_driver_link.h"
#include "platform/data/uni_connection.h"
#include "platform/data/uni_query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"

#include <QFileInfo>
#include <memory>

namespace kv {

namespace {

// A connect that failed: the error report with the operation as its source,
// then the message and a carriage return in the application's local log.
bool ConnectFailed(TKvaApp& app, const Exception& e, const char* source) {
    // Both connect methods return this false from their catch handler, so a script sees a failed
    // connect as a result and not as a raised error. The log is appended to, so the messages of
    // several failed attempts stay in order until Load clears it.
    ReportScriptException(&e, nullptr, QString::fromLatin1(source));
    app.LocalScripterLog += e.Message() + u'\r';
    return false;
}

// The slots are published for scripts to write, so the component found there may be of any class.
// An empty slot gives null, which the callers read as no connection made yet; a component of
// another class raises. In the connect methods that raise lands in their own handler and ends as
// false, in the query methods it reaches the script.
template <class TConnection> TConnection* ConnectionIn(TComponent* slot, const char* what) {
    if (!slot) return nullptr;
    TConnection* connection = ObjectAs<TConnection>(slot);
    if (!connection)
        throw Exception(QStringLiteral("%1 holds a %2, not a connection of its kind")
                            .arg(QLatin1String(what), slot->ClassName()));
    return connection;
}

} // namespace

// The first call makes the connection, its provider and a query and keeps them in the slots. Later
// calls reuse the connection they find there, also one a script has assigned, and only give it new
// settings.
bool TKvaApp::DBSQLServerConnect(const QString& ProviderName, const QString& Server, const QString& UserName,
                                 const QString& UserPassword, const QString& Database, std::int32_t Port) {
    try {
        auto* connection = ConnectionIn<TUniConnection>(FDBSQLServerConnection, "DBSQLServerConnection");
        if (!connection) {
            // Made without an owner: Keep ties its lifetime to the slot, where a value assigned
            // through the setter stays the script's.
            connection = new TUniConnection(nullptr);
            FDBSQLServerConnection.Keep(connection);
            new TSQLServerUniProvider(connection);
            // This query is bound to the connection but not opened; it is there for scripts to
            // fill and open through DBSQLServerQuery. DBSQLServerQueryWith makes a separate query
            // for each call and leaves this one alone.
            auto* query = new TUniQuery(nullptr);
            query->SetConnection(connection);
            FDBSQLServerQuery.Keep(query);
        }
        // A connection still open from an earlier call is closed first, so the settings below are
        // those the Connect at the end uses.
        connection->Disconnect();
        connection->SetProviderName(ProviderName);
        connection->SetPort(Port);
        connection->SetUsername(UserName);
        connection->SetPassword(UserPassword);
        connection->SetDatabase(Database);
        connection->SetServer(Server);
        TStrings& options = *connection->SpecificOptions();
        options.Add(QStringLiteral("AutoTranslate=False"));
        // SetValues writes by name, so a repeated call replaces the timeout entry instead of
        // adding another.
        options.SetValues(QStringLiteral("ConnectionTimeout"), QString::number(TUniConnection::kDefaultLoginTimeout));
        connection->Connect();
        return connection->Connected();
    } catch (const Exception& e) {
        return ConnectFailed(*this, e, "DBSQLServerConnect");
    }
}

// Returns an opened query. Without a connection the user gets a message and the script null; a
// failing reconnect or faulty SQL raises, since nothing here catches it.
TUniQuery* TKvaApp::DBSQLServerQueryWith(const QString& SQLStr) {
    auto* connection = ConnectionIn<TUniConnection>(FDBSQLServerConnection, "DBSQLServerConnection");
    if (!connection) {
        ShowEnvironmentMessage(QStringLiteral("Remote Connection Not Ready"));
        return nullptr;
    }
    // A connection that has dropped is opened again with the settings it still holds from the last
    // connect, so a script need not repeat them.
    if (!connection->Connected()) {
        connection->Disconnect();
        connection->Connect();
    }
    // The unique_ptr holds the query until Open has succeeded, so a raise on the way frees it.
    // After release the script has the pointer, and the application object, as its owner, frees it
    // at the latest when it goes itself.
    auto query = std::make_unique<TUniQuery>(this);
    query->SetConnection(connection);
    query->SQL()->SetText(SQLStr);
    query->Open();
    return query.release();
}

// Follows the same course as DBSQLServerConnect: make the objects once, keep them in the slots,
// then close, set and open on each call.
bool TKvaApp::DBSQLiteConnect(const QString& ASQLiteDatabase, const QString& ASQLiteUPassword) {
    try {
        auto* connection = ConnectionIn<TFDConnection>(FDBSQLiteConnection, "DBSQLiteConnection");
        if (!connection) {
            connection = new TFDConnection(nullptr);
            FDBSQLiteConnection.Keep(connection);
            // The engine is SQLCipher, linked in; the link only records it.
            (new TFDPhysSQLiteDriverLink(connection))->SetEngineLinkage(slFDEStatic);
            auto* query = new TKvSQLiteQuery(nullptr);
            query->SetConnection(connection);
            FDBSQLiteQuery.Keep(query);
        }
        // A connect on an open connection takes the new settings.
        connection->Close();
        connection->SetDriverName(QStringLiteral("SQLite"));
        // The connection is reused between calls, so the list still holds the previous settings.
        // Without the Clear a second call would leave two Database and two Password entries in it.
        TStrings& params = *connection->Params();
        params.Clear();
        params.Add(QStringLiteral("DriverID=SQLite"));
        params.Add(QStringLiteral("Database=") + ASQLiteDatabase);
        // SQLCipher's cipher is AES-256; the connection maps every AES mode to it.
        params.Add(QStringLiteral("Encrypt=aes-128"));
        params.Add(QStringLiteral("Password=") + ASQLiteUPassword);
        // Looked up just before opening, since it decides between creating and opening. The first
        // connect to a new path gives CreateDatabase=True; once the file exists, the next connect
        // to it gives False.
        const bool missing = !QFileInfo::exists(ASQLiteDatabase);
        params.Add(QStringLiteral("CreateDatabase=") + (missing ? QStringLiteral("True") : QStringLiteral("False")));
        connection->Open();
        return connection->Connected();
    } catch (const Exception& e) {
        return ConnectFailed(*this, e, "DBSQLiteConnect");
    }
}

// The SQLite counterpart of DBSQLServerQueryWith, with the same rules for null, raised errors and
// ownership. A closed connection is opened with the parameters of the last DBSQLiteConnect.
TKvSQLiteQuery* TKvaApp::DBSQLiteQueryWith(const QString& SQLStr) {
    auto* connection = ConnectionIn<TFDConnection>(FDBSQLiteConnection, "DBSQLiteConnection");
    if (!connection) {
        ShowEnvironmentMessage(QStringLiteral("Local Connection Not Ready"));
        return nullptr;
    }
    if (!connection->Connected()) connection->Open();
    auto query = std::make_unique<TKvSQLiteQuery>(this);
    query->SetConnection(connection);
    query->SQL()->SetText(SQLStr);
    query->Open();
    return query.release();
}

TKvJSONQuery* TKvaApp::DBCloudSQLSelectWith(const QString& SQLStr) {
    return ScriptCloud().ListProjectSqlSelect(SQLStr);
}

// The kind picks the cloud list, and the key and filter go on to it unchanged.
TKvJSONQuery* TKvaApp::DBCloudQueryWith(TFormTemplate CloudDataSource, const QString& Filter_GUID,
                                        const QString& FilterStr) {
    TScriptCloudServices& cloud = ScriptCloud();
    const QString& key = Filter_GUID;
    const QString& filter = FilterStr;
    switch (CloudDataSource) {
    case ftItems: return cloud.ListProjectItems(key, filter);
    case ftProducts: return cloud.ListProjectProducts(key, filter);
    case ftCustomers: return cloud.ListProjectCustomers(key, filter);
    case ftTasks: return cloud.ListProjectTasks(key, filter);
    case ftEmployees: return cloud.ListProjectEmployees(key, filter);
    case ftThreads: return cloud.ListProjectThreads(key, filter);
    case ftTypes: return cloud.ListProjectTTypes(key, filter);
    case ftMembers: return cloud.ListProjectMembers(key, filter);
    case ftGroups: return cloud.ListProjectGroups(key, filter);
    case ftMasters: return cloud.ListProjectMasters(key, filter);
    case ftActivities: return cloud.ListProjectActivities(key, filter);
    case ftThreadsView: return cloud.ListProjectThreadsView(key, filter);
    case ftPollquizs: return cloud.ListProjectPollquizs(key, filter);
    // These kinds have no list here. They are named instead of put under a default, so a compiler
    // that checks enum switches can point out a kind added later.
    case ftNone:
    case ftThreadDetails:
    case ftBaseCustoms: break;
    }
    // A script gets an empty dataset and not null for these kinds, so it can use the result
    // without a test. The application object owns it.
    return new TKvJSONQuery(this);
}

// Posts through DBCloudPostJSON, so the GUID of the saved record is recorded in the same way for
// both calls.
bool TKvaApp::DBCloudPostQuery(TFormTemplate CloudDataSource, TKvJSONQuery* DataObject) {
    if (!DataObject) throw EArgumentException(QStringLiteral("DBCloudPostQuery: no dataset to post"));
    return DBCloudPostJSON(CloudDataSource, DataObject->GetJSONString());
}

bool TKvaApp::DBCloudPostJSON(TFormTemplate CloudDataSource, const QString& DataJSON) {
    TScriptCloudServices& cloud = ScriptCloud();
    const bool saved = cloud.SaveTemplateRecord(CloudDataSource, DataJSON);
    // A failed save leaves the GUID of the last successful one in place, so the returned value has
    // to be checked before LastResultGUID is read.
    if (saved) FLastResultGUID = cloud.LastResultGUID();
    return saved;
}

// The payload is the inside of a JSON array, without its brackets: {"A":1},{"A":2} becomes
// [{"A":1},{"A":2}], two records, and an empty payload becomes []. The dataset has no owner, so
// the caller must free it.
TKvJSONQuery* TKvaApp::KvDataSetFromJSON(const QString& payload) {
    auto query = std::make_unique<TKvJSONQuery>(nullptr);
    LoadDataSetFromJSONText(query.get(), u'[' + payload + u']');
    return query.release();
}

QString TKvaApp::DBDatasetGetAsJSON(TDataSet* SourceQ) {
    if (!SourceQ) throw EArgumentException(QStringLiteral("DBDatasetGetAsJSON: no dataset"));
    return DataSetToJSONString(*SourceQ, TDataSetJSONOptions(), 4);
}

void TKvaApp::DBXCopyRecord(TDataSet* SourceQ, TDataSet* DestQ) {
    ScriptCloud().CopyRecordTo(SourceQ, DestQ);
}

} // namespace kv
