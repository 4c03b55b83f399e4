#include "platform/net/tcp_probe.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <utility>
#include <unistd.h>

namespace kv {

namespace {

using TClock = std::chrono::steady_clock;

bool TryAddress(const addrinfo* ai, int timeoutMs) {
    const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) return false;
    bool ok = false;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, timeoutMs) == 1) {
            int error = 0;
            socklen_t len = sizeof error;
            ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
    }
    close(fd);
    return ok;
}

// One name lookup, shared between the probe and the thread that asks the
// resolver: the system's lookup has no time-out of its own, so the probe
// waits for it only until its deadline and leaves the rest to the thread.
struct TLookup {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    addrinfo* Found = nullptr;

    ~TLookup() {
        if (Found) freeaddrinfo(Found);
    }
};

// The addresses of host:port (nil when there are none or the deadline came
// first); the caller frees them with freeaddrinfo.
addrinfo* Resolve(const QByteArray& host, const QByteArray& port, TClock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // A numeric address needs no resolver.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), port.constData(), &hints, &found) == 0) return found;
    hints.ai_flags = 0;

    auto lookup = std::make_shared<TLookup>();
    try {
        std::thread([lookup, host, port, hints] {
            addrinfo* result = nullptr;
            if (getaddrinfo(host.constData(), port.constData(), &hints, &result) != 0) result = nullptr;
            std::lock_guard<std::mutex> hold(lookup->Lock);
            lookup->Found = result;
            lookup->Finished = true;
            lookup->Done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    std::unique_lock<std::mutex> hold(lookup->Lock);
    if (!lookup->Done.wait_until(hold, deadline, [&] { return lookup->Finished; })) return nullptr;
    return std::exchange(lookup->Found, nullptr);
}

} // namespace

bool TcpConnectProbe(const QString& host, int port, int connectTimeoutMs) {
    if (host.isEmpty() || port <= 0 || port > 65535) return false;
    const auto deadline = TClock::now() + std::chrono::milliseconds(connectTimeoutMs);
    addrinfo* found = Resolve(host.toUtf8(), QByteArray::number(port), deadline);
    if (!found) return false;
    bool ok = false;
    for (const addrinfo* ai = found; ai && !ok; ai = ai->ai_next) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0) break;
        ok = TryAddress(ai, static_cast<int>(left.count()));
    }
    freeaddrinfo(found);
    return ok;
}

} // namespace kv
