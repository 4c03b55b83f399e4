/*
 * Turns a component's Active flag into a running accelerometer and its readings into events. Start
 * obtains a backend once, lists its sensors, lets OnSensorChoosing pick one and records the
 * outcome through SetState, which raises OnStateChanged. New readings come back through OnReading
 * and GuardUi and raise OnDataChanged; handlers then fetch the values from the acceleration
 * getters, which ask the backend only in the Ready state. While loading or designing, SetActive
 * just stores the flag; Loaded starts the sensor afterwards, outside the designer.
 */
#include "platform/ui/motion_sensor.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/ui_guard.h"

#include <QAccelerometer>
#include <QObject>

namespace kv {

namespace {

// Qt's accelerometer; readings arrive on the thread that made it (the UI
// thread).
class TQtAccelerometerBackend : public TMotionSensorBackend {
public:
    TSensorArray Sensors() const override {
        TSensorArray list;
        // Qt's dummy plugin reports a made-up reading (1 g along Y) on any
        // machine: it is no sensor, and a desktop without one reads 0.
        for (const QByteArray& id : QSensor::sensorsForType(QAccelerometer::sensorType))
            if (!id.startsWith("dummy.")) list.push_back(QString::fromLatin1(id));
        return list;
    }
    bool Start(const QString& identifier) override {
        Stop();
        FSensor = std::make_unique<QAccelerometer>();
        FSensor->setIdentifier(identifier.toLatin1());
        // The lambda holds this, which is sound because the backend owns FSensor: the connection
        // goes with the sensor, before the backend does.
        QObject::connect(FSensor.get(), &QSensor::readingChanged, [this] {
            if (OnReading) OnReading();
        });
        // The identifier is set before connectToBackend, which selects the sensor by it. On
        // failure the object is dropped, so Value finds null and gives 0.
        if (!FSensor->connectToBackend() || !FSensor->start()) {
            FSensor.reset();
            return false;
        }
        return true;
    }
    void Stop() override { FSensor.reset(); }
    double AccelerationX() const override { return Value(&QAccelerometerReading::x); }
    double AccelerationY() const override { return Value(&QAccelerometerReading::y); }
    double AccelerationZ() const override { return Value(&QAccelerometerReading::z); }

private:
    // Shared by the three axes, which pass their getter as a member pointer. A reading of 19.6133
    // m/s² comes out as 2; no sensor or no reading gives 0.
    double Value(qreal (QAccelerometerReading::*axis)() const) const {
        QAccelerometerReading* reading = FSensor ? FSensor->reading() : nullptr;
        return reading ? (reading->*axis)() / kStandardGravity : 0;
    }
    std::unique_ptr<QAccelerometer> FSensor;
};

// Built on first use, so a factory can be installed even during static initialisation.
TMotionSensorBackendFactory& BackendFactory() {
    static TMotionSensorBackendFactory factory;
    return factory;
}

} // namespace

TMotionSensorBackendFactory SetMotionSensorBackendFactory(TMotionSensorBackendFactory factory) {
    // After the swap the parameter holds the old factory, which the caller can keep and put back
    // later.
    std::swap(BackendFactory(), factory);
    return factory;
}

TCustomMotionSensor::TCustomMotionSensor(TComponent* AOwner) : TComponent(AOwner) {}

TCustomMotionSensor::~TCustomMotionSensor() {
    // The callback captures this, so it is cleared before the members go; the backend may still
    // report while it is torn down.
    if (FBackend) FBackend->OnReading = nullptr;
}

void TCustomMotionSensor::SetActive(bool value) {
    if (FActive == value) return;
    FActive = value;
    if (HasState(csLoading) || HasState(csDesigning)) return;
    if (FActive)
        Start();
    else
        Stop();
}

void TCustomMotionSensor::Loaded() {
    TComponent::Loaded();
    if (FActive && !HasState(csDesigning)) Start();
}

void TCustomMotionSensor::Start() {
    if (!FBackend) {
        // Asked once per component: a factory installed after the first Start does not replace the
        // backend already held.
        FBackend = BackendFactory() ? BackendFactory()() : std::make_unique<TQtAccelerometerBackend>();
        FBackend->OnReading = [this] { GuardUi(this, [this] { Reading(); }); };
    }
    const TSensorArray sensors = FBackend->Sensors();
    if (sensors.empty()) {
        // With an empty list the choosing event is not raised, so its handler can count on at
        // least one sensor.
        SetState(TSensorState::NoData);
        return;
    }
    int chosen = 0;
    OnSensorChoosing(this, sensors, chosen);
    // An answer out of range falls back to the first sensor: of two sensors, both 2 and -1 become
    // 0.
    if (chosen < 0 || chosen >= int(sensors.size())) chosen = 0;
    SetState(FBackend->Start(sensors[std::size_t(chosen)]) ? TSensorState::Ready : TSensorState::Error);
}

void TCustomMotionSensor::Stop() {
    // The backend object stays, callback included, for the next Start.
    if (FBackend) FBackend->Stop();
    SetState(TSensorState::NoData);
}

void TCustomMotionSensor::SetState(TSensorState value) {
    if (FState == value) return;
    // Stored before the event, so a handler that reads State sees the new value.
    FState = value;
    OnStateChanged(this);
}

void TCustomMotionSensor::Reading() {
    OnDataChanged(this);
}

double TCustomMotionSensor::AccelerationX() const {
    return FBackend && FState == TSensorState::Ready ? FBackend->AccelerationX() : 0;
}

double TCustomMotionSensor::AccelerationY() const {
    return FBackend && FState == TSensorState::Ready ? FBackend->AccelerationY() : 0;
}

double TCustomMotionSensor::AccelerationZ() const {
    return FBackend && FState == TSensorState::Ready ? FBackend->AccelerationZ() : 0;
}

// The strings follow the event's parameters and the enumerators of TSensorState in declared order;
// a reordering there must be repeated here.
KV_REFLECT_EVENT(TSensorChoosingEvent, "Sender", "Sensors", "ChoseSensorIndex")
KV_REFLECT_ENUM(TSensorState, "Added", "Removed", "Ready", "NoData", "AccessDenied", "Error")

KV_REFLECT(TCustomMotionSensor) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Active", &TCustomMotionSensor::Active, &TCustomMotionSensor::SetActive).Default(false);
    c.Property("State", &TCustomMotionSensor::State);
    c.Property("AccelerationX", &TCustomMotionSensor::AccelerationX);
    c.Property("AccelerationY", &TCustomMotionSensor::AccelerationY);
    c.Property("AccelerationZ", &TCustomMotionSensor::AccelerationZ);
    c.Event("OnSensorChoosing", &TCustomMotionSensor::OnSensorChoosing);
    c.Event("OnStateChanged", &TCustomMotionSensor::OnStateChanged);
    c.Event("OnDataChanged", &TCustomMotionSensor::OnDataChanged);
}

KV_REFLECT(TMotionSensor) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
