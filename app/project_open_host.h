#pragma once
// The client's side of opening a project: the opening (cloud/project_opening.h)
// asks it for the screens, the application object and the threads, and the
// cloud's parameter and unit lookups ask it for the open project's
// parameter text and active scripter.
//
// The opening lives for the whole process (its load task may still run on
// the pool while the list form that started it is gone), so the host finds
// the list form anew on every call.

#include "cloud/project_host.h"
#include "cloud/project_opening.h"

namespace kv {

class TControl;
class TFrmProjectList;

class TClientProjectHost : public TProjectOpenHost, public TProjectHost {
public:
    // TProjectOpenHost: screens.
    void ShowLoading() override;
    void HideLoading() override;
    void ErrorToast(const QString& AText) override;
    void ReturnToLogin() override;
    void HideProjectList() override;
    void ReleaseProjectForms() override;
    void ReportException(const QString& AMessage, const QString& AReportText) override;

    // TProjectOpenHost: the application.
    void ResetScriptEnvironment() override;
    QString SignedInUserName() const override;
    QString SignedInDisplayName() const override;
    QString ProjectsFolder() const override;
    void SetProjectParamJson(const QString& AJson) override;
    void ApplyProject(const TOpenedProject& AProject) override;
    void LoadByProject(const TOpenedProject& AProject) override;
    TsxMyBaseScripter* NewMainScripter(TScriptLanguage ALanguage) override;
    void ActivateMainScripter(TsxMyBaseScripter* AScripter) override;
    void StopProject() override;

    // TProjectOpenHost: threads (the shared pool, the main thread's queue,
    // the replaceable sleep).
    void RunInPool(std::function<void()> ATask) override;
    void QueueToMainThread(std::function<void()> AWork) override;
    void Sleep(int AMilliseconds) override;

    // TProjectHost.
    QString ProjectParamJson() const override;
    void AddProjectUnit(const QString& AText, const QString& AUnitName, const QString& AKind) override;
    bool HasProjectUnit(const QString& AUnitName) const override;

private:
    TControl* LoadingBox(TFrmProjectList* list);
};

// The client's opening and its host, made on first use and kept for the
// life of the process.
TClientProjectHost& ClientProjectHost();
TProjectOpening& ClientProjectOpening();

// Makes the project list open and close projects through the client's
// opening, and the cloud's lookups read the open project.
void InstallProjectOpening();

} // namespace kv
