#pragma once
// The script environment the client prepares, with a main unit "Main" in
// the active scripter, a host routine Mark that records its argument, the
// script error reports and a project files folder of its own.

#include "app/script_classes.h"
#include "engine/script.h"
#include "engine/script_value.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/ui_environment.h"
#include "wrappers/ui/ui_script_classes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

class ScriptFormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AddWrapperControlClasses();
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        SetScriptExceptionReporter([this](const Exception* E, TObject*, const QString& text) {
            FReports << (E ? E->Message() : QString()) + u'|' + text;
        });
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&MarkValue, &FMarks});
        app->SetActiveScripter(app->MainScripter);
        QDir().mkpath(FRoot.filePath("Files"));
        app->FAppFilesPath = FRoot.filePath("Files") + u'/';
    }
    void TearDown() override {
        FreeScriptEnvironment();
        SetScriptExceptionReporter(nullptr);
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Runs text as the main unit "Main" of the active scripter.
    void RunMain(const QString& text) {
        TsxScript* main = AppObject()->MainScripter->CurrentScript();
        main->SetSourceText(text);
        main->SetUnitName("Main");
        AppObject()->MainScripter->Execute();
    }
    QStringList MarkTexts() const {
        QStringList texts;
        for (const TScriptValue& v : FMarks) texts << v.AsString();
        return texts;
    }
    template <class T> T* MarkedObject(std::size_t i) const {
        return i < FMarks.size() ? ObjectAs<T>(ScriptValueToObject(FMarks[i])) : nullptr;
    }

    QTemporaryDir FRoot;
    QStringList FReports;
    std::vector<TScriptValue> FMarks;

private:
    static void MarkValue(TsxVirtualMachine& m, void* marks) {
        static_cast<std::vector<TScriptValue>*>(marks)->push_back(m.GetInputArg(0));
    }
};

} // namespace kv::test
