// The location manager: a replayed NMEA fix in the locale's numbers and the
// sensor off after it, also for a fetch on the user-interface thread; "0|0"
// when location is not allowed or there is no source; a manager freed
// while a fetch waits.

#include "platform/rtl/format_settings.h"
#include "tests/support/mqtt_broker.h"
#include "tests/support/ui_environment.h"
#include "wrappers/services/location_manager.h"

#include <QBuffer>
#include <QNmeaPositionInfoSource>
#include <future>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// One RMC sentence at 41.5 N, 29.25 E (41 deg 30.000', 29 deg 15.000').
QByteArray FixAt415And2925() {
    QByteArray body = "GPRMC,120000.00,A,4130.000,N,02915.000,E,0.0,0.0,010125,,,A";
    char sum = 0;
    for (char ch : body) sum ^= ch;
    return "$" + body + "*" + QByteArray::number(uchar(sum), 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// Whether a fetch on another thread has returned.
bool Ended(const std::future<QString>& fetch) {
    return fetch.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}

class Location_ : public ::testing::Test {
protected:
    void SetUp() override {
        Saved = FormatSettings();
        qputenv("KV_LOCATION_ENABLED", "true");
    }
    void TearDown() override {
        FormatSettings() = Saved;
        qunsetenv("KV_LOCATION_ENABLED");
        TKvLocationManager::SetSourceFactory(nullptr);
    }
    static void ReplayNmea() {
        TKvLocationManager::SetSourceFactory([] {
            auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
            auto* data = new QBuffer(source);
            data->setData(FixAt415And2925() + FixAt415And2925());
            data->open(QIODevice::ReadOnly);
            source->setDevice(data);
            source->setUpdateInterval(10);
            return source;
        });
    }
    TFormatSettings Saved;
};

TEST_F(Location_, AFixIsTheLocalesNumbersAndStopsTheSensor) {
    FormatSettings().DecimalSeparator = u',';
    ReplayNmea();
    TKvLocationManager manager(false);
    EXPECT_EQ(manager.GetLocationInfo(), "0|0");
    auto fetch = std::async(std::launch::async, [&] { return manager.FetchLocationBlocking_BG(5000); });
    ASSERT_TRUE(SpinUntil([&] { return Ended(fetch); }));
    EXPECT_EQ(fetch.get(), "41,5|29,25");
    EXPECT_EQ(manager.GetLocationInfo(), "41,5|29,25");
    EXPECT_FALSE(manager.SensorActive()) << "one fix, then off";
    EXPECT_FALSE(manager.isLocationSensorActive);
}

TEST_F(Location_, AScriptOnTheUserInterfaceThreadWaitsWithTheEventLoopTurning) {
    // The source reports through the event loop: a wait that stopped the
    // loop would only ever see its time-out.
    FormatSettings().DecimalSeparator = u'.';
    ReplayNmea();
    TKvLocationManager manager(false);
    EXPECT_EQ(manager.FetchLocationBlocking_BG(5000), "41.5|29.25");
    EXPECT_FALSE(manager.SensorActive());
}

TEST_F(Location_, WithoutPermissionOrSourceTheAnswerIsNoPosition) {
    struct Case {
        bool allowed;
        bool source;
    };
    for (const Case k : {Case{false, true}, Case{true, false}}) {
        if (k.allowed)
            qputenv("KV_LOCATION_ENABLED", "true");
        else
            qputenv("KV_LOCATION_ENABLED", "false");
        if (k.source)
            ReplayNmea();
        else
            TKvLocationManager::SetSourceFactory([]() -> QGeoPositionInfoSource* { return nullptr; });
        TKvLocationManager manager(true);
        auto fetch = std::async(std::launch::async, [&] { return manager.FetchLocationBlocking_BG(50); });
        // The fetch's start runs on this thread's loop.
        ASSERT_TRUE(SpinUntil([&] { return Ended(fetch); }));
        EXPECT_EQ(fetch.get(), "0|0");
        EXPECT_FALSE(manager.wasPermissonGranted);
        EXPECT_FALSE(manager.SensorActive());
        manager.StopLocationSensor(); // a sensor that never ran: nothing happens
        EXPECT_EQ(manager.GetLocationInfo(), "0|0");
    }
}

TEST_F(Location_, AManagerFreedWhileAFetchWaitsTouchesNothingFreed) {
    ReplayNmea();
    auto* manager = new TKvLocationManager(false);
    // A first fix, so that the next fetch shows when it has begun: it
    // clears the last value, under the shared state's lock.
    auto first = std::async(std::launch::async, [manager] { return manager->FetchLocationBlocking_BG(5000); });
    ASSERT_TRUE(SpinUntil([&] { return Ended(first); }));
    ASSERT_NE(first.get(), "0|0");
    auto fetch = std::async(std::launch::async, [manager] { return manager->FetchLocationBlocking_BG(300); });
    // Watched without the event loop, which would run the fetch's queued
    // start before the manager goes.
    ASSERT_TRUE(PollUntil([&] { return manager->GetLocationInfo() == "0|0"; }));
    delete manager; // the queued start finds it gone
    ASSERT_TRUE(SpinUntil([&] { return Ended(fetch); }));
    EXPECT_EQ(fetch.get(), "0|0");
}

} // namespace
