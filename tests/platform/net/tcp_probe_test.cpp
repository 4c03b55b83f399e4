// The TCP probe: a listening port, a closed one, and one whose queue is
// full so that connections are never accepted (all on loopback).

#include "platform/net/tcp_probe.h"
#include "tests/support/loopback.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kv;
using kv::test::TLoopbackListener;

namespace {

TEST(TcpProbe, ListeningClosedAndSilentPorts) {
    TLoopbackListener open(8);
    EXPECT_TRUE(TcpConnectProbe(QStringLiteral("127.0.0.1"), open.Port, 2000));
    EXPECT_TRUE(TcpConnectProbe(QStringLiteral("localhost"), open.Port, 2000)) << "a name is resolved";

    EXPECT_FALSE(TcpConnectProbe(QStringLiteral("127.0.0.1"), kv::test::ClosedLoopbackPort(), 2000));
    EXPECT_FALSE(TcpConnectProbe(QStringLiteral("no-such-host.invalid"), 80, 2000));
    EXPECT_FALSE(TcpConnectProbe(QString(), 80, 2000));

    // Fill the accept queue of a listener that never accepts: further SYNs
    // are dropped and the probe waits out its time-out.
    TLoopbackListener full(0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(full.Port));
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
    }
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(TcpConnectProbe(QStringLiteral("127.0.0.1"), full.Port, 300));
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 2000);
    for (int fd : fillers) close(fd);
}

} // namespace
