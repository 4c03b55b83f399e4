#include "environment/script_cloud.h"

#include "platform/rtl/exceptions.h"

namespace kv {

namespace {

TScriptCloudServices*& InstalledServices() {
    static TScriptCloudServices* services = nullptr;
    return services;
}

} // namespace

TScriptCloudServices* SetScriptCloudServices(TScriptCloudServices* services) {
    TScriptCloudServices* previous = InstalledServices();
    InstalledServices() = services;
    return previous;
}

TScriptCloudServices& ScriptCloud() {
    if (!InstalledServices()) throw Exception(QStringLiteral("Cloud services are not available"));
    return *InstalledServices();
}

bool ScriptCloudInstalled() {
    return InstalledServices() != nullptr;
}

} // namespace kv
