// The motion sensor on Qt's own sensor path: an accelerometer backend
// registered with Qt's sensor manager reports m/s², which the component
// gives in g; before it is active, or once stopped, it reads nothing, and
// Qt's dummy accelerometer (installed with Qt's sensors) is not offered.

#include "platform/ui/motion_sensor.h"

#include <QAccelerometer>
#include <QSensorBackend>
#include <QSensorManager>
#include <gtest/gtest.h>

using namespace kv;

namespace {

const QByteArray kTestAccelerometer = "kv.test.accelerometer";

// Reports half a g to the right and one g towards the user as soon as it
// starts.
class TTiltedAccelerometer : public QSensorBackend {
public:
    explicit TTiltedAccelerometer(QSensor* sensor) : QSensorBackend(sensor) {
        setReading<QAccelerometerReading>(&FReading);
        addDataRate(1, 100);
    }
    void start() override {
        FReading.setX(kStandardGravity / 2);
        FReading.setY(-kStandardGravity);
        FReading.setZ(0);
        FReading.setTimestamp(1);
        newReadingAvailable();
    }
    void stop() override {}

private:
    QAccelerometerReading FReading;
};

class TTiltedFactory : public QSensorBackendFactory {
public:
    QSensorBackend* createBackend(QSensor* sensor) override { return new TTiltedAccelerometer(sensor); }
};

} // namespace

TEST(MotionSensor, QtsReadingsInMetresPerSecondSquaredComeOutInG) {
    static TTiltedFactory factory;
    if (!QSensorManager::isBackendRegistered(QAccelerometer::sensorType, kTestAccelerometer))
        QSensorManager::registerBackend(QAccelerometer::sensorType, kTestAccelerometer, &factory);
    TMotionSensor sensor(nullptr);
    EXPECT_DOUBLE_EQ(sensor.AccelerationX(), 0) << "not active";
    auto pick = [](TObject*, const TSensorArray& sensors, int& index) {
        const auto it = std::find(sensors.begin(), sensors.end(), QString::fromLatin1(kTestAccelerometer));
        ASSERT_NE(it, sensors.end()) << "the machine's accelerometers include the registered one";
        index = int(it - sensors.begin());
        for (const QString& id : sensors)
            EXPECT_FALSE(id.startsWith(QStringLiteral("dummy."))) << "Qt's made-up sensor is none";
    };
    sensor.OnSensorChoosing = TSensorChoosingEvent::Callable(&pick);
    int readings = 0;
    auto read = [&](TObject*) { ++readings; };
    sensor.OnDataChanged = TNotifyEvent::Callable(&read);
    sensor.SetActive(true);
    EXPECT_EQ(sensor.State(), TSensorState::Ready);
    EXPECT_EQ(readings, 1);
    EXPECT_DOUBLE_EQ(sensor.AccelerationX(), 0.5);
    EXPECT_DOUBLE_EQ(sensor.AccelerationY(), -1);
    EXPECT_DOUBLE_EQ(sensor.AccelerationZ(), 0);
    sensor.SetActive(false);
    EXPECT_EQ(sensor.State(), TSensorState::NoData);
    EXPECT_DOUBLE_EQ(sensor.AccelerationY(), 0);
}
