/*
 * Holds the one process-wide pointer to the cloud service in a function-local static, which the
 * functions below swap, test or dereference.
 */
#include "environment/script_cloud.h"

#include "platform/rtl/exceptions.h"

namespace kv {

namespace {

TScriptCloudServices*& Installed() {
    static TScriptCloudServices* services = nullptr;
    return services;
}

} // namespace

// The returned pointer lets a caller put the earlier service back.
TScriptCloudServices* SetScriptCloudServices(TScriptCloudServices* services) {
    TScriptCloudServices* previous = Installed();
    Installed() = services;
    return previous;
}

TScriptCloudServices& ScriptCloud() {
    if (!Installed()) throw Exception(QStringLiteral("Cloud services are not available"));
    return *Installed();
}

bool ScriptCloudInstalled() {
    return Installed() != nullptr;
}

} // namespace kv
