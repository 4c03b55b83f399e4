#pragma once
// TMotionSensor: the device's accelerometer as a component. While Active
// it reads the acceleration along X, Y and Z in units of the standard
// gravity (g), as the platform reports it; Qt's sensors measure m/s², so
// their readings are divided by 9.80665. Without a sensor (none on the
// machine, or the component not active) every reading is 0; Qt's dummy
// accelerometer, which makes its readings up, is not taken for one.
//
// Activating asks OnSensorChoosing which of the machine's accelerometers
// to use (the first unless the handler picks another), then starts it;
// OnStateChanged tells each change of State, OnDataChanged each reading.
//
// The readings come from a backend: Qt's accelerometer in the program; a
// test installs a factory of its own and feeds the values it wants.

#include "platform/rtl/component.h"
#include "platform/rtl/method.h"
#include "platform/rtl/reflection_types.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

// One accelerometer of the machine, by its backend identifier.
using TSensorArray = std::vector<QString>;
using TSensorChoosingEvent = Event<void(TObject* Sender, const TSensorArray& Sensors, int& ChoseSensorIndex)>;
const TTypeInfo* KvTypeInfo(const TSensorChoosingEvent*);

enum class TSensorState : std::uint8_t { Added, Removed, Ready, NoData, AccessDenied, Error };
const TTypeInfo* KvTypeInfo(const TSensorState*);

class TMotionSensorBackend {
public:
    virtual ~TMotionSensorBackend() = default;
    // The accelerometers the machine has.
    virtual TSensorArray Sensors() const = 0;
    // Starts the named one; whether it runs.
    virtual bool Start(const QString& identifier) = 0;
    virtual void Stop() = 0;
    // The last reading in g.
    virtual double AccelerationX() const = 0;
    virtual double AccelerationY() const = 0;
    virtual double AccelerationZ() const = 0;
    // Set by the component: called after each new reading.
    std::function<void()> OnReading;
};

using TMotionSensorBackendFactory = std::function<std::unique_ptr<TMotionSensorBackend>()>;
// The factory components take their backend from; returns the previous
// one. An empty factory means Qt's accelerometer.
TMotionSensorBackendFactory SetMotionSensorBackendFactory(TMotionSensorBackendFactory factory);

// m/s² per g.
constexpr double kStandardGravity = 9.80665;

class TCustomMotionSensor : public TComponent {
    KV_OBJECT(TCustomMotionSensor, TComponent)
public:
    explicit TCustomMotionSensor(TComponent* AOwner);
    ~TCustomMotionSensor() override;

    bool Active() const { return FActive; }
    void SetActive(bool value);
    TSensorState State() const { return FState; }
    // In g; 0 without a running sensor.
    double AccelerationX() const;
    double AccelerationY() const;
    double AccelerationZ() const;

    TSensorChoosingEvent OnSensorChoosing;
    TNotifyEvent OnStateChanged;
    TNotifyEvent OnDataChanged;

    void Loaded() override;

private:
    void Start();
    void Stop();
    void SetState(TSensorState value);
    void Reading();
    std::unique_ptr<TMotionSensorBackend> FBackend;
    TSensorState FState = TSensorState::NoData;
    bool FActive = false;
};

class TMotionSensor : public TCustomMotionSensor {
    KV_OBJECT(TMotionSensor, TCustomMotionSensor)
public:
    explicit TMotionSensor(TComponent* AOwner) : TCustomMotionSensor(AOwner) {}
};

} // namespace kv
