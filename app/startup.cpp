/*
 * Brings the client up in a fixed order: folders, log, asset folders, user info, exception
 * handler, cache, services and last the script environment. InitApplication drives this and sends
 * most of the work through Step, which logs a failure and carries on, so a later step cannot count
 * on an earlier one having succeeded. The bulk of the code is wiring: the other layers offer
 * setters and hooks, and InstallClientServices gives them their functions, paths and settings.
 * StartupHooks holds the replaceable calls, which the main form uses too.
 */
#include "app/startup.h"

#include "app/app_main_form.h"
#include "app/app_paths.h"
#include "app/location_object.h"
#include "app/map_sources.h"
#include "app/project_open_host.h"
#include "app/script_classes.h"
#include "app/script_dialogs.h"
#include "app/script_run_watch.h"
#include "business/add_new_record_panel.h"
#include "business/entity_list_screens.h"
#include "business/record_detail_form.h"
#include "business/surveys_screens.h"
#include "business/thread_form.h"
#include "cloud/asset_downloader.h"
#include "cloud/asset_folders.h"
#include "cloud/cloud_settings.h"
#include "cloud/forms/menu_right_frame.h"
#include "cloud/forms/profile_frame.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/business_procedures.h"
#include "cloud/cloud_settings.h"
#include "cloud/client_descriptor.h"
#include "cloud/member_session.h"
#include "cloud/offline_cache.h"
#include "cloud/project_params.h"
#include "cloud/public_address.h"
#include "cloud/query_trace.h"
#include "cloud/reachability.h"
#include "cloud/rz_mes.h"
#include "cloud/script_cloud_forwarder.h"
#include "designer/quick_design.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "platform/base/app_log.h"
#include "platform/base/device_info.h"
#include "platform/base/user_info.h"
#include "platform/net/http_client.h"
#include "platform/net/http_text.h"
#include "platform/rtl/threads.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/web_view_setup.h"
#include "shell/forms/theme_style.h"
#include "shell/public_ip_info.h"
#include "shell/script_console.h"
#include "shell/script_error_report.h"

