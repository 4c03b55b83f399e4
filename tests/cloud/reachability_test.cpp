// The two probes against the stand-in and against ports that refuse or
// never answer; probe hosts, ports and time-outs come from the settings.

#include "cloud/public_address.h"
#include "cloud/reachability.h"
#include "cloud_test_support.h"
#include "tests/support/loopback.h"

#include <QElapsedTimer>

using namespace kv;
using namespace kv::test;

namespace {

// TEST_F names the suite after its fixture class, so the empty class gives these tests a name of
// their own.
class Reachability : public CloudWorldTest {};

TEST_F(Reachability, InternetProbeConnectsToTheConfiguredHost) {
    EXPECT_TRUE(IsInternetAvailable());
    Adjust([](TCloudSettings& s) { s.InternetProbePort = ClosedLoopbackPort(); });
    EXPECT_FALSE(IsInternetAvailable());
    // Names under .invalid never resolve, so this meets a failed name lookup, while the check
    // before it meets a refused connection.
    Adjust([](TCloudSettings& s) { s.InternetProbeHost = QStringLiteral("no-such-host.invalid"); });
    EXPECT_FALSE(IsInternetAvailable());
}

TEST_F(Reachability, ServiceProbeCountsStatusesUpTo499) {
    EXPECT_TRUE(IsServiceReachable());
    EXPECT_EQ(CallsOf("$model").size(), 1u) << "the probe reads <auth base>$model";
    // Each fault answers one probe, in the order of the checks below. A server that answers 404 is
    // there and counts as reachable; one that answers 500 or above does not.
    World->Faults(R"([{"match":"$model","status":404,"times":1},{"match":"$model","status":499,"times":1},
                      {"match":"$model","status":503,"times":1},{"match":"$model","status":500,"times":1}])");
    EXPECT_TRUE(IsServiceReachable()) << "404";
    EXPECT_TRUE(IsServiceReachable()) << "499";
    EXPECT_FALSE(IsServiceReachable()) << "503";
    EXPECT_FALSE(IsServiceReachable()) << "500";
}

TEST_F(Reachability, ServiceProbeGivesUpOnSilenceAndRefusal) {
    Adjust([](TCloudSettings& s) {
        s.ServiceProbeConnectTimeout = 300;
        s.ServiceProbeResponseTimeout = 300;
    });
    // Without "times" the delay is not limited to one request. The two limits add up to 600 ms, so
    // a probe that ends within 1500 ms gave up by itself and did not wait out the 2000 ms.
    World->Faults(R"([{"match":"$model","delay_ms":2000}])");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(IsServiceReachable());
    EXPECT_LT(t.elapsed(), 1500);
    Adjust([](TCloudSettings& s) {
        s.AuthBaseUrl = QStringLiteral("http://127.0.0.1:%1/kavrenaservice/auth/").arg(ClosedLoopbackPort());
    });
    EXPECT_FALSE(IsServiceReachable());
    // A setting that is no address must give false as well, not an exception.
    Adjust([](TCloudSettings& s) { s.AuthBaseUrl = QStringLiteral("not an address"); });
    EXPECT_FALSE(IsServiceReachable());
}

TEST_F(Reachability, ThePublicAddressComesFromTheConfiguredServiceOrIsEmpty) {
    EXPECT_EQ(LookUpPublicAddress(), QString()) << "no service configured";
    Adjust([this](TCloudSettings& s) {
        s.PublicAddressUrl = World->Url(QStringLiteral("/ipinfo/json"));
        s.PublicAddressTimeout = 1000;
    });
    EXPECT_EQ(LookUpPublicAddress(), QStringLiteral("127.0.0.1"));
    World->Faults(R"([{"match":"ipinfo","times":1,"body":"{\"ip\":\"1.2.3.4] XX9 SS\"}"},
                      {"match":"ipinfo","times":1,"body":"<html>"},
                      {"match":"ipinfo","chunk_delay_ms":400,"chunk_bytes":1}])");
    EXPECT_EQ(LookUpPublicAddress(), QString()) << "only an address's characters";
    EXPECT_EQ(LookUpPublicAddress(), QString()) << "no JSON";
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(LookUpPublicAddress(), QString()) << "a trickling reply";
    // Each byte comes well within the 1000 ms limit, so a limit that started again with every read
    // would never run out. The limit has to cover the whole reply.
    EXPECT_LT(t.elapsed(), 2000) << "the whole lookup is bounded";
}

} // namespace
