#pragma once
// The client's side of opening a project: the project list's screens that
// the opening (cloud/project_opening.h) shows on, and the one opening the
// client keeps, which the project list's clicks drive.
//
// The opening lives for the whole process (its load task may still run on
// the pool while the list form that started it is gone), so the screens
// find the list form anew on every call.

#include "cloud/project_opening.h"
#include "cloud/project_screens.h"

namespace kv {

class TFrmLoadingScreen;
class TFrmProjectList;

class TClientProjectScreens : public TProjectScreens {
public:
    void ShowLoading() override;
    void HideLoading() override;
    void ErrorToast(const QString& AText) override;
    void ReturnToLogin() override;
    void HideProjectList() override;
    void ReleaseProjectForms() override;
    void InstallOpenFormHandlers() override;
    TComponent* ProjectListForm() override;

private:
    TFrmLoadingScreen* LoadingScreen(TFrmProjectList* list);
};

// The client's opening, made on first use and kept for the life of the
// process.
TProjectOpening& ClientProjectOpening();

// Installs the client's screens for the opening, and makes the project
// list open and close projects through the client's opening, each click
// handing over the tile's project record.
void InstallProjectOpening();

} // namespace kv
