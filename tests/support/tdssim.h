#pragma once
// The TDS stand-in (tools/tdssim) for tests: a private server on 127.0.0.1
// with a free port, its log of what clients did, and its admin commands.
//
//   TTdsSim sim({.Password = "pw", .Tls = true});
//   login.Port = sim.Port();
//   sim.Command("drop");                  // closes every client connection
//   sim.Events("login7");                 // the log's entries of one event

#include "tests/support/test_paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

namespace kv::test {

struct TTdsSimOptions {
    QString User = QStringLiteral("sa");
    QString Password = QStringLiteral("pw");
    bool Tls = false;
};

class TTdsSim {
public:
    explicit TTdsSim(const TTdsSimOptions& options = {}) {
        QStringList args{SourcePath(QStringLiteral("tools/tdssim/tdssim")), QStringLiteral("--port"),
                         QStringLiteral("0"),      QStringLiteral("--user"),
                         options.User,             QStringLiteral("--password"),
                         options.Password,         QStringLiteral("--log"),
                         LogFile()};
        if (options.Tls) args << QStringLiteral("--tls");
        FProcess.start(QStringLiteral("/usr/bin/python3"), args);
        if (!FProcess.waitForReadyRead(20000)) throw std::runtime_error("the TDS stand-in did not start");
        FPort = FProcess.readLine().trimmed().toInt();
    }
    ~TTdsSim() {
        FProcess.write("quit\n");
        if (!FProcess.waitForFinished(3000)) {
            FProcess.kill();
            FProcess.waitForFinished(3000);
        }
    }
    int Port() const { return FPort; }
    // "drop", "silent" or "answer"; returns once the stand-in has done it.
    void Command(const char* command) {
        FProcess.write(QByteArray(command) + '\n');
        FProcess.waitForBytesWritten(3000);
        while (FProcess.waitForReadyRead(5000))
            if (FProcess.readLine().startsWith("ok ")) return;
    }
    // The logged entries of one event ("prelogin", "tls", "login7", "batch",
    // "rpc"), oldest first.
    std::vector<QJsonObject> Events(const QString& event) const {
        std::vector<QJsonObject> out;
        QFile file(LogFile());
        if (!file.open(QIODevice::ReadOnly)) return out;
        while (!file.atEnd()) {
            const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
            if (entry.value(QStringLiteral("event")).toString() == event) out.push_back(entry);
        }
        return out;
    }
    // The whole log, for messages of failing tests.
    QString LogText() const {
        QFile file(LogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString LogFile() const { return FDir.filePath(QStringLiteral("tdssim.log")); }

    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
};

} // namespace kv::test
