/*
 * Constructing the broker fills a temporary folder with certificates, passwords, the ACL and a
 * configuration, starts the process and waits until its three ports accept connections. A failure
 * leaves its text in Error, so a test asks Ok() before going on. A subscriber peer then runs as a
 * second process against one of those ports, and its output is split into lines whenever a caller
 * polls. The waits for ports and lines go through SpinUntil, so the test's own event loop, if
 * there is one, runs meanwhile.
 */
#pragma once
// A mosquitto broker for tests, on free loopback ports: one listener open
// to anyone, one that asks for a password and runs mqtt-guard with an ACL
// of project memberships, and one with TLS (a CA and a certificate for
// "localhost" made by openssl). Peers are the mosquitto command-line
// clients, so what they print is what travelled.

#include "tests/support/loopback.h"
#include "tests/support/spin_until.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <pwd.h>
#include <memory>

namespace kv::test {

// Nothing holds the port between this call and the broker's own bind.
inline int FreeLoopbackPort() {
    return ClosedLoopbackPort();
}

// Only the guarded listener looks at these accounts; the other two let anyone in.
struct TBrokerAccount {
    QString User;
    QString Password;
    QStringList Projects; // the ACL: read and write under <project>/#
};

class TMosquittoBroker {
public:
    // The three ports stay 0 when the certificates could not be made.
    int OpenPort = 0;
    int GuardedPort = 0;
    int TlsPort = 0;
    // Both CA paths lie in the temporary folder and are gone once the broker object is destroyed.
    QString CAFile;
    QString OtherCAFile; // a CA that signed nothing the broker shows
    // Empty means success; when several ports fail, the text of the last one stays.
    QString Error;

    explicit TMosquittoBroker(const std::vector<TBrokerAccount>& accounts = {}) {
        const QString dir = FDir.path();
        if (!MakeCertificates(dir)) return;
        // The file must exist before mosquitto_passwd runs: with -b and no -c it updates a file
        // and does not create one. The configuration names it even when there are no accounts.
        QFile pw(dir + "/passwords");
        pw.open(QIODevice::WriteOnly);
        pw.close();
        QFile acl(dir + "/acl");
        acl.open(QIODevice::WriteOnly);
        for (const TBrokerAccount& a : accounts) {
            Run("mosquitto_passwd", {"-b", dir + "/passwords", a.User, a.Password});
            // Topic lines belong to the user line above them: ann with p1 and p2 gives "user ann",
            // "topic readwrite p1/#", "topic readwrite p2/#".
            acl.write(("user " + a.User + "\n").toUtf8());
            for (const QString& p : a.Projects) acl.write(("topic readwrite " + p + "/#\n").toUtf8());
        }
        // Closing writes out what is buffered, so the broker finds the whole list when it starts.
        acl.close();
        OpenPort = FreeLoopbackPort();
        GuardedPort = FreeLoopbackPort();
        TlsPort = FreeLoopbackPort();
        QFile conf(dir + "/mosquitto.conf");
        conf.open(QIODevice::WriteOnly);
        // Each arg() fills the lowest marker left, at all its places, so the calls follow the
        // numbers and not the order in the text: %6 on the first line gets the last value. With
        // per_listener_settings, the access options under a listener line hold for that listener
        // alone.
        const QString text = QStringLiteral(
                                 "user %6\n"
                                 "per_listener_settings true\n"
                                 "persistence false\n"
                                 "log_dest file %1/log\n"
                                 "log_type all\n"
                                 "listener %2 127.0.0.1\n"
                                 "allow_anonymous true\n"
                                 "listener %3 127.0.0.1\n"
                                 "allow_anonymous false\n"
                                 "password_file %1/passwords\n"
                                 "acl_file %1/acl\n"
                                 "plugin %5\n"
                                 "listener %4 127.0.0.1\n"
                                 "allow_anonymous true\n"
                                 "cafile %1/ca.crt\n"
                                 "certfile %1/server.crt\n"
                                 "keyfile %1/server.key\n")
                                 .arg(dir)
                                 .arg(OpenPort)
                                 .arg(GuardedPort)
                                 .arg(TlsPort)
                                 .arg(BuildPath("KV_MQTT_GUARD_PLUGIN"))
                                 .arg(QString::fromLocal8Bit(getpwuid(getuid())->pw_name));
        conf.write(text.toUtf8());
        conf.close();
        // "user": the broker keeps our account (it would drop root to
        // "mosquitto", who cannot read the private folder).
        FBroker.start("mosquitto", {"-c", dir + "/mosquitto.conf"});
        // This shows only that the process runs; a configuration it refuses shows up in the port
        // checks below.
        if (!FBroker.waitForStarted(5000)) {
            Error = "mosquitto did not start";
            return;
        }
        // Each port has its own wait of up to 20 seconds, so a broker that quits at once takes
        // about a minute to report.
        for (int port : {OpenPort, GuardedPort, TlsPort})
            if (!WaitForPort(port)) Error = "mosquitto does not listen: " + Log();
    }
    ~TMosquittoBroker() {
        FBroker.terminate();
        FBroker.waitForFinished(3000);
    }
    bool Ok() const { return Error.isEmpty(); }
    QString Log() const {
        QFile f(FDir.path() + "/log");
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    QString Dir() const { return FDir.path(); }
    // How many times the broker's log holds a text ("Sending SUBACK"): the
    // broker logs each step once it took it.
    int Logged(const QString& text) const { return int(Log().count(text)); }

    // Blocks without running the event loop. The result is -1 when the program cannot be started
    // or takes longer than 20 seconds.
    static int Run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(20000)) return -1;
        return p.exitCode();
    }

private:
    // Each try uses a fresh socket, as one whose connect failed cannot portably be used again.
    // Only the TCP connection is tested, for the TLS port too.
    static bool WaitForPort(int port) {
        return SpinUntil([port] {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(port);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(fd);
            return up;
        });
    }
    // The steps are chained with &&, so the first failure skips the rest; signing comes last
    // because it needs the CA's key, the request and the extension file.
    bool MakeCertificates(const QString& dir) {
        const auto ssl = [&](const QStringList& args) { return Run("openssl", args) == 0; };
        const bool ok =
            ssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA", "-keyout",
                 dir + "/ca.key", "-out", dir + "/ca.crt"}) &&
            ssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Other CA", "-keyout",
                 dir + "/other.key", "-out", dir + "/other.crt"}) &&
            ssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", dir + "/server.key",
                 "-out", dir + "/server.csr"}) &&
            [&] {
                // The extension file is closed, and so written out, when this lambda returns,
                // before openssl reads it. The name is given here because x509 -req does not by
                // itself copy extensions from the request.
                QFile ext(dir + "/server.ext");
                ext.open(QIODevice::WriteOnly);
                ext.write("subjectAltName=DNS:localhost\n");
                return true;
            }() &&
            ssl({"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.crt", "-CAkey", dir + "/ca.key",
                 "-CAcreateserial", "-days", "2", "-extfile", dir + "/server.ext", "-out", dir + "/server.crt"});
        if (!ok) Error = "openssl could not make the certificates";
        CAFile = dir + "/ca.crt";
        OtherCAFile = dir + "/other.crt";
        return ok;
    }

    // Declared before FBroker and so destroyed after it: the folder outlives the process that uses
    // it.
    QTemporaryDir FDir;
    QProcess FBroker;
};

