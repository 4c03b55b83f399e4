#pragma once
// The demo member signed in to the Hello project of the "surveys" world,
// the client's script classes and screen hooks installed, the dialogs and
// the task's sleep answered and recorded. Scripts run as the unit SurveyUnit
// of the main scripter, their Mark calls collected in Marks.

#include "app/script_classes.h"
#include "business/pollquiz_answers_form.h"
#include "business/surveys_screens.h"
#include "cloud/script_cloud_forwarder.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/script_cloud.h"
#include "environment/script_environment.h"
#include "environment/selected_info.h"
#include "languages/product_scripter.h"
#include "platform/rtl/threads.h"
#include "platform/ui/dialog_answers.h"
#include "tests/support/spin_until.h"
#include "tests/cloud/cloud_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <functional>

namespace kv::test {

// Marks of scripts and the sleeps of tasks, in the order they happened.
inline QStringList& PollquizEvents() {
    static QStringList events;
    return events;
}
inline void PollquizMark(TsxVirtualMachine& m, void*) {
    PollquizEvents() << m.GetInputArg(0).AsString();
}
inline void PollquizSleep(int ms) {
    PollquizEvents() << QStringLiteral("sleep %1").arg(ms);
}

class PollquizTest : public SignedInCloudTest {
protected:
    QString Fixture() const override { return QStringLiteral("surveys"); }
    void SetUp() override {
        SignedInCloudTest::SetUp();
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath(QStringLiteral("Projects")));
        SetEnvironmentMessageSink([this](const QString& text) { Boxes << text; });
        ResetScriptEnvironment();
        InstallScriptCloudForwarder();
        InstallSurveyScreens();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&PollquizMark, nullptr});
        app->SetActiveScripter(app->MainScripter);
        app->FAppFilesPath = FRoot.path() + QLatin1Char('/');
        PollquizEvents().clear();
        FPreviousSleep = SetSleepProc(&PollquizSleep);
    }
    void TearDown() override {
        // A post's task may still hand its after hook over.
        SpinUntil([] { return TaskPool().activeThreadCount() == 0; });
        if (TFrmPollquizAnswers* form = FrmPollquizAnswers()) TObject::Free(form);
        SetSleepProc(FPreviousSleep);
        SetScriptCloudServices(nullptr);
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
        SignedInCloudTest::TearDown();
    }
    // The selected-record context a list screen leaves for a click.
    static void Select(const QString& thread, const QString& pollquiz, const QString& threadName = QStringLiteral("Thread"),
                       const QString& pollquizName = QStringLiteral("Survey")) {
        TPSelectedInfo* info = GlobalSelectedInfo();
        info->Rec_Thread_GUID = thread;
        info->Rec_Thread_Code = thread + QStringLiteral("-C");
        info->Rec_Thread_Name = threadName;
        info->Rec_Pollquiz_GUID = pollquiz;
        info->Rec_Pollquiz_Name = pollquizName;
    }
    // Runs the text as the project unit SurveyUnit.
    TScriptValue Run(const QString& source) {
        NXOScripter* s = AppObject()->MainScripter;
        s->CurrentScript()->SetUnitName(QStringLiteral("SurveyUnit"));
        s->CurrentScript()->SetSourceText(source);
        return s->Execute();
    }
    // A script opens the screen as a project would, with its three routines.
    TFrmPollquizAnswers* OpenFromScript(const QString& thread, const QString& pollquiz) {
        Run(QStringLiteral("procedure Done; begin Mark('completed') end;\r\n"
                           "procedure Failed; begin Mark('failed') end;\r\n"
                           "procedure Hidden; begin Mark('hidden') end;\r\n"
                           "begin\r\n"
                           "  kvTemplateValues.Rec_Thread_GUID := '%1';\r\n"
                           "  kvTemplateValues.Rec_Thread_Code := '%1-C';\r\n"
                           "  kvTemplateValues.Rec_Thread_Name := 'Thread';\r\n"
                           "  kvTemplateValues.Rec_Pollquiz_GUID := '%2';\r\n"
                           "  kvTemplateValues.Rec_Pollquiz_Name := 'Survey';\r\n"
                           "  Kavrena.CallPollQuizAnswers(nil, 'Done', 'Failed', 'Hidden');\r\n"
                           "end.")
                .arg(thread, pollquiz));
        return FrmPollquizAnswers();
    }
    // The statements of the procedure the world received, oldest first.
    QStringList StatementsOf(const char* proc) const {
        QStringList out;
        for (const auto& c : CallsOf(proc)) out << QString::fromStdString(c.value("statement", ""));
        return out;
    }
    // The filter text as it stands inside the statement's quoted literal.
    static QString InStatement(const QString& filter) {
        return QString(filter).replace(QLatin1Char('\''), QStringLiteral("''"));
    }

    TAnsweringDialogs Dialogs;

private:
    QTemporaryDir FRoot;
    TSleepProc FPreviousSleep = nullptr;
};

} // namespace kv::test
