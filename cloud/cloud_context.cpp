/*
 * Holds the library's shared state behind locks and decides which context the free functions work
 * on. Each state object has its own mutex, and getters hand out copies made under it, so no caller
 * keeps a reference into guarded data. Two separate getter calls are not one atomic read: the firm
 * and the project may change in between.
 */
#include "cloud/cloud_context.h"

#include "cloud/offline_cache.h"

#include <atomic>
#include <utility>

namespace kv {

namespace {

// Null stands for the default context. The pointer does not own its context, which must therefore
// outlive its installation.
std::atomic<TCloudContext*> gInstalled{nullptr};

// The library's own, for whoever never installs one.
TCloudContext& DefaultContext() {
    // Built on the first call; the language makes that initialization happen once even when
    // several threads arrive together.
    static TCloudContext context;
    return context;
}

// The return value is copied while the lock is still held.
template <class T> T Read(std::mutex& lock, const T& value) {
    std::lock_guard<std::mutex> hold(lock);
    return value;
}

template <class T> void Write(std::mutex& lock, T& target, T value) {
    std::lock_guard<std::mutex> hold(lock);
    target = std::move(value);
}

// Returns the former value, which lets a caller put it back later. It is destroyed on the caller's
// side, after the lock is released.
template <class T> T Swap(std::mutex& lock, T& target, T value) {
    std::lock_guard<std::mutex> hold(lock);
    std::swap(target, value);
    return value;
}

} // namespace

// ------------------------------------------------------------ query trace

QString TQueryTrace::Add(const QString& entry, bool add, int limit, TQueryTraceSink& sink) {
    // The sink is handed out instead of called here: the mutex is not recursive, so a sink that
    // asked for Entries under this lock would block itself.
    std::lock_guard<std::mutex> hold(FLock);
    if (add) {
        // With a limit of 100, the 101st entry pushes out the first.
        FEntries.append(entry);
        while (FEntries.size() > limit) FEntries.removeFirst();
    }
    // Three entries give an empty text and leave the sink argument unset; the fourth gives all
    // four. The test also runs when nothing was added, so older entries can still be returned.
    if (FEntries.size() <= 3 || !FSink) return QString();
    sink = FSink;
    return FEntries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QStringList TQueryTrace::Entries() const {
    return Read(FLock, FEntries);
}

TQueryTraceSink TQueryTrace::SetSink(TQueryTraceSink sink) {
    return Swap(FLock, FSink, std::move(sink));
}

// ------------------------------------------------------------ client identity

int TClientIdentity::EditionId() const {
    return Read(FLock, FEditionId);
}
void TClientIdentity::SetEditionId(int editionId) {
    Write(FLock, FEditionId, editionId);
}
QString TClientIdentity::ClientDescriptor() const {
    return Read(FLock, FClientDescriptor);
}
void TClientIdentity::SetClientDescriptor(const QString& descriptor) {
    Write(FLock, FClientDescriptor, descriptor);
}
QString TClientIdentity::PublicAddress() const {
    return Read(FLock, FPublicAddress);
}
void TClientIdentity::SetPublicAddress(const QString& address) {
    Write(FLock, FPublicAddress, address);
}
TPublicAddressLookup TClientIdentity::Lookup() const {
    return Read(FLock, FLookup);
}
TPublicAddressLookup TClientIdentity::SetLookup(TPublicAddressLookup lookup) {
    return Swap(FLock, FLookup, std::move(lookup));
}

// ------------------------------------------------------------ session

QString TCloudSession::FirmGuid() const {
    return Read(FLock, FFirm);
}
void TCloudSession::SetFirmGuid(const QString& guid) {
    Write(FLock, FFirm, guid);
}
QString TCloudSession::ProjectGuid() const {
    return Read(FLock, FProject);
}
void TCloudSession::SetProjectGuid(const QString& guid) {
    Write(FLock, FProject, guid);
}
QString TCloudSession::LastResultGUID() const {
    return Read(FLock, FLastResult);
}
void TCloudSession::SetLastResultGUID(const QString& guid) {
    Write(FLock, FLastResult, guid);
}

// ------------------------------------------------------------ ports

TMessagePresenter TCloudPorts::Presenter() const {
    return Read(FLock, FPresenter);
}
TMessagePresenter TCloudPorts::SetPresenter(TMessagePresenter presenter) {
    return Swap(FLock, FPresenter, std::move(presenter));
}
// The lock covers only the pointer, not the object behind it; whoever set the screens must keep
// them alive while they are in use.
TProjectScreens* TCloudPorts::ProjectScreens() const {
    return Read(FLock, FProjectScreens);
}
TProjectScreens* TCloudPorts::SetProjectScreens(TProjectScreens* screens) {
    return Swap(FLock, FProjectScreens, screens);
}

// ------------------------------------------------------------ context

TCloudContext::TCloudContext() : FCache(std::make_unique<TOfflineCache>()) {}

// Marking the settings as loaded keeps Settings from reading the file over the given ones.
TCloudContext::TCloudContext(const TCloudSettings& settings) : TCloudContext() {
    FSettings = settings;
    FLoaded = true;
}

// Defined here, where TOfflineCache is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TCloudContext::~TCloudContext() = default;

TCloudSettings TCloudContext::Settings() const {
    // Held during loading, so that concurrent first callers load once. Loading must not ask for
    // CloudSettings, which would come back to this lock.
    std::lock_guard<std::mutex> hold(FSettingsLock);
    if (!FLoaded) {
        FSettings = LoadCloudSettings(DefaultSettingsFile());
        // Set after the load, so a load that raises is tried again on the next call.
        FLoaded = true;
    }
    return FSettings;
}

void TCloudContext::SetSettings(const TCloudSettings& settings) {
    std::lock_guard<std::mutex> hold(FSettingsLock);
    FSettings = settings;
    FLoaded = true;
}

TCloudContext& CloudContext() {
    // Loaded once, so the pointer tested is the one used even if another thread installs a context
    // meanwhile.
    TCloudContext* installed = gInstalled.load();
    return installed ? *installed : DefaultContext();
}

TCloudContext* InstallCloudContext(TCloudContext* context) {
    // The default context is stored as null, so installing it explicitly still counts as nothing
    // installed.
    return gInstalled.exchange(context == &DefaultContext() ? nullptr : context);
}

bool HasInstalledCloudContext() {
    return gInstalled.load() != nullptr;
}

} // namespace kv
