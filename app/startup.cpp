#include "app/startup.h"

#include "app/app_paths.h"
#include "cloud/asset_folders.h"
#include "cloud/client_descriptor.h"
#include "cloud/member_session.h"
#include "cloud/offline_cache.h"
#include "cloud/reachability.h"
#include "environment/script_environment.h"
#include "platform/ui/application.h"
#include "shell/base/app_log.h"
#include "shell/base/device_info.h"
#include "shell/base/user_info.h"

#include <QTextStream>
#include <cstdio>

namespace kv {

namespace {

void ConsoleReport(Exception* e, TObject* sender) {
    QTextStream err(stderr);
    err << (sender ? sender->ClassName() + QStringLiteral(": ") : QString()) << e->ClassName()
        << QStringLiteral(": ") << e->Message() << Qt::endl;
}

TStartupHooks DefaultHooks() {
    TStartupHooks hooks;
    hooks.IsAccountServiceReachable = [] { return IsServiceReachable(); };
    hooks.CheckMemberSession = [] { return CheckMemberSession(); };
    hooks.MigrateLegacyFolders = [](const QString& appPath) { PrepareAssetFolders(appPath); };
    hooks.LookupClientAddress = [] { BuildClientDescriptor(); };
    hooks.ReportException = ConsoleReport;
    return hooks;
}

// Runs one start-up step; a failure is logged and start-up goes on.
template <class F> void Step(const char* name, F&& step) {
    try {
        step();
    } catch (const Exception& e) {
        LogFatal(QStringLiteral("App"),
                 QStringLiteral("%1: %2: %3").arg(QLatin1String(name), e.ClassName(), e.Message()));
    } catch (const std::exception& e) {
        LogFatal(QStringLiteral("App"),
                 QStringLiteral("%1: %2").arg(QLatin1String(name), QString::fromUtf8(e.what())));
    }
}

} // namespace

TStartupHooks& StartupHooks() {
    static TStartupHooks hooks = DefaultHooks();
    return hooks;
}

void TAppEventHandler::HandleException(TObject* Sender, Exception* E) {
    LogFatal(QStringLiteral("Exception"), E->ClassName() + QStringLiteral(": ") + E->Message());
    if (StartupHooks().ReportException) StartupHooks().ReportException(E, Sender);
}

void InitAppLog() {
    OpenLogFile(AppPaths().AssetsPath + QStringLiteral("app.log"));
    ClearLogFile();
}

void InstallExceptionHandler() {
    static TAppEventHandler* handler = new TAppEventHandler; // kept for the life of the process
    Application()->OnException = TExceptionEvent::Bind<&TAppEventHandler::HandleException>(handler);
}

void InitCache() {
    // The key lives apart from the database (a setting may move it).
    QString keyFile = qEnvironmentVariable("KV_CACHE_KEY_FILE");
    if (keyFile.isEmpty()) keyFile = TCacheLib::DefaultKeyFile();
    TCacheLib::Init(AppPaths().AssetsPath + QStringLiteral("cms.db"), keyFile);
}

void ResetScripting() {
    ResetScriptEnvironment();
}

void InitApplication(const QString& programFile) {
    PrepareAppFolders(programFile);
    Step("InitAppLog", InitAppLog);
    LogInfo(QStringLiteral("App"), QStringLiteral("Application starting"));
    Step("MigrateLegacyFolders", [] { StartupHooks().MigrateLegacyFolders(AppPaths().AppPath); });
    ResetUserInfo();
    Step("BuildAppId", BuildAppId);
    InstallExceptionHandler();
    Step("InitCache", InitCache);
    Step("ResetScripting", ResetScripting);
}

} // namespace kv
