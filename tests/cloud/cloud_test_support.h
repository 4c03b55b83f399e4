#pragma once
// A cloud stand-in world with a cloud context of the test's own: its
// settings pointed at the world and an offline cache in a temporary folder,
// for the tests of this folder. Nothing of it outlives the test.

#include "cloud/auth_service.h"
#include "cloud/cloud_context.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloud_statements.h"
#include "cloud/offline_cache.h"
#include "cloud/rz_mes.h"
#include "tests/support/cloudsim.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kv::test {

inline const char* const kDemoMail = "demo@kavrena.test";
inline const char* const kDemoPassword = "demo1234";
inline const char* const kDemoFirm = "F1A2B3C4-0000-4000-8000-000000000001";
inline const char* const kHelloProject = "D1A2B3C4-0000-4000-8000-000000000011";

class CloudWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        World = std::make_unique<TCloudSimWorld>(Fixture());
        TCloudSettings s;
        s.AuthBaseUrl = World->Url(QStringLiteral("/kavrenaservice/auth/"));
        s.QueryBaseUrl = World->Url(QStringLiteral("/kavrenaservice/api/"));
        s.NotificationBaseUrl = World->Url(QStringLiteral("/kavrena/"));
        s.InternetProbeHost = QStringLiteral("127.0.0.1");
        s.InternetProbePort = TCloudSimWorld::Port();
        s.ContractResponseTimeout = 10000;
        // The stand-in serves every test of a parallel run from one process:
        // a probe must not call the cloud gone because a busy stand-in answers
        // late. The probes' own timeouts are tested on their own.
        s.InternetProbeTimeout = 10000;
        s.ServiceProbeConnectTimeout = 10000;
        s.ServiceProbeResponseTimeout = 10000;
        FContext.SetSettings(s);
        FScope = std::make_unique<TCloudContextScope>(FContext);
        TCacheLib::Init(FCacheDir.filePath(QStringLiteral("cms.db")),
                        FCacheDir.filePath(QStringLiteral("cms.key")));
    }
    void TearDown() override {
        TCacheLib::Close();
        FScope.reset();
        World.reset();
    }
    // The stand-in fixture of the test's world.
    virtual QString Fixture() const { return QStringLiteral("demo"); }
    // Changes the settings of this test.
    template <class F> void Adjust(F change) {
        TCloudSettings s = CloudSettings();
        change(s);
        SetCloudSettings(s);
    }
    // The calls of one operation (or procedure) in the world's log.
    nlohmann::json CallsOf(const std::string& op) const {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& c : World->Calls())
            if (c.value("op", "") == op || c.value("proc", "") == op) out.push_back(c);
        return out;
    }
    // The rows of a table of the world.
    nlohmann::json Table(const char* name) const {
        return World->AdminJson("GET", QStringLiteral("/admin/table/") + QLatin1String(name)).at("rows");
    }

    std::unique_ptr<TCloudSimWorld> World;

private:
    TCloudContext FContext;
    std::unique_ptr<TCloudContextScope> FScope;
    QTemporaryDir FCacheDir;
};

// Signed in as the demo member, with the Hello project as the current one;
// the message boxes of the test are recorded in Boxes.
class SignedInCloudTest : public CloudWorldTest {
protected:
    void SetUp() override {
        CloudWorldTest::SetUp();
        FPrevious = SetRzMesPresenter([this](const QString& text) { Boxes.append(text); });
        ASSERT_TRUE(
            AuthService().DoLogin(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)));
        SetCurrentFirmGuid(QString::fromLatin1(kDemoFirm));
        SetCurrentProjectGuid(QString::fromLatin1(kHelloProject));
    }
    void TearDown() override {
        AuthService().SetToken(QString());
        SetRzMesPresenter(FPrevious);
        CloudWorldTest::TearDown();
    }
    // The internet probe finds nothing (a port where nobody listens).
    void GoOffline() {
        Adjust([](TCloudSettings& s) { s.InternetProbePort = 1; });
    }
    // The statement of the last query the world received.
    QString LastStatement() const {
        const auto calls = World->Calls();
        for (auto c = calls.rbegin(); c != calls.rend(); ++c)
            if (c->value("op", "") == "btQuery") return QString::fromStdString(c->value("statement", ""));
        return QString();
    }
    std::size_t QueryCount() const {
        std::size_t n = 0;
        for (const auto& c : World->Calls()) n += c.value("op", "") == "btQuery";
        return n;
    }

    QStringList Boxes;

private:
    TMessagePresenter FPrevious;
};

} // namespace kv::test