// mosquitto_sub -V 5 as a peer, printing "topic|hex payload|qos|retain|
// content type|response topic|correlation data|payload format" per message.
class TSubscriberPeer {
public:
    TSubscriberPeer(int port, const QString& topic, const QStringList& extra = {}) : FTopic(topic), FPort(port) {
        // Messages arrive with the lower of the sender's and the subscription's QoS, so asking for
        // 2 lets %q show the sender's own.
        QStringList args{"-V", "5", "-h", "127.0.0.1", "-p", QString::number(port), "-t", topic,
                         "-t", "kv-sync/#", "-q", "2", "-F", "%t|%x|%q|%r|%C|%R|%D|%F"};
        args += extra;
        FProcess.start("mosquitto_sub", args);
        FProcess.waitForStarted(5000);
    }
    ~TSubscriberPeer() {
        FProcess.terminate();
        FProcess.waitForFinished(3000);
    }
    // Until a message on kv-sync arrives: the subscription stands.
    bool WaitReady() {
        // Every turn publishes again, since an unretained message sent before the subscription
        // stands is lost. The publisher gives no password and no CA, so the port must take plain
        // anonymous clients, as OpenPort does.
        return SpinUntil([&] {
            TMosquittoBroker::Run("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(FPort), "-t",
                                                    "kv-sync/x", "-m", "s"});
            Read();
            return FLines.join('\n').contains("kv-sync/x");
        });
    }
    // The lines that are not synchronisation, read so far.
    QStringList Lines() {
        Read();
        QStringList out;
        // Several sync messages may have been sent, and some can arrive after WaitReady returned,
        // so they are dropped here.
        for (const QString& l : FLines)
            if (!l.startsWith("kv-sync/")) out << l;
        return out;
    }
    // The count covers all lines since the peer started, not those since the last call, and more
    // than count also satisfies it.
    bool WaitLines(int count, int ms = 5000) {
        return SpinUntil([&] { return Lines().size() >= count; }, ms);
    }

private:
    // Only whole lines are taken: from "a|31|0\nb|3" the first six bytes become a line, the
    // newline goes, and "b|3" waits in FBuffer for its end.
    void Read() {
        FBuffer += FProcess.readAllStandardOutput();
        qsizetype nl;
        while ((nl = FBuffer.indexOf('\n')) >= 0) {
            FLines << QString::fromUtf8(FBuffer.left(nl));
            FBuffer.remove(0, nl + 1);
        }
    }
    QString FTopic;
    int FPort;
    QProcess FProcess;
    QByteArray FBuffer;
    QStringList FLines;
};

} // namespace kv::test
