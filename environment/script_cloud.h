#pragma once
// The cloud operations project scripts reach, behind one interface: the
// environment sits below the cloud library, which installs its forwarder at
// start-up (cloud/script_cloud_forwarder.h). Everything a script asks of
// the cloud goes through ScriptCloud(); without an installed service it
// raises "Cloud services are not available".
//
// Datasets are new and owned by the caller (nil offline); the operations'
// messages and failure answers are the cloud library's own.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv {

class TDataSet;
class TKvJSONQuery;

// One project parameter's values.
struct TScriptParamValue {
    QString Value_Str;
    QString Value_Text;
    QString Value_Date;
    double Value_Float = 0;
    std::int32_t Value_Integer = 0;
};

class TScriptCloudServices {
public:
    virtual ~TScriptCloudServices() = default;

    // Project data.
    virtual TScriptParamValue GetProjectParam(const QString& AModuleName, const QString& AParamName) = 0;
    virtual TKvJSONQuery* GetFirmProjectUserData(const QString& ADataID) = 0;
    virtual TKvJSONQuery* GetGameEngineData(const QString& ACommand, const QString& AData) = 0;

    // Membership, mail and notifications.
    virtual TKvJSONQuery* IncludeMemberToProject(const QString& AMemberGUID) = 0;
    virtual bool SendMemberMail(const QString& AUserGUID, const QString& ATitle, const QString& ABody) = 0;
    virtual QString SendNotificationToUser(const QString& AUserGUID, const QString& ATitle,
                                           const QString& ABody) = 0;
    virtual QString SendNotificationExcept(const QString& AWithOutUsers, const QString& ATitle,
                                           const QString& ABody) = 0;

    // Record lists: a key (a GUID, empty for all) and a filter.
    virtual TKvJSONQuery* ListProjectSqlSelect(const QString& ASqlText) = 0;
    virtual TKvJSONQuery* ListProjectItems(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectProducts(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectCustomers(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectTasks(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectEmployees(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectThreads(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectTTypes(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectMembers(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectGroups(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectMasters(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectActivities(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectThreadsView(const QString& AKey, const QString& AFilter) = 0;
    virtual TKvJSONQuery* ListProjectPollquizs(const QString& AKey, const QString& AFilter) = 0;

    // Records.
    virtual bool SaveTemplateRecord(int AFormTemplate, const QString& ARecordJson) = 0;
    virtual QString LastResultGUID() = 0;
    virtual void CopyRecordTo(TDataSet* ASource, TDataSet* ATarget) = 0;

    // The open project's assets (its downloader; none before a project is
    // open: an empty list, an empty path).
    virtual QStringList ListAssets() = 0;
    virtual QString LoadAsset(const QString& AUrl, const QString& ASuggestedFileName) = 0;

    // The request encoding.
    virtual QString EncryptText(const QString& APlainText, const QString& AKeyText) = 0;
    virtual QString DecryptText(const QString& ACipherText, const QString& AKeyText) = 0;
    virtual QString DeriveSessionKey(const QString& AText) = 0;
};

// Installs the service (not owned; nil removes it); returns the previous one.
TScriptCloudServices* SetScriptCloudServices(TScriptCloudServices* services);
// The installed service; raises "Cloud services are not available" without one.
TScriptCloudServices& ScriptCloud();
bool ScriptCloudInstalled();

} // namespace kv
