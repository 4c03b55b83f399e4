// Scripts reach the cloud through the one interface the start-up installs:
// the word service of a game script against the stand-in, and the message
// when nothing is installed.

#include "cloud/script_cloud_forwarder.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/script_cloud.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/rtl/json.h"
#include "tests/cloud/cloud_test_support.h"

#include <QTemporaryDir>

using namespace kv;
using namespace kv::test;

namespace {

// Global because the script engine calls Mark as a plain function with no fixture at hand. SetUp
// clears it, so marks of an earlier test can't be counted in a later one.
std::vector<TScriptValue> gMarks;
void Mark(TsxVirtualMachine& m, void*) {
    gMarks.push_back(m.GetInputArg(0));
}

class ScriptCloud_ : public SignedInCloudTest {
protected:
    void SetUp() override {
        SignedInCloudTest::SetUp();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        // Connects the scripts to the cloud for the test; TearDown takes the service out again
        // with SetScriptCloudServices(nullptr).
        InstallScriptCloudForwarder();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        // One parameter and no result, matching the single GetInputArg(0) that the native Mark
        // reads.
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&Mark, nullptr});
        gMarks.clear();
    }
    void TearDown() override {
        SetScriptCloudServices(nullptr);
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
        SignedInCloudTest::TearDown();
    }
    void Run(const QString& source) {
        // Mark is defined on the scripter while only the source text of its current script is
        // replaced. Errors of Execute pass through to the caller, which the test without a service
        // relies on.
        NXOScripter* s = AppObject()->MainScripter;
        s->CurrentScript()->SetSourceText(source);
        s->Execute();
    }
    QTemporaryDir FRoot;
};

} // namespace

TEST_F(ScriptCloud_, TheWordServiceWritesValidJsonForAMeaningWithAQuote) {
    Run("var g: TkvGameEngine; begin g := TkvGameEngine.Create; Mark(g.WordService('play', 'tr')); g.Free end.");
    // Stops the test here if the script never reached Mark, since the next line reads element 0.
    ASSERT_EQ(gMarks.size(), 1u);
    const QString json = gMarks[0].AsString();
    EXPECT_EQ(json, R"({"Word":"merhaba","MeanText":"hello, the \"greeting\""})");
    TJSONValue* parsed = TJSONValue::ParseJSONValue(json);
    EXPECT_NE(parsed, nullptr) << "the text is JSON";
    TJSONAncestor::FreeUnheld(parsed);
    EXPECT_FALSE(CallsOf("PrgProc_SG_Cloud_ServiceGameEngineGetData").empty());
}

TEST_F(ScriptCloud_, WithoutTheInstalledServiceAScriptLearnsTheCloudIsNotThere) {
    // Undoes the install that SetUp made, leaving the rest of the signed-in set-up in place.
    SetScriptCloudServices(nullptr);
    try {
        Run("var g: TkvGameEngine; begin g := TkvGameEngine.Create; g.WordService('play', 'tr') end.");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("Cloud services are not available")) << e.Message().toStdString();
    }
}
