/*
 * Obtains one position fix at a time and hands it over as text. StartLocationSensor makes and
 * connects the source on first use; a valid fix reaches LocationChanged, which stores the value,
 * wakes a waiting fetch and stops the source. FetchLocationBlocking_BG clears the old value,
 * queues a start for the UI thread and waits. The value, its lock and the event live in a TState
 * that each fetch holds too, so a fetch can finish after the manager is gone.
 */
#include "wrappers/services/location_manager.h"

#include "platform/rtl/float_format.h"
#include "platform/rtl/threads.h"
#include "platform/rtl/wait_event.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QGeoPositionInfoSource>
#include <QSettings>
#include <algorithm>
#include <mutex>

namespace kv {

namespace {

// createSource returns null when the GeoClue plugin is not available; the start then grants
// nothing and positions stay "0|0".
TKvLocationManager::TSourceFactory& FactorySlot() {
    static TKvLocationManager::TSourceFactory factory = []() -> QGeoPositionInfoSource* {
        return QGeoPositionInfoSource::createSource(QStringLiteral("geoclue2"), nullptr);
    };
    return factory;
}

const QString kNoPosition = QStringLiteral("0|0");

} // namespace

struct TKvLocationManager::TState {
    std::mutex Lock;
    TWaitEvent Changed; // set by a fix, reset by each fetch
    QString LastValue = kNoPosition;
    TKvLocationManager* Owner = nullptr; // UI thread only; null once freed
};

void TKvLocationManager::SetSourceFactory(TSourceFactory factory) {
    FactorySlot() = std::move(factory);
}

bool TKvLocationManager::LocationAllowed() {
    // The environment variable wins; unset or empty, it gives way to the settings file. Case does
    // not matter, so "On" allows location, while an unknown word such as "enabled" or a missing
    // entry leaves it off.
    QString value = qEnvironmentVariable("KV_LOCATION_ENABLED");
    if (value.isEmpty()) {
        const QString file = qEnvironmentVariableIsSet("KV_SETTINGS_FILE")
                                 ? qEnvironmentVariable("KV_SETTINGS_FILE")
                                 : QCoreApplication::applicationDirPath() + QStringLiteral("/kavrena.ini");
        value = QSettings(file, QSettings::IniFormat).value(QStringLiteral("Location/Enabled")).toString();
    }
    value = value.toLower();
    return value == u"true" || value == u"1" || value == u"yes" || value == u"on";
}

TKvLocationManager::TKvLocationManager(bool isLocationActive)
    : isLocationSensorActive(isLocationActive), F(std::make_shared<TState>()) {
    F->Owner = this;
}

TKvLocationManager::~TKvLocationManager() {
    // Owner goes first, so a start still in the queue finds null and does nothing. Deleting the
    // source also ends the connection whose handler holds this manager's pointer.
    F->Owner = nullptr;
    SetSensor(false);
    delete FSource;
}

void TKvLocationManager::StartLocationSensor() {
    // Once granted, this block is skipped, which keeps the handler connected once; a second
    // connection would report each fix twice. A refused start leaves the flag false, so the next
    // start asks the setting again.
    if (!wasPermissonGranted && LocationAllowed()) {
        EnsureQtApplication();
        if (!FSource && FactorySlot()) FSource = FactorySlot()();
        if (FSource) {
            QObject::connect(FSource, &QGeoPositionInfoSource::positionUpdated, FSource,
                             [this](const QGeoPositionInfo& info) {
                                 if (info.isValid())
                                     LocationChanged(info.coordinate().latitude(), info.coordinate().longitude());
                             });
            wasPermissonGranted = true;
        }
    }
    if (wasPermissonGranted) {
        isLocationSensorActive = true;
        SetSensor(true);
    }
}

void TKvLocationManager::StopLocationSensor() {
    isLocationSensorActive = false;
    SetSensor(false);
}

void TKvLocationManager::SetSensor(bool on) {
    on = on && wasPermissonGranted && FSource;
    // Repeated starts or stops end here, so the source sees only real changes of state.
    if (on == FSensorOn) return;
    FSensorOn = on;
    if (!FSource) return;
    if (on)
        FSource->startUpdates();
    else
        FSource->stopUpdates();
}

void TKvLocationManager::LocationChanged(double latitude, double longitude) {
    const QString value = FloatToStr(latitude) + u'|' + FloatToStr(longitude);
    {
        std::lock_guard<std::mutex> lock(F->Lock);
        F->LastValue = value;
    }
    // Set after the value is stored, since the waiting fetch reads LastValue as soon as it wakes.
    F->Changed.SetEvent();
    // One fetch, one fix.
    StopLocationSensor();
}

QString TKvLocationManager::GetLocationInfo() const {
    if (!wasPermissonGranted) return kNoPosition;
    std::lock_guard<std::mutex> lock(F->Lock);
    return F->LastValue.isEmpty() ? kNoPosition : F->LastValue;
}

QString TKvLocationManager::FetchLocationBlocking_BG(unsigned TimeoutMs) {
    // A copy of the shared pointer keeps the lock and the event alive if the manager is freed
    // during the wait; from here on the code uses state, not members.
    const std::shared_ptr<TState> state = F;
    {
        std::lock_guard<std::mutex> lock(state->Lock);
        state->LastValue = kNoPosition;
    }
    // The reset must come before the start is queued. Done afterwards, it could wipe out a fix
    // that had already arrived, and the fetch would wait for nothing.
    state->Changed.ResetEvent();
    TThread::Queue(nullptr, [state] {
        if (state->Owner) state->Owner->StartLocationSensor();
    });
    // A TimeoutMs of 60000 is cut to 20000, which also keeps the unsigned value within int.
    if (!state->Changed.WaitFor(int(std::min(TimeoutMs, kLongestLocationWaitMs)))) return kNoPosition;
    std::lock_guard<std::mutex> lock(state->Lock);
    return state->LastValue.isEmpty() ? kNoPosition : state->LastValue;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TKvLocationManager) {
    using T = TKvLocationManager;
    c.Constructor<bool>("Create", {"isLocationActive"});
    c.Method("StartLocationSensor", &T::StartLocationSensor);
    c.Method("StopLocationSensor", &T::StopLocationSensor);
    c.Method("StopLocationProcess", &T::StopLocationProcess);
    c.Method("GetLocationInfo", &T::GetLocationInfo);
    c.Method("FetchLocationBlocking_BG", &T::FetchLocationBlocking_BG, {"TimeoutMs"});
}

} // namespace kv
