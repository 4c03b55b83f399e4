#pragma once
// TKvLocationManager: the device position as "latitude|longitude" in the
// locale's number format, or "0|0" for none. The position comes from a Qt
// Positioning source made by a factory (GeoClue by default); location is
// used only when the setting allows it ([Location] Enabled, or
// KV_LOCATION_ENABLED; off by default) and a source exists. A start takes
// one fix and stops the source again.
//
// The value and the fetch's wait live in state shared with the fetches, so
// a fetch on a worker never races the UI thread and may outlive the manager.

#include "platform/rtl/component.h"

#include <QString>
#include <functional>
#include <memory>

class QGeoPositionInfoSource;

namespace kv {

class TKvLocationManager : public TObject {
    KV_OBJECT(TKvLocationManager, TObject)
public:
    explicit TKvLocationManager(bool isLocationActive);
    ~TKvLocationManager() override;

    // Makes the position source; null when there is none.
    using TSourceFactory = std::function<QGeoPositionInfoSource*()>;
    static void SetSourceFactory(TSourceFactory factory);
    // Whether the installation allows location (the setting).
    static bool LocationAllowed();

    // UI thread: the permission step, then one fix when it was granted.
    void StartLocationSensor();
    void StopLocationSensor();
    void StopLocationProcess() { StopLocationSensor(); }
    QString GetLocationInfo() const;
    // Waits up to TimeoutMs, at most kLongestLocationWaitMs, for one fix;
    // "0|0" without. Meant for a worker; called by a script on the UI
    // thread it waits with the event loop turning (wait_event.h), which is
    // also what lets the fix arrive.
    QString FetchLocationBlocking_BG(unsigned TimeoutMs);
    static constexpr unsigned kLongestLocationWaitMs = 20000;

    bool isLocationSensorActive = false;
    bool wasPermissonGranted = false;
    bool SensorActive() const { return FSensorOn; }

    struct TState;

private:
    void SetSensor(bool on);
    void LocationChanged(double latitude, double longitude);
    std::shared_ptr<TState> F;
    QGeoPositionInfoSource* FSource = nullptr;
    bool FSensorOn = false;
};

} // namespace kv
