/*
 * Lets scripts reach the cloud library through an abstract interface, so that the script side
 * needs no cloud header. Calls arrive through the TScriptCloudServices pointer that
 * InstallScriptCloudForwarder sets, so the installation has to come before the first script call.
 */
#pragma once
// The cloud library's side of the scripts' cloud interface: each entry
// forwards to the cloud operation of the same name. The start-up installs it.

#include "environment/script_cloud.h"

namespace kv {

// Has no fields of its own. Every entry is marked override, so a signature changed in the
// interface stops the build here instead of leaving an entry that is never called.
class TScriptCloudForwarder : public TScriptCloudServices {
public:
    TScriptParamValue GetProjectParam(const QString& AModuleName, const QString& AParamName) override;
    TKvJSONQuery* GetFirmProjectUserData(const QString& ADataID) override;
    TKvJSONQuery* GetGameEngineData(const QString& ACommand, const QString& AData) override;
    TKvJSONQuery* IncludeMemberToProject(const QString& AMemberGUID) override;
    bool SendMemberMail(const QString& AUserGUID, const QString& ATitle, const QString& ABody) override;
    QString SendNotificationToUser(const QString& AUserGUID, const QString& ATitle, const QString& ABody) override;
    QString SendNotificationExcept(const QString& AWithOutUsers, const QString& ATitle,
                                   const QString& ABody) override;
    TKvJSONQuery* ListProjectSqlSelect(const QString& ASqlText) override;
    // The thirteen lists from here to ListProjectPollquizs share one signature, and a macro
    // generates their bodies.
    TKvJSONQuery* ListProjectItems(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectProducts(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectCustomers(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectTasks(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectEmployees(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectThreads(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectTTypes(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectMembers(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectGroups(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectMasters(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectActivities(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectThreadsView(const QString& AKey, const QString& AFilter) override;
    TKvJSONQuery* ListProjectPollquizs(const QString& AKey, const QString& AFilter) override;
    bool SaveTemplateRecord(int AFormTemplate, const QString& ARecordJson) override;
    QString LastResultGUID() override;
    void CopyRecordTo(TDataSet* ASource, TDataSet* ATarget) override;
    QStringList ListAssets() override;
    QString LoadAsset(const QString& AUrl, const QString& ASuggestedFileName) override;
    // The key must have 32 characters; any other length raises ECryptoError.
    QString EncryptText(const QString& APlainText, const QString& AKeyText) override;
    QString DecryptText(const QString& ACipherText, const QString& AKeyText) override;
    // The result is a usable key only if at least 11 characters remain once ";" and ":" are gone:
    // 11 repeated three times give 33, cut to 32, while 10 give only 30.
    QString DeriveSessionKey(const QString& AText) override;
};

// Installs one forwarder for the process.
void InstallScriptCloudForwarder();

} // namespace kv
