#pragma once
// The screens and devices above the environment that the application
// object opens for scripts: each owner installs its hook at start-up (the
// project list, the list template, the survey screen, the form designer,
// the location object). A hook not installed makes the operation raise an
// error naming the screen.

#include <QString>
#include <functional>

namespace kv {

class TComponent;

struct TAppScreenHooks {
    // The project list shows its profile page; a form given becomes its
    // single-project form first.
    std::function<void(TComponent* OnForm)> ShowUserProfile;
    // Reloads the form when it is a list template screen, with its current
    // display type; false (and nothing done) for any other form.
    std::function<bool(TComponent* AForm)> ReloadListScreen;
    // The survey answering screen, with the routines it runs later.
    std::function<void(TComponent* OwnerForm, const QString& OnCompleted, const QString& OnCompleteError,
                       const QString& OnHide)>
        ShowPollquizAnswers;
    // The form designer's quick mode on a running form.
    std::function<void(TComponent* AForm)> QuickDesign;
    // The location object (sensor off), owned by AOwner.
    std::function<TComponent*(TComponent* AOwner)> NewLocationObject;
    // The location object's current fix as "lat|lon"; empty when it has none.
    std::function<QString(TComponent* ALocationObject)> LocationFix;
};

TAppScreenHooks& AppScreenHooks();

} // namespace kv
