#pragma once
// An HTTP/1.1 peer on a loopback address for tests of the web clients: it
// answers every request with what its handler makes and keeps what came,
// so a test sees exactly what a client sent to which host. 127.0.0.2 is a
// loopback address too, but the clients take only 127.0.0.1, localhost and
// ::1 for this machine: a peer there stands for another host.
//
//   THttpPeer other("127.0.0.2");
//   THttpPeer base("127.0.0.1", [&](const TPeerRequest&) {
//       return TPeerReply{307, {{"Location", other.Url("/x").toUtf8()}}};
//   });
//   ... base.Requests(), other.Requests()

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kv::test {

using TPeerHeaders = QList<QPair<QByteArray, QByteArray>>;

struct TPeerRequest {
    QByteArray Method;
    QByteArray Path;
    TPeerHeaders Headers;
    QByteArray Body;
    // The first header of that name, ignoring case; empty when absent.
    QByteArray Header(const QByteArray& name) const {
        for (const auto& [key, value] : Headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return {};
    }
};

struct TPeerReply {
    int Status = 200;
    TPeerHeaders Headers;
    QByteArray Body;
};

class THttpPeer {
public:
    using THandler = std::function<TPeerReply(const TPeerRequest&)>;

    explicit THttpPeer(const char* host = "127.0.0.1", THandler handler = {})
        : Host(QString::fromLatin1(host)), FHandler(std::move(handler)) {
        FListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, host, &a.sin_addr);
        const int on = 1;
        setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        bind(FListener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(FListener, 16);
        socklen_t length = sizeof a;
        getsockname(FListener, reinterpret_cast<sockaddr*>(&a), &length);
        Port = ntohs(a.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~THttpPeer() {
        FStop = true;
        FThread.join();
        close(FListener);
    }
    THttpPeer(const THttpPeer&) = delete;
    THttpPeer& operator=(const THttpPeer&) = delete;

    QString Url(const QString& path) const { return QStringLiteral("http://%1:%2%3").arg(Host).arg(Port).arg(path); }
    std::vector<TPeerRequest> Requests() const {
        std::lock_guard<std::mutex> hold(FLock);
        return FRequests;
    }
    // Everything that came, heads and bodies, as one text to search.
    QByteArray Received() const {
        QByteArray all;
        for (const TPeerRequest& r : Requests()) {
            all += r.Method + ' ' + r.Path + '\n';
            for (const auto& [name, value] : r.Headers) all += name + ": " + value + '\n';
            all += r.Body + '\n';
        }
        return all;
    }

    const QString Host;
    int Port = 0;

private:
    void Serve() {
        while (!FStop) {
            pollfd p{FListener, POLLIN, 0};
            if (poll(&p, 1, 20) != 1) continue;
            const int fd = accept(FListener, nullptr, nullptr);
            if (fd < 0) continue;
            Answer(fd);
            close(fd);
        }
    }
    // Reads one request (its head, then as many body bytes as it announces).
    bool Read(int fd, TPeerRequest& request) {
        QByteArray data;
        qsizetype headEnd = -1;
        qsizetype length = 0;
        char buffer[4096];
        while (true) {
            if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0) {
                const QList<QByteArray> lines = data.left(headEnd).split('\n');
                const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
                request.Method = start.value(0);
                request.Path = start.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        request.Headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
                }
                length = request.Header("Content-Length").toLongLong();
            }
            if (headEnd >= 0 && data.size() >= headEnd + 4 + length) {
                request.Body = data.mid(headEnd + 4, length);
                return true;
            }
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) != 1) return false;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, n);
        }
    }
    void Answer(int fd) {
        TPeerRequest request;
        if (!Read(fd, request)) return;
        {
            std::lock_guard<std::mutex> hold(FLock);
            FRequests.push_back(request);
        }
        const TPeerReply reply = FHandler ? FHandler(request) : TPeerReply{200, {}, "ok"};
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.Status) + " Peer\r\n";
        for (const auto& [name, value] : reply.Headers) out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" +
               reply.Body;
        for (qsizetype sent = 0; sent < out.size();) {
            const ssize_t n = send(fd, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += n;
        }
    }

    THandler FHandler;
    int FListener = -1;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    mutable std::mutex FLock;
    std::vector<TPeerRequest> FRequests;
};

} // namespace kv::test
