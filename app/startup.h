#pragma once
// The client's start-up: what runs before the first window, in its order,
// and the application-wide exception handler.
//
// Each step of InitApplication that fails is logged at FATAL and start-up
// goes on with what it has: a client without its cache or its script
// environment still shows its login and says what went wrong, where a
// half-started process would fail later without a word.
//
// The calls that ask the cloud are hooks, so that a test can decide what
// the cloud answers; StartupHooks() holds the client's own.

#include "platform/rtl/exceptions.h"

#include <QString>
#include <functional>

namespace kv {

struct TStartupHooks {
    // The account service answers its metadata address.
    std::function<bool()> IsAccountServiceReachable;
    // The server still knows the cached session (and signs in again when not).
    std::function<bool()> CheckMemberSession;
    // Moves the files of an older client's layout into the asset folders.
    std::function<void(const QString& appPath)> MigrateLegacyFolders;
    // Finds the client's public address for the login descriptor.
    std::function<void()> LookupClientAddress;
    // Reports an exception (the console and the cloud's error log).
    std::function<void(Exception* e, TObject* sender)> ReportException;
};

TStartupHooks& StartupHooks();

// The handler of every exception that reaches the event loop: a FATAL line
// in the log, the report, and the program goes on.
class TAppEventHandler : public TObject {
    KV_OBJECT(TAppEventHandler, TObject)
public:
    void HandleException(TObject* Sender, Exception* E);
};

void InitAppLog();
// Gives the layers below what they ask of the client: every script class
// (script_classes.h), the platform's application object and FormMain's
// factory, the script error
// report and console, the project's parameters, the query trace, the
// cloud's error log and message box, the asset downloader, the scripts'
// dialogs, the opening of projects and the location object. Runs before the first script environment is made.
void InstallClientServices();
// Where pictures come from and go: the theme's default pictures, the tiles'
// media folder and default picture, the address-info service (settings and
// the client's folders). Part of InstallClientServices.
void InstallPictureSources();
// Running code reads the open project's parameters (a form unit's design
// among them) from the application object's parameter text. Part of
// InstallClientServices.
void InstallProjectParamReader();
void InstallExceptionHandler();
void InitCache();
void ResetScripting();
// Folders, log, records, identity, exception handler, cache, the client's
// services and the script environment, in that order.
void InitApplication(const QString& programFile);

} // namespace kv
