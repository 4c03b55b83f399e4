// The customer web service from a script, against the stand-in's service
// in document style: what arrives, the deferred call's log lines and
// routines, and the hand-over dropped for a freed object or a reset.

#include "app/script_classes.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/etrade_services.h"
#include "environment/script_environment.h"
#include "environment/web_service_settings.h"
#include "languages/product_scripter.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/timer.h"
#include "tests/support/cloudsim.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::test;

namespace {

QStringList gETradeMarks;
// The object the script made last. The script may free it itself, so this pointer can be stale and
// has to be tested with IsLiveObject before it is used for deletion.
TObject* gKept = nullptr;
void ETradeMark(TsxVirtualMachine& m, void*) {
    gETradeMarks << ScriptValueToString(m.GetInputArg(0));
}
void ETradeKeep(TsxVirtualMachine& m, void*) {
    gKept = ScriptValueToObject(m.GetInputArg(0));
}

// Runs scripts that use a TkvETradeServices object against the simulated service in FWorld, which
// records the calls it receives. Deferred calls wait for FClock, so a test decides when they go
// out.
class ETradeServices_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        TWebServiceSettings settings;
        settings.CustomerHost = FWorld.Url(QString());
        settings.CustomerNamespace = QStringLiteral("http://cloudsim.test/provek/");
        SetWebServiceSettingsForTest(&settings);
        ResetScriptEnvironment();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&ETradeMark, nullptr});
        app->MainScripter->DefineMethod("Keep", 1, tkNone, nullptr, {&ETradeKeep, nullptr});
        app->SetActiveScripter(app->MainScripter);
        gETradeMarks.clear();
        gKept = nullptr;
    }
    void TearDown() override {
        // Freeing the environment does not free an object the script created, so the test deletes
        // it here unless the script already has.
        if (gKept && IsLiveObject(gKept)) delete gKept;
        FreeScriptEnvironment();
        SetWebServiceSettingsForTest(nullptr);
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Runs the statements as the main block of unit Main, which has the
    // routines Done and Failed and the object e (kept for the test); the
    // error text the run ends with.
    QString Run(const QString& statements) {
        TsxScript* main = AppObject()->MainScripter->CurrentScript();
        // Each run replaces the source of Main and makes a new object, so gKept then refers to the
        // latest one. Keep comes before the statements, so the object is known even if they raise
        // an error or free it.
        main->SetSourceText("var e: TkvETradeServices;\r\n"
                            "procedure Done(s: string); begin Mark('done ' + s) end;\r\n"
                            "procedure Failed(s: string); begin Mark('failed ' + s) end;\r\n"
                            "begin e := TkvETradeServices.Create; Keep(e);\r\n" +
                            statements + "\r\nend.");
        main->SetUnitName("Main");
        try {
            AppObject()->MainScripter->Execute();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    // Null when nothing was kept or when the object is of another class.
    TkvETradeServices* Kept() const { return dynamic_cast<TkvETradeServices*>(gKept); }
    QStringList Log() const {
        TkvETradeServices* e = Kept();
        // The log list may not exist yet; that reads as an empty log.
        return e && e->ReturnStringList ? e->ReturnStringList->ToStringList() : QStringList();
    }
    QStringList Params() const {
        QStringList out;
        // The service records other operations too, so the list is narrowed to DoOperation; the
        // texts are the parameters as they arrived.
        for (const auto& c : FWorld.Calls())
            if (c.value("op", "") == "DoOperation") out << QString::fromStdString(c.value("param", ""));
        return out;
    }

    TCloudSimWorld FWorld{QStringLiteral("remote")};
    TManualTimerService FClock;
    QTemporaryDir FRoot;
};

// Date and time take 19 characters, for example 05.03.2026 10:00:00, and the colon after them
// separates the stamp from the text.
const QRegularExpression kStamp(QStringLiteral(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d:)"));

} // namespace

TEST_F(ETradeServices_, DoOperationSendsTheParametersInBracketsAndErrorsReachTheScript) {
    EXPECT_EQ(Run("Mark(e.DoOperation('a;b'))"), "");
    // The simulated service answers OK: followed by what it received, so the brackets in the reply
    // were added before sending. The semicolon does not split the parameter.
    EXPECT_EQ(gETradeMarks, QStringList{"OK:[a;b]"});
    EXPECT_EQ(Params(), QStringList{"[a;b]"});

    FWorld.Faults(R"([{"match":"DoOperation","soap_fault":"Kayit bulunamadi"}])");
    const QString error = Run("e.DoOperation('c')");
    EXPECT_TRUE(error.contains("Kayit bulunamadi")) << error.toStdString();
}

TEST_F(ETradeServices_, TheDeferredCallLogsItsReplyAndHandsItToTheCompletedRoutine) {
    EXPECT_EQ(Run("e.DoOperationThread('p1', 'Done', 'Failed'); Mark('returned')"), "");
    EXPECT_EQ(gETradeMarks, QStringList{"returned"});
    EXPECT_TRUE(Params().isEmpty()) << "nothing is sent before the hand-over";
    FClock.Advance(10);
    // The routine gets one text: the parameter as the script gave it, without brackets, then a
    // semicolon and the reply.
    EXPECT_EQ(gETradeMarks, (QStringList{"returned", "done p1;OK:[p1]"}));
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(kStamp.match(log[0]).hasMatch()) << log[0].toStdString();
    EXPECT_TRUE(log[0].endsWith(":OK:[p1]"));
    EXPECT_EQ(Kept()->ReturnServiceStr, "OK:[p1]");
}

TEST_F(ETradeServices_, RoutinesTheUnitLacksAreLoggedAndTheCallStillRuns) {
    EXPECT_EQ(Run("e.DoOperationThread('p', '', ''); e.DoOperationThread('q', 'Nope', 'Nada')"), "");
    FClock.Advance(10);
    EXPECT_EQ(Params(), (QStringList{"[p]", "[q]"}));
    EXPECT_TRUE(gETradeMarks.isEmpty());
    const QStringList log = Log();
    // Two lines for the missing routines and two for the replies. The missing ones come first
    // because they are logged at the call itself, while the replies wait for the hand-over; the
    // empty names of the first call add nothing.
    ASSERT_EQ(log.size(), 4) << log.join("\n").toStdString();
    EXPECT_EQ(log[0], "Active Rutin Bulunamadı : Nope");
    EXPECT_EQ(log[1], "Active Rutin Bulunamadı : Nada");
    EXPECT_TRUE(log[2].endsWith(":OK:[p]"));
    EXPECT_TRUE(log[3].endsWith(":OK:[q]"));
}

TEST_F(ETradeServices_, AFailingSecondCallLogsTheFirstReplyAndRunsTheErrorRoutine) {
    EXPECT_EQ(Run("e.DoOperationThread('p1', 'Done', 'Failed')"), "");
    FClock.Advance(10);
    FWorld.Faults(R"([{"match":"DoOperation","soap_fault":"Servis hatasi"}])");
    // Called on the kept object and not through Run, which would make a new object without the
    // first reply.
    Kept()->DoOperationThread("p2", "Done", "Failed");
    FClock.Advance(10);
    // The error routine gets the parameter, the last good reply and the error text. The reply in
    // the middle is still that of p1, since the failed call brought none.
    EXPECT_EQ(gETradeMarks, (QStringList{"done p1;OK:[p1]", "failed p2;OK:[p1];Servis hatasi"}));
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 3) << log.join("\n").toStdString();
    // Both lines of the failure carry the same time, so it is taken from one of them to build the
    // expected text of the other.
    const QString time = log[2].left(19);
    EXPECT_EQ(log[1], "ERROR Response:" + time + ":OK:[p1]");
    EXPECT_EQ(log[2], time + ":Servis hatasi");
    EXPECT_TRUE(kStamp.match(log[2]).hasMatch());
}

TEST_F(ETradeServices_, NothingRunsForAnObjectFreedOrAnEnvironmentResetBeforeTheHandOver) {
    EXPECT_EQ(Run("e.DoOperationThread('freed', 'Done', 'Failed'); e.Free"), "");
    FClock.Advance(10);
    // The second way to lose the hand-over: here the object stays alive, but the environment that
    // was to deliver the call is reset.
    EXPECT_EQ(Run("e.DoOperationThread('reset', 'Done', 'Failed')"), "");
    TkvETradeServices* survivor = Kept();
    ResetScriptEnvironment();
    FClock.Advance(10);
    EXPECT_TRUE(Params().isEmpty());
    EXPECT_TRUE(gETradeMarks.isEmpty());
    EXPECT_EQ(survivor->ReturnStringList, nullptr) << "the object itself outlives the reset";
}

TEST_F(ETradeServices_, TheLogKeepsItsLatestLines) {
    EXPECT_EQ(Run("e.DoOperationThread('x', 'Missing', '')"), "");
    // With the one from Run, this offers five lines more than the limit. A missing routine is
    // logged at once, so the clock need not move.
    for (int i = 0; i < kETradeLogLimit + 4; ++i) Kept()->DoOperationThread(QStringLiteral("x"), "Missing", QString());
    EXPECT_EQ(Log().size(), kETradeLogLimit);
    // Freed before the hand-over: none of the calls goes out.
    delete Kept();
    // The object is gone, so Kept and TearDown must no longer find it.
    gKept = nullptr;
    FClock.Advance(10);
    EXPECT_TRUE(Params().isEmpty());
}
