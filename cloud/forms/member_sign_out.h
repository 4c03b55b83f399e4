#pragma once
// The end of a member's time on this device: a log-out, a deleted account,
// or a session the cloud refused. The open project is closed, every screen
// and form of the member and of the project is closed, the cached session,
// the token and the user record are cleared, the script environment is made
// anew (so the application object holds nothing of the member), and a new
// login form stands alone, with the message when one is given. Nothing of
// the previous member is shown afterwards.
//
// The forms are hidden at once (a modal one ends its run) and freed once the
// project's script has returned: a main script that waits in a screen of its
// own is halted first, and its forms, its scripter and the environment go
// only when it is off the stack. Forms owned by another object go with it.

#include <QString>

namespace kv {

class TCommonCustomForm;

void SignOutToLogin(const QString& AMessage = QString());

// A form on its way out, perhaps from inside one of its own handlers: out
// of sight at once, its name free for its successor, freed once the event
// loop runs.
void RetireForm(TCommonCustomForm* AForm);

// "Your session has ended ...": why a refused session sends the user back.
QString SessionEndedMessage();

} // namespace kv
