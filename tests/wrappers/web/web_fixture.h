/*
 * Builds the setting in which web tests run script text against a live form. Before each test the
 * fixture resets the script environment, creates the form and prepares the main scripter for it;
 * tests then pass source to RunMain and look at its result, the form's components or the recorded
 * marks. The marks live in one list for the whole process, so SetUp empties it. The site class is
 * independent of the fixture: a test puts files in its folder, checks that it is ready and hands
 * its URLs to the code under test.
 */
#pragma once
// The shipped client's script environment with a shown base form "FrmWeb"
// that the main scripter is prepared for (bound routines call Mark), and
// a stand-in web site: a folder served over loopback HTTP.

#include "app/script_classes.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/ui/dialog_answers.h"
#include "shell/forms/basis_form.h"
#include "tests/support/loopback.h"
#include "tests/support/spin_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>

namespace kv::test {

// An inline function's static is one object across all sources that include it, so the callback
// and the tests see the same list.
inline QStringList& WebMarks() {
    static QStringList marks;
    return marks;
}
inline void WebMark(TsxVirtualMachine& m, void*) {
    WebMarks() << m.GetInputArg(0).AsString();
}

// A failed open is recorded as a fatal failure but returns only from this helper; the calling test
// runs on. The file is closed, and so flushed, on return.
inline void WriteTestFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Python's file server on a loopback port, serving one folder.
class TStandInSite {
public:
    TStandInSite() {
        Port = ClosedLoopbackPort();
        // Its request log is noise.
        FServer.setStandardErrorFile(QProcess::nullDevice());
        FServer.start(QStringLiteral("python3"),
                      {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(Port),
                       QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                       FRoot.path()});
        FServer.waitForStarted();
        // A started process need not be listening yet, so connections are tried until one succeeds
        // or the wait runs out.
        FReady = SpinUntil([this] { return Accepts(); }, 10000);
    }
    // The process has ended before the members go, so the folder is not removed under a running
    // server.
    ~TStandInSite() {
        FServer.kill();
        FServer.waitForFinished();
    }
    bool Ready() const { return FReady; }
    void Put(const QString& name, const QByteArray& content) const {
        WriteTestFile(FRoot.filePath(name), content);
    }
    QString Url(const QString& path) const {
        // The path is filled in last, so an escape in it such as %20 is not taken for a place
        // marker.
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(Port).arg(path);
    }
    int Port = 0;

private:
    bool Accepts() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(Port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        return ok;
    }
    QTemporaryDir FRoot;
    QProcess FServer;
    bool FReady = false;
};

class ScriptedWebForm : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(FProjects.filePath(QStringLiteral("Projects")));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        WebMarks().clear();
        Form = TCommonCustomForm::Create<TFrmKavrenaBasisForm>(nullptr);
        Form->SetName(QStringLiteral("FrmWeb"));
        Form->SetBounds(0, 0, 640, 480);
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, Form, QStringLiteral("FrmWeb"));
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&WebMark, nullptr});
        app->SetActiveScripter(app->MainScripter);
    }
    void TearDown() override {
        // A test may have freed the form itself.
        if (IsLiveObject(Form)) TObject::Free(Form);
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Runs the text as the unit Main of the main scripter.
    TScriptValue RunMain(const QString& text) {
        // Each call replaces the unit's text, while the form keeps the components of earlier
        // calls: a name given in one run is still taken in the next.
        TsxScript* main = AppObject()->MainScripter->CurrentScript();
        main->SetSourceText(text);
        main->SetUnitName(QStringLiteral("Main"));
        return AppObject()->MainScripter->Execute();
    }
    template <class T> T* Find(const QString& name) const { return ObjectAs<T>(Form->FindComponent(name)); }

    QTemporaryDir FProjects;
    TAnsweringDialogs Dialogs;
    TFrmKavrenaBasisForm* Form = nullptr;
};

} // namespace kv::test
