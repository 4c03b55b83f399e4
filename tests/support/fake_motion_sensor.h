#pragma once
// A motion sensor backend the test feeds: the machine's accelerometers are
// the names given, and each reading is what the test last set. While one
// is installed, every motion sensor that starts takes a fake; the test
// reaches the newest through Last().

#include "platform/ui/motion_sensor.h"

namespace kv::test {

class TFakeMotionBackend : public TMotionSensorBackend {
public:
    explicit TFakeMotionBackend(TSensorArray sensors) : FSensors(std::move(sensors)) {}
    TSensorArray Sensors() const override { return FSensors; }
    bool Start(const QString& identifier) override {
        Started = identifier;
        return true;
    }
    void Stop() override { Started.clear(); }
    double AccelerationX() const override { return X; }
    double AccelerationY() const override { return Y; }
    double AccelerationZ() const override { return Z; }
    // Sets a reading and tells the sensor.
    void Feed(double x, double y, double z = 0) {
        X = x;
        Y = y;
        Z = z;
        if (OnReading) OnReading();
    }

    double X = 0, Y = 0, Z = 0;
    QString Started;

private:
    TSensorArray FSensors;
};

class TFakeMotionSensors {
public:
    explicit TFakeMotionSensors(TSensorArray sensors = {QStringLiteral("fake.accelerometer")}) {
        FPrevious = SetMotionSensorBackendFactory([this, sensors] {
            auto backend = std::make_unique<TFakeMotionBackend>(sensors);
            backend->X = X;
            backend->Y = Y;
            FLast = backend.get();
            return backend;
        });
    }
    ~TFakeMotionSensors() { SetMotionSensorBackendFactory(std::move(FPrevious)); }
    TFakeMotionSensors(const TFakeMotionSensors&) = delete;
    TFakeMotionSensors& operator=(const TFakeMotionSensors&) = delete;
    TFakeMotionBackend* Last() const { return FLast; }
    // The reading a new backend starts with.
    double X = 0, Y = 0;

private:
    TMotionSensorBackendFactory FPrevious;
    TFakeMotionBackend* FLast = nullptr;
};

} // namespace kv::test
