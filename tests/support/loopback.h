#pragma once
// Loopback sockets for tests of probes and clients: a port nobody listens
// on, and a listener that never accepts but tells whether anybody called.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::test {

// A listening socket on 127.0.0.1 with the given backlog; it never accepts.
struct TLoopbackListener {
    int Fd = -1;
    int Port = 0;
    explicit TLoopbackListener(int backlog) {
        Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(Fd, backlog);
        socklen_t len = sizeof a;
        getsockname(Fd, reinterpret_cast<sockaddr*>(&a), &len);
        Port = ntohs(a.sin_port);
    }
    ~TLoopbackListener() { close(Fd); }
    // Whether anybody connected (the connection waits in the queue).
    bool Contacted() const {
        pollfd p{Fd, POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }
    TLoopbackListener(const TLoopbackListener&) = delete;
    TLoopbackListener& operator=(const TLoopbackListener&) = delete;
};

// A loopback port that was free a moment ago and has no listener.
inline int ClosedLoopbackPort() {
    int port = 0;
    {
        TLoopbackListener gone(1);
        port = gone.Port;
    }
    return port;
}

} // namespace kv::test
