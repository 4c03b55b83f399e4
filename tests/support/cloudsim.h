#pragma once
// The cloud stand-in (tools/cloudsim) for tests. CTest starts one server for
// the whole run (fixture "cloudsim") and leaves its port in the state file;
// a test binary run by hand starts a private one instead. Every test takes
// a world of its own, so parallel tests never share data, faults or logs.
//
//   TCloudSimWorld world;                       // a fresh demo world
//   settings.AuthBaseUrl = world.Url("/kavrenaservice/auth/");
//   world.Admin("POST", "/admin/faults", R"({"rules":[{"match":"btQuery","status":500}]})");
//   auto calls = world.Calls();                 // the decoded call log

#include "platform/net/http_client.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kv::test {

class TCloudSimServer {
public:
    static int Port() {
        static TCloudSimServer server;
        return server.FPort;
    }

private:
    TCloudSimServer() {
        // Set for the tests that name the fixture.
        QFile state(BuildPath("KV_CLOUDSIM_STATE"));
        if (!state.fileName().isEmpty() && state.open(QIODevice::ReadOnly)) {
            const auto doc = nlohmann::json::parse(state.readAll().toStdString(), nullptr, false);
            if (doc.is_object() && doc.contains("port") && Answers(doc["port"].get<int>())) {
                FPort = doc["port"].get<int>();
                return;
            }
        }
        FProcess = std::make_unique<QProcess>();
        FProcess->start(QStringLiteral("/usr/bin/python3"),
                        {SourcePath(QStringLiteral("tools/cloudsim/cloudsim")), QStringLiteral("--port"),
                         QStringLiteral("0")});
        if (!FProcess->waitForReadyRead(20000)) throw std::runtime_error("the cloud stand-in did not start");
        FPort = FProcess->readLine().trimmed().toInt();
    }
    ~TCloudSimServer() {
        if (FProcess) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        }
    }
    static bool Answers(int port) {
        try {
            THTTPClient http;
            http.ConnectionTimeout = 2000;
            http.ResponseTimeout = 2000;
            return http.Get(QStringLiteral("http://127.0.0.1:%1/ipinfo/json").arg(port)).StatusCode == 200;
        } catch (...) {
            return false;
        }
    }

    int FPort = 0;
    std::unique_ptr<QProcess> FProcess;
};

class TCloudSimWorld {
public:
    explicit TCloudSimWorld(const QString& fixture = QStringLiteral("demo")) {
        const auto reply = AdminJson("POST", QStringLiteral("/admin/worlds"),
                                     QStringLiteral("{\"fixture\":\"%1\"}").arg(fixture).toUtf8(), false);
        FBase = QString::fromStdString(reply.at("base").get<std::string>());
    }
    ~TCloudSimWorld() {
        try {
            Request("DELETE", QStringLiteral("/admin/worlds/") + FBase.section(QLatin1Char('/'), -1), {},
                    false);
        } catch (...) {
        }
    }
    TCloudSimWorld(const TCloudSimWorld&) = delete;
    TCloudSimWorld& operator=(const TCloudSimWorld&) = delete;

    static int Port() { return TCloudSimServer::Port(); }
    // http://127.0.0.1:<port>/w/<id><path>
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2%3").arg(Port()).arg(FBase, path);
    }
    QByteArray Admin(const char* method, const QString& path, const QByteArray& json = {}) const {
        return Request(method, path, json, true).Content;
    }
    nlohmann::json AdminJson(const char* method, const QString& path, const QByteArray& json = {},
                             bool inWorld = true) const {
        return nlohmann::json::parse(Request(method, path, json, inWorld).Content.toStdString());
    }
    // The decoded call log of this world, oldest first.
    nlohmann::json Calls() const { return AdminJson("GET", QStringLiteral("/admin/log")).at("calls"); }
    void Faults(const QByteArray& rulesJson) const {
        Admin("POST", QStringLiteral("/admin/faults"), "{\"rules\":" + rulesJson + "}");
    }
    void Settings(const QByteArray& json) const { Admin("POST", QStringLiteral("/admin/settings"), json); }

private:
    THTTPResponse Request(const char* method, const QString& path, const QByteArray& json,
                          bool inWorld) const {
        THTTPClient http;
        http.ConnectionTimeout = 5000;
        http.ResponseTimeout = 10000;
        const QString url =
            QStringLiteral("http://127.0.0.1:%1%2%3").arg(Port()).arg(inWorld ? FBase : QString(), path);
        THTTPResponse r = http.Execute(method, url, json, {{"Content-Type", "application/json"}});
        if (r.StatusCode != 200) throw std::runtime_error(("cloudsim admin: " + r.Content).toStdString());
        return r;
    }

    QString FBase;
};

} // namespace kv::test
