// Texts a project's scripts encrypt for the project: the request encoding's
// AES (the one EncryptText of the cloud library) under the key derived from
// the project's GUID. Every member's device derives the same key, so every
// device of the project reads what any of them wrote; the format stays as
// it is because those devices rely on it. The GUID is known to every
// member, so this keeps the texts from outsiders only, not from members.

#include "environment/application_object.h"
#include "environment/script_cloud.h"

namespace kv {

QString TKvaApp::ProjectEncryptAES(const QString& ValueStr) {
    TScriptCloudServices& cloud = ScriptCloud();
    return cloud.EncryptText(ValueStr, cloud.DeriveSessionKey(Project_GUID));
}

QString TKvaApp::ProjectDecryptAES(const QString& ValueStr) {
    TScriptCloudServices& cloud = ScriptCloud();
    return cloud.DecryptText(ValueStr, cloud.DeriveSessionKey(Project_GUID));
}

} // namespace kv
