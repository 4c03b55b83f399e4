#pragma once
// What opening a project shows on the screens above the cloud library (the
// project list form and its curtain), behind the screens the client
// installs at start-up (app/startup.cpp). Without screens nothing is shown.

#include <QString>

namespace kv {

class TComponent;

class TProjectScreens {
public:
    virtual ~TProjectScreens() = default;
    virtual void ShowLoading() = 0; // the curtain and the loading box
    virtual void HideLoading() = 0;
    virtual void ErrorToast(const QString& AText) = 0; // the text's half for the user
    // The cloud refused the session: the member's screens close and the
    // login form shows, saying why.
    virtual void ReturnToLogin() = 0;
    // The project's forms stand in the list's place.
    virtual void HideProjectList() = 0;
    // The side menu, the thread form and the detail form of the last project.
    virtual void ReleaseProjectForms() = 0;
    // The project's open-form calls go to the list's screens from now on.
    virtual void InstallOpenFormHandlers() {}
    // The project list form, which the application object keeps
    // (ProjectListForm); nil when there is none.
    virtual TComponent* ProjectListForm() = 0;
};

// The installed screens (not owned); returns the previous ones.
TProjectScreens* SetProjectScreens(TProjectScreens* AScreens);
TProjectScreens* ProjectScreens();

} // namespace kv
