/*
 * Runs one tilt sensor or compass for a component and reports its angles. Start obtains a backend
 * once, lists its sensors, asks OnSensorChoosing and starts the chosen one; SetState records the
 * result and raises OnStateChanged. Readings travel from the backend's OnReading through GuardUi
 * to OnDataChanged, whose handlers fetch the angles from the getters. The Qt backend holds a
 * single sensor, so either the tilts or the heading can be live while the other side reads 0.
 */
#include "platform/ui/orientation_sensor.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/ui_guard.h"

#include <QAccelerometer>
#include <QCompass>
#include <QTiltSensor>

namespace kv {

namespace {

// Qt's tilt sensors and compasses; readings arrive on the thread that made
// them (the UI thread).
class TQtOrientationBackend : public TOrientationSensorBackend {
public:
    TOrientationSensorArray Sensors() const override {
        // Qt's dummy sensors make their readings up, and its generic tilt
        // sensor works them out of an accelerometer, which may be a dummy.
        bool realAccelerometer = false;
        for (const QByteArray& id : QSensor::sensorsForType(QAccelerometer::sensorType))
            if (!id.startsWith("dummy.")) realAccelerometer = true;
        // An id starting with "generic." passes only if a real accelerometer was found above; one
        // starting with "dummy." is refused in either case.
        auto real = [realAccelerometer](const QByteArray& id) {
            return !id.startsWith("dummy.") && (realAccelerometer || !id.startsWith("generic."));
        };
        TOrientationSensorArray list;
        // Tilt sensors are listed before compasses, so index 0 is a compass only when no tilt
        // sensor qualifies. The two flags also tell Start which Qt class to create.
        for (const QByteArray& id : QSensor::sensorsForType(QTiltSensor::sensorType))
            if (real(id)) list.push_back({QString::fromLatin1(id), true, false});
        for (const QByteArray& id : QSensor::sensorsForType(QCompass::sensorType))
            if (real(id)) list.push_back({QString::fromLatin1(id), false, true});
        return list;
    }
    bool Start(const TOrientationSensorInfo& sensor) override {
        Stop();
        // HasTiltX alone decides; an entry without it is opened as a compass, whatever HasHeadingX
        // says.
        if (sensor.HasTiltX)
            FSensor = std::make_unique<QTiltSensor>();
        else
            FSensor = std::make_unique<QCompass>();
        // Has to precede connectToBackend, which selects the device by this identifier.
        FSensor->setIdentifier(sensor.Name.toLatin1());
        // The connection ends with FSensor, which this backend owns, so the captured this outlives
        // it.
        QObject::connect(FSensor.get(), &QSensor::readingChanged, [this] {
            if (OnReading) OnReading();
        });
        if (!FSensor->connectToBackend() || !FSensor->start()) {
            FSensor.reset();
            return false;
        }
        return true;
    }
    void Stop() override { FSensor.reset(); }
    double TiltX() const override {
        // The cast gives null for a compass's reading, so asking a compass for tilt yields 0.
        auto* reading = FSensor ? qobject_cast<QTiltReading*>(FSensor->reading()) : nullptr;
        return reading ? reading->xRotation() : 0;
    }
    double TiltY() const override {
        auto* reading = FSensor ? qobject_cast<QTiltReading*>(FSensor->reading()) : nullptr;
        return reading ? reading->yRotation() : 0;
    }
    double HeadingX() const override {
        // The same check the other way round: a tilt sensor's reading yields a heading of 0.
        auto* reading = FSensor ? qobject_cast<QCompassReading*>(FSensor->reading()) : nullptr;
        return reading ? reading->azimuth() : 0;
    }

private:
    // Held by the common base so that either kind fits; null while stopped or after a failed
    // start.
    std::unique_ptr<QSensor> FSensor;
};

TOrientationSensorBackendFactory& OrientationBackendFactory() {
    static TOrientationSensorBackendFactory factory;
    return factory;
}

} // namespace

TOrientationSensorBackendFactory
SetOrientationSensorBackendFactory(TOrientationSensorBackendFactory factory) {
    // The swap leaves the previous factory in the parameter, ready to be returned.
    std::swap(OrientationBackendFactory(), factory);
    return factory;
}

TCustomOrientationSensor::TCustomOrientationSensor(TComponent* AOwner) : TComponent(AOwner) {}

TCustomOrientationSensor::~TCustomOrientationSensor() {
    // The backend's callback captures this and must not fire once the component's members are
    // being destroyed.
    if (FBackend) FBackend->OnReading = nullptr;
}

void TCustomOrientationSensor::SetActive(bool value) {
    if (FActive == value) return;
    FActive = value;
    // Only the flag is kept here; after loading, Loaded acts on it unless the component is being
    // designed.
    if (HasState(csLoading) || HasState(csDesigning)) return;
    if (FActive)
        Start();
    else
        Stop();
}

void TCustomOrientationSensor::Loaded() {
    TComponent::Loaded();
    if (FActive && !HasState(csDesigning)) Start();
}

void TCustomOrientationSensor::Start() {
    if (!FBackend) {
        FBackend = OrientationBackendFactory() ? OrientationBackendFactory()()
                                               : std::make_unique<TQtOrientationBackend>();
        // Set once, together with the backend, and kept across Stop and Start.
        FBackend->OnReading = [this] { GuardUi(this, [this] { OnDataChanged(this); }); };
    }
    const TOrientationSensorArray sensors = FBackend->Sensors();
    // -1 tells the handler that the list is empty, since the event is raised even then.
    int chosen = sensors.empty() ? -1 : 0;
    OnSensorChoosing(this, sensors, chosen);
    // An index out of range means no choice and is not replaced by the first sensor. With two
    // sensors, a handler that answers -1 or 2 ends in NoData, and nothing is started.
    if (chosen < 0 || chosen >= int(sensors.size())) {
        SetState(TSensorState::NoData);
        return;
    }
    // A copy, as the list ends with this call while SensorName needs the name later. It is stored
    // before SetState so that an OnStateChanged handler already finds the new name.
    FRunning = sensors[std::size_t(chosen)];
    SetState(FBackend->Start(FRunning) ? TSensorState::Ready : TSensorState::Error);
}

void TCustomOrientationSensor::Stop() {
    if (FBackend) FBackend->Stop();
    // FRunning keeps its old entry, but SensorName hides it in any state other than Ready.
    SetState(TSensorState::NoData);
}

void TCustomOrientationSensor::SetState(TSensorState value) {
    if (FState == value) return;
    // Set before the event, so handlers find the new State and getters that already follow it.
    FState = value;
    OnStateChanged(this);
}

double TCustomOrientationSensor::TiltX() const {
    return Reads() ? FBackend->TiltX() : 0;
}

double TCustomOrientationSensor::TiltY() const {
    return Reads() ? FBackend->TiltY() : 0;
}

double TCustomOrientationSensor::HeadingX() const {
    return Reads() ? FBackend->HeadingX() : 0;
}

KV_REFLECT_RECORD(TOrientationSensorInfo) {
    r.Field("Name", &TOrientationSensorInfo::Name);
    r.Field("HasTiltX", &TOrientationSensorInfo::HasTiltX);
    r.Field("HasHeadingX", &TOrientationSensorInfo::HasHeadingX);
}

// The names stand in the order of the event's parameters.
KV_REFLECT_EVENT(TOrientationSensorChoosingEvent, "Sender", "Sensors", "ChoseSensorIndex")

KV_REFLECT(TCustomOrientationSensor) {
    using S = TCustomOrientationSensor;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Active", &S::Active, &S::SetActive).Default(false);
    c.Property("State", &S::State);
    c.Property("SensorName", &S::SensorName);
    c.Property("TiltX", &S::TiltX);
    c.Property("TiltY", &S::TiltY);
    c.Property("HeadingX", &S::HeadingX);
    c.Event("OnSensorChoosing", &S::OnSensorChoosing);
    c.Event("OnStateChanged", &S::OnStateChanged);
    c.Event("OnDataChanged", &S::OnDataChanged);
}

KV_REFLECT(TOrientationSensor) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