namespace kv {

namespace {

TStartupHooks DefaultHooks() {
    TStartupHooks hooks;
    hooks.IsAccountServiceReachable = [] { return IsServiceReachable(); };
    hooks.CheckMemberSession = [] { return CheckMemberSession(); };
    hooks.MigrateLegacyFolders = [](const QString& appPath) { PrepareAssetFolders(appPath); };
    hooks.LookupClientAddress = [] { BuildClientDescriptor(); };
    hooks.ReportException = [](Exception* e, TObject* sender) { ReportException(e, sender, QString()); };
    return hooks;
}

// Runs one start-up step; a failure is logged and start-up goes on.
template <class F> void Step(const char* name, F&& step) {
    // The client's own Exception is caught first because it can also give its class name. A thrown
    // object of a type that neither handler matches leaves Step and ends the start-up sequence.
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
    // The defaults are filled in on first use. The caller gets a reference, so a hook replaced
    // before InitApplication runs is the one that start-up calls.
    static TStartupHooks hooks = DefaultHooks();
    return hooks;
}

void TAppEventHandler::HandleException(TObject* Sender, Exception* E) {
    // Logged before it is reported, so the log has the error even if the report hook is empty or
    // itself fails.
    LogFatal(QStringLiteral("Exception"), E->ClassName() + QStringLiteral(": ") + E->Message());
    if (StartupHooks().ReportException) StartupHooks().ReportException(E, Sender);
}

void InitAppLog() {
    OpenLogFile(AppPaths().AssetsPath + QStringLiteral("app.log"));
    // Emptied right after opening, so the log holds the present run only.
    ClearLogFile();
}

void InstallExceptionHandler() {
    // The application keeps a handler bound to this object, so it must not go away; being static,
    // it is also reused when the function is called again.
    static TAppEventHandler* handler = new TAppEventHandler; // kept for the life of the process
    Application()->OnException = TExceptionEvent::Bind<&TAppEventHandler::HandleException>(handler);
}

void InitCache() {
    // The key lives apart from the database (a setting may move it).
    QString keyFile = qEnvironmentVariable("KV_CACHE_KEY_FILE");
    if (keyFile.isEmpty()) keyFile = TCacheLib::DefaultKeyFile();
    TCacheLib::Init(AppPaths().AssetsPath + QStringLiteral("cms.db"), keyFile);
}

void InstallPictureSources() {
    const TCloudSettings settings = CloudSettings();
    // The paths passed in begin with a slash, so all slashes at the end of the base are dropped
    // first: "base//" and "/media/a.png" give "base/media/a.png".
    auto join = [](QString base, const QString& path) {
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
        return base + path;
    };
    SetProjectParamLookup([](const QString& module, const QString& name) { return GetProjectParam(module, name); });
    TThemeSources theme;
    theme.SurveyPictureUrl = join(settings.ProductSiteUrl, QStringLiteral("/theme/SurveyStyle5.png"));
    theme.GeneralPictureUrl = join(settings.MediaBaseUrl, QStringLiteral("/media/ThemeStyle5.png"));
    // The paths are handed over as they stand now, so PrepareAppFolders must have run before this.
    theme.MediaPath = AppPaths().MediaPath;
    theme.AssetsPath = AppPaths().AssetsPath;
    SetThemeSources(theme);
    SetListScreenAssetsPath(AppPaths().AssetsPath);
    ProjectListHost().MediaPath = AppPaths().MediaPath;
    ProjectListHost().DefaultPictureUrl = join(settings.MediaBaseUrl, QStringLiteral("/media/project_default_icon.png"));
    SetPublicIpInfoSource({settings.PublicAddressUrl, settings.PublicAddressTimeout});
}

void InstallProjectParamReader() {
    SetProjectParamTextReader(
        [](const QString& module, const QString& name) { return GetProjectParam(module, name).Value_Text; });
}

void InstallClientServices() {
    // Downloads and cloud calls run on pool threads: the transfer library is
    // set up here, on the main thread, first.
    THTTPClient::Prepare();
    // Has to happen before ResetScripting, the last step of InitApplication, so that the classes
    // are known when the script environment is set up.
    AddClientScriptClasses();
    ApplicationObject() = Application();
    InstallAppMainFormFactory();
    InstallScriptErrorReport();
    SetProjectsPath(AppPaths().ProjectsPath);
    InstallProjectParamReader();
    SetQueryTraceWriter([](const QString& text) { TraceQueryW(text); });
    SetQueryTraceSink([](const QString& text) {
        // The console is looked up anew for each text, as there may be none at that moment; the
        // text is then dropped.
        if (TkvConsole* console = ConsoleObject()) console->Text(text);
    });
    // The copy of an error in the cloud's log is best effort: it is sent on
    // a worker, so that reporting an error (a picture that cannot be had)
    // never holds the screens while the cloud answers.
    SetProjectErrorLogSender([](const QString& text) { TTask::Run([text] { SendProjectErrorLog(text); }); });
    SetPublicAddressLookup(LookUpPublicAddress);
    SetRzMesPresenter([](const QString& text) { ShowMessage(text); });
    SetEnvironmentMessageSink([](const QString& text) { ShowMessage(text); });
    SetAssetDownloaderFactory(
        [](TKvaApp*, const QString& basePath) -> TObject* { return new TAssetDownloader(basePath); });
    InstallScriptCloudForwarder();
    SetBookSearchBaseUrl(CloudSettings().BookSearchBaseUrl);
    InstallScriptDialogs();
    InstallScriptRunWatch();
    InstallProjectOpening();
    InstallMenuRight();
    InstallUserProfile();
    InstallEntityListScreens();
    InstallAddNewRecordPanel(AppPaths().AssetsPath);
    InstallLocationObject();
    InstallPictureSources();
    InstallQuickDesign();
    InstallSurveyScreens();
    InstallMapSources();
    InstallRecordDetailForm();
    InstallThreadForm();
}

void ResetScripting() {
    ResetScriptEnvironment();
}

void InitApplication(const QString& programFile) {
    // Runs first and outside Step: the log file lies in the assets folder made here, so a failure
    // could not be logged yet.
    PrepareAppFolders(programFile);
    Step("InitAppLog", InitAppLog);
    LogInfo(QStringLiteral("App"), QStringLiteral("Application starting"));
    if (WebViewSandboxDisabled())
        LogInfo(QStringLiteral("App"),
                QStringLiteral("Running as root: web pages run without Chromium's sandbox"));
    // Comes before InitCache, so that the asset folders are settled by the time cms.db is opened
    // in them.
    Step("MigrateLegacyFolders", [] { StartupHooks().MigrateLegacyFolders(AppPaths().AppPath); });
    // Clears the user info before anything is restored; TFrmMain::FormCreate fills it from the
    // remembered account once InitApplication has returned.
    ResetUserInfo();
    Step("BuildAppId", BuildAppId);
    // Placed after InitAppLog because the handler writes to the log before it reports.
    InstallExceptionHandler();
    // Start-up goes on if this fails. While the cache is not open, TFrmMain skips the remembered
    // account and the cached session and shows the login.
    Step("InitCache", InitCache);
    // The whole function counts as one step: an exception in one of its calls skips the calls
    // after it, and start-up continues with ResetScripting.
    Step("InstallClientServices", InstallClientServices);
    // Comes last, so that the script environment starts from the classes, paths and hooks
    // installed by the step before.
    Step("ResetScripting", ResetScripting);
}

} // namespace kv
