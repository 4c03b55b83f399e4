/*
 * Turns the scripts' virtual calls into calls of the cloud library's free functions. Most entries
 * pass their arguments and result through unchanged; the parameter lookup repacks its result, and
 * the two asset calls go to the application's downloader instead, which is looked up anew on each
 * call. The forwarder holds no data, so one shared object can serve every script, and errors
 * raised below it pass through to the caller.
 */
#include "cloud/script_cloud_forwarder.h"

#include "cloud/asset_downloader.h"
#include "cloud/business_procedures.h"
#include "cloud/project_params.h"
#include "cloud/request_encoding.h"
#include "environment/application_object.h"

namespace kv {

namespace {

// Null when there is no application object or when its Downloader is not a TAssetDownloader; both
// asset calls test for that.
TAssetDownloader* ProjectDownloader() {
    TKvaApp* app = AppObject();
    return app ? dynamic_cast<TAssetDownloader*>(app->Downloader) : nullptr;
}

} // namespace

// The kv:: prefix matters here and in the entries below: without it the name would find this
// member first and the call would recurse. The braces fill TScriptParamValue by position, so the
// order text, long text, date, float, integer must follow that type's fields.
TScriptParamValue TScriptCloudForwarder::GetProjectParam(const QString& AModuleName, const QString& AParamName) {
    const TParamValue v = kv::GetProjectParam(AModuleName, AParamName);
    return {v.Value_Str, v.Value_Text, v.Value_Date, v.Value_Float, v.Value_Integer};
}

TKvJSONQuery* TScriptCloudForwarder::GetFirmProjectUserData(const QString& ADataID) {
    return kv::GetFirmProjectUserData(ADataID);
}

TKvJSONQuery* TScriptCloudForwarder::GetGameEngineData(const QString& ACommand, const QString& AData) {
    return kv::GetGameEngineData(ACommand, AData);
}

TKvJSONQuery* TScriptCloudForwarder::IncludeMemberToProject(const QString& AMemberGUID) {
    return kv::IncludeMemberToProject(AMemberGUID);
}

bool TScriptCloudForwarder::SendMemberMail(const QString& AUserGUID, const QString& ATitle, const QString& ABody) {
    return kv::SendMemberMail(AUserGUID, ATitle, ABody);
}

QString TScriptCloudForwarder::SendNotificationToUser(const QString& AUserGUID, const QString& ATitle,
                                                      const QString& ABody) {
    return kv::SendNotificationToUser(AUserGUID, ATitle, ABody);
}

QString TScriptCloudForwarder::SendNotificationExcept(const QString& AWithOutUsers, const QString& ATitle,
                                                      const QString& ABody) {
    return kv::SendNotificationExcept(AWithOutUsers, ATitle, ABody);
}

TKvJSONQuery* TScriptCloudForwarder::ListProjectSqlSelect(const QString& ASqlText) {
    return kv::ListProjectSqlSelect(ASqlText);
}

// Defines one list entry per name with the shared key and filter signature. A new list needs its
// line below and its override in the class.
#define KV_FORWARD_LIST(Name)                                                                    \
    TKvJSONQuery* TScriptCloudForwarder::Name(const QString& AKey, const QString& AFilter) { \
        return kv::Name(AKey, AFilter);                                                          \
    }
KV_FORWARD_LIST(ListProjectItems)
KV_FORWARD_LIST(ListProjectProducts)
KV_FORWARD_LIST(ListProjectCustomers)
KV_FORWARD_LIST(ListProjectTasks)
KV_FORWARD_LIST(ListProjectEmployees)
KV_FORWARD_LIST(ListProjectThreads)
KV_FORWARD_LIST(ListProjectTTypes)
KV_FORWARD_LIST(ListProjectMembers)
KV_FORWARD_LIST(ListProjectGroups)
KV_FORWARD_LIST(ListProjectMasters)
KV_FORWARD_LIST(ListProjectActivities)
KV_FORWARD_LIST(ListProjectThreadsView)
KV_FORWARD_LIST(ListProjectPollquizs)
#undef KV_FORWARD_LIST

bool TScriptCloudForwarder::SaveTemplateRecord(int AFormTemplate, const QString& ARecordJson) {
    return kv::SaveTemplateRecord(AFormTemplate, ARecordJson);
}

QString TScriptCloudForwarder::LastResultGUID() {
    return kv::LastResultGUID();
}

void TScriptCloudForwarder::CopyRecordTo(TDataSet* ASource, TDataSet* ATarget) {
    kv::CopyRecordTo(ASource, ATarget);
}

// Without a downloader the script gets an empty list, not an error.
QStringList TScriptCloudForwarder::ListAssets() {
    TAssetDownloader* downloader = ProjectDownloader();
    return downloader ? downloader->ListAssets() : QStringList();
}

// An empty result also stands for a missing downloader.
QString TScriptCloudForwarder::LoadAsset(const QString& AUrl, const QString& ASuggestedFileName) {
    TAssetDownloader* downloader = ProjectDownloader();
    return downloader ? downloader->LoadAsset(AUrl, ASuggestedFileName) : QString();
}

QString TScriptCloudForwarder::EncryptText(const QString& APlainText, const QString& AKeyText) {
    return kv::EncryptText(APlainText, AKeyText);
}

QString TScriptCloudForwarder::DecryptText(const QString& ACipherText, const QString& AKeyText) {
    return kv::DecryptText(ACipherText, AKeyText);
}

QString TScriptCloudForwarder::DeriveSessionKey(const QString& AText) {
    return kv::DeriveSessionKey(AText);
}

// The static object is built on the first call and lives until the process ends, so the installed
// pointer stays valid; a second call installs the same object again.
void InstallScriptCloudForwarder() {
    static TScriptCloudForwarder forwarder;
    SetScriptCloudServices(&forwarder);
}

} // namespace kv
