#pragma once
// The cloud library's state, in a few named objects that one context owns:
//
//   settings         the addresses, ports, time-outs and constants
//                    (TCloudSettings, read as a copy)
//   TQueryTrace      the query trace and the console it writes to
//   TClientIdentity  the login's edition, the public address with its
//                    lookup, and the client descriptor
//   TCloudSession    what the calls are about: the current firm and
//                    project, and the GUID of the record saved last
//   TCloudPorts      what the client plugs in: the message box and the
//                    project list's screens an opening shows on
//   TOfflineCache    the offline cache's connection; TCacheLib is its face
//
// The free functions of the library (CloudSettings, TraceQuery,
// CurrentFirmGuid, TCacheLib::..., RzMes and the rest) work on the
// installed context. The client installs its own at start-up; a host that
// installed one before (a test) keeps it. Until one is installed the
// library's default context serves (tools that never install one). A test
// makes its own with TCloudContextScope instead of resetting what an
// earlier test left behind.

#include "cloud/cloud_settings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

namespace kv {

class TOfflineCache;
class TProjectScreens;

using TQueryTraceSink = std::function<void(const QString& text)>;

class TQueryTrace {
public:
    // Appends an entry (oldest dropped past limit); returns the whole list
    // joined for the sink when there is a sink and more than 3 entries,
    // else empty. add false: nothing is appended.
    QString Add(const QString& entry, bool add, int limit, TQueryTraceSink& sink);
    QStringList Entries() const;
    TQueryTraceSink SetSink(TQueryTraceSink sink);

private:
    mutable std::mutex FLock;
    QStringList FEntries;
    TQueryTraceSink FSink;
};

using TPublicAddressLookup = std::function<QString()>;

class TClientIdentity {
public:
    int EditionId() const;
    void SetEditionId(int editionId);
    QString ClientDescriptor() const;
    void SetClientDescriptor(const QString& descriptor);
    QString PublicAddress() const;
    void SetPublicAddress(const QString& address);
    TPublicAddressLookup Lookup() const;
    TPublicAddressLookup SetLookup(TPublicAddressLookup lookup);

private:
    mutable std::mutex FLock;
    int FEditionId = 1;
    QString FClientDescriptor;
    QString FPublicAddress;
    TPublicAddressLookup FLookup;
};

class TCloudSession {
public:
    QString FirmGuid() const;
    void SetFirmGuid(const QString& guid);
    QString ProjectGuid() const;
    void SetProjectGuid(const QString& guid);
    QString LastResultGUID() const;
    void SetLastResultGUID(const QString& guid);

private:
    mutable std::mutex FLock;
    QString FFirm;
    QString FProject;
    QString FLastResult;
};

using TMessagePresenter = std::function<void(const QString& text)>;

class TCloudPorts {
public:
    TMessagePresenter Presenter() const;
    TMessagePresenter SetPresenter(TMessagePresenter presenter);
    TProjectScreens* ProjectScreens() const;
    TProjectScreens* SetProjectScreens(TProjectScreens* screens);

private:
    mutable std::mutex FLock;
    TMessagePresenter FPresenter;
    TProjectScreens* FProjectScreens = nullptr;
};

class TCloudContext {
public:
    // Settings from the settings file and the environment, read on first use.
    TCloudContext();
    // The given settings.
    explicit TCloudContext(const TCloudSettings& settings);
    ~TCloudContext();
    TCloudContext(const TCloudContext&) = delete;
    TCloudContext& operator=(const TCloudContext&) = delete;

    TCloudSettings Settings() const;
    void SetSettings(const TCloudSettings& settings);
    TQueryTrace& Trace() { return FTrace; }
    TClientIdentity& Identity() { return FIdentity; }
    TCloudSession& Session() { return FSession; }
    TCloudPorts& Ports() { return FPorts; }
    TOfflineCache& Cache() { return *FCache; }

private:
    mutable std::mutex FSettingsLock;
    mutable bool FLoaded = false;
    mutable TCloudSettings FSettings;
    TQueryTrace FTrace;
    TClientIdentity FIdentity;
    TCloudSession FSession;
    TCloudPorts FPorts;
    std::unique_ptr<TOfflineCache> FCache;
};

// The installed context, or the library's default one.
TCloudContext& CloudContext();
// Installs a context (nil: back to the default); returns the one installed
// before (nil for the default). The caller keeps owning it.
TCloudContext* InstallCloudContext(TCloudContext* context);
// Whether a context other than the default is installed.
bool HasInstalledCloudContext();

// Installs a context for the life of the scope, then the one before.
class TCloudContextScope {
public:
    explicit TCloudContextScope(TCloudContext& context) : FPrevious(InstallCloudContext(&context)) {}
    ~TCloudContextScope() { InstallCloudContext(FPrevious); }
    TCloudContextScope(const TCloudContextScope&) = delete;
    TCloudContextScope& operator=(const TCloudContextScope&) = delete;

private:
    TCloudContext* FPrevious;
};

} // namespace kv
