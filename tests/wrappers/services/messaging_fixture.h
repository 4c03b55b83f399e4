#pragma once
// The script environment of the shipped client, a base form whose bound
// routines call Mark, and (for messaging) one broker for the whole program.

#include "app/script_classes.h"
#include "engine/script.h"
#include "engine/script_value.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/ui/dialog_answers.h"
#include "shell/forms/basis_form.h"
#include "tests/support/mqtt_broker.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

inline QStringList& Marks() {
    static QStringList marks;
    return marks;
}
inline void Mark(TsxVirtualMachine& m, void*) {
    Marks() << m.GetInputArg(0).AsString();
}

// Project P has members A and B; C belongs to project Q only. D and E,
// members of P too, share one password, as users of an installation whose
// channel has a single password do.
inline TMosquittoBroker& SharedBroker() {
    static TMosquittoBroker broker({{"A", "pwA", {"P"}},
                                    {"B", "pwB", {"P"}},
                                    {"C", "pwC", {"Q"}},
                                    {"D", "shared", {"P"}},
                                    {"E", "shared", {"P"}}});
    return broker;
}

// A script's own channel A on "room", made by a form's factory: each
// message marks "<sender>|<text>", and A sends `hello` once connected. Its
// routine Done frees the form, and A with it.
inline QString ScriptedChannel(const char* hello) {
    return QStringLiteral("var F, A;\r\n"
                          "procedure Got; begin Mark(A.ReceivedFrom + '|' + A.ReceivedMessage) end;\r\n"
                          "procedure Up; begin if A.Connected then A.Send('%1') end;\r\n"
                          "procedure Done; begin F.Free end;\r\n"
                          "begin\r\n"
                          "  F := TkvForm.Create(nil);\r\n"
                          "  A := F.AddNewMQTTConnection(nil, 'Chan');\r\n"
                          "  A.Channel := 'room';\r\n"
                          "  F.AddNewEvent(A, tbeOnMQTTPublishReceived, 'Got');\r\n"
                          "  F.AddNewEvent(A, tbeOnMQTTStatusChanged, 'Up');\r\n"
                          "  A.Connect;\r\n"
                          "end.")
        .arg(QLatin1String(hello));
}

// The shipped client's script classes, a prepared main scripter and a form.
class ScriptedServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&Mark, nullptr});
        app->SetActiveScripter(app->MainScripter);
        app->Project_GUID = "P";
        app->FAppUserGUID = "A";
        Marks().clear();
        Form = TCommonCustomForm::Create<TFrmKavrenaBasisForm>(nullptr);
        Form->SetName("FrmChat");
    }
    void TearDown() override {
        if (IsLiveObject(Form)) TObject::Free(Form);
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    void RunMain(const char* text) { RunMain(QString::fromUtf8(text)); }
    void RunMain(const QString& text) {
        TsxScript* main = AppObject()->MainScripter->CurrentScript();
        main->SetSourceText(text);
        main->SetUnitName("Main");
        AppObject()->MainScripter->Execute();
    }
    static int Pub(int port, const QStringList& args) {
        return TMosquittoBroker::Run("mosquitto_pub",
                                     QStringList{"-V", "5", "-h", "127.0.0.1", "-p", QString::number(port)} + args);
    }

    QTemporaryDir FRoot;
    TAnsweringDialogs Dialogs;
    TFrmKavrenaBasisForm* Form = nullptr;
};

class MessagingTest : public ScriptedServiceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(SharedBroker().Ok()) << SharedBroker().Error.toStdString();
        ScriptedServiceTest::SetUp();
    }
};

} // namespace kv::test
