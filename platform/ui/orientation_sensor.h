#pragma once
// TOrientationSensor: the device's inclinometer (tilt, in degrees about
// X and Y) or compass (heading, the degrees from north) as a component.
//
// Activating lists the machine's orientation sensors, each with what it
// measures, and asks OnSensorChoosing which one to use (the first unless
// the handler picks another; a handler may leave the choice alone when
// none suits). It is asked also when the machine has none, as on a desktop,
// so the handler can tell the user. OnStateChanged tells each change of
// State, OnDataChanged each reading; without a running sensor every
// reading is 0.
//
// The readings come from a backend: Qt's tilt sensor and compass in the
// program (Qt's dummy sensors are not taken for real ones); a test
// installs a factory of its own.

#include "platform/rtl/component.h"
#include "platform/rtl/method.h"
#include "platform/ui/motion_sensor.h"

#include <functional>
#include <memory>
#include <vector>

namespace kv {

// One orientation sensor of the machine and what it can read.
struct TOrientationSensorInfo {
    QString Name;
    bool HasTiltX = false;
    bool HasHeadingX = false;
};
const TTypeInfo* KvTypeInfo(const TOrientationSensorInfo*);
using TOrientationSensorArray = std::vector<TOrientationSensorInfo>;
using TOrientationSensorChoosingEvent =
    Event<void(TObject* Sender, const TOrientationSensorArray& Sensors, int& ChoseSensorIndex)>;
const TTypeInfo* KvTypeInfo(const TOrientationSensorChoosingEvent*);

class TOrientationSensorBackend {
public:
    virtual ~TOrientationSensorBackend() = default;
    virtual TOrientationSensorArray Sensors() const = 0;
    // Starts the named one; whether it runs.
    virtual bool Start(const TOrientationSensorInfo& sensor) = 0;
    virtual void Stop() = 0;
    // The last reading in degrees.
    virtual double TiltX() const = 0;
    virtual double TiltY() const = 0;
    virtual double HeadingX() const = 0;
    // Set by the component: called after each new reading.
    std::function<void()> OnReading;
};

using TOrientationSensorBackendFactory = std::function<std::unique_ptr<TOrientationSensorBackend>()>;
// The factory components take their backend from; returns the previous
// one. An empty factory means Qt's sensors.
TOrientationSensorBackendFactory SetOrientationSensorBackendFactory(TOrientationSensorBackendFactory factory);

class TCustomOrientationSensor : public TComponent {
    KV_OBJECT(TCustomOrientationSensor, TComponent)
public:
    explicit TCustomOrientationSensor(TComponent* AOwner);
    ~TCustomOrientationSensor() override;

    bool Active() const { return FActive; }
    void SetActive(bool value);
    TSensorState State() const { return FState; }
    // The sensor in use (its name); empty when none runs.
    QString SensorName() const { return FState == TSensorState::Ready ? FRunning.Name : QString(); }
    double TiltX() const;
    double TiltY() const;
    double HeadingX() const;

    TOrientationSensorChoosingEvent OnSensorChoosing;
    TNotifyEvent OnStateChanged;
    TNotifyEvent OnDataChanged;

    void Loaded() override;

private:
    void Start();
    void Stop();
    void SetState(TSensorState value);
    bool Reads() const { return FBackend && FState == TSensorState::Ready; }
    std::unique_ptr<TOrientationSensorBackend> FBackend;
    TOrientationSensorInfo FRunning;
    TSensorState FState = TSensorState::NoData;
    bool FActive = false;
};

class TOrientationSensor : public TCustomOrientationSensor {
    KV_OBJECT(TOrientationSensor, TCustomOrientationSensor)
public:
    explicit TOrientationSensor(TComponent* AOwner) : TCustomOrientationSensor(AOwner) {}
};

} // namespace kv
