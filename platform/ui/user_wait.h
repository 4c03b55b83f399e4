#pragma once
// The program is about to wait for the user: a message box, a question, an
// input box, a file dialog or a modal form is opening. What covers the
// screens in the meantime (a loading overlay) steps aside first, so that
// the user sees what is asked over the screen it belongs to.

#include <functional>

namespace kv {

class TObject;

// The step-aside of an object, until it is withdrawn (or the object is
// registered again with another one).
void SetUserWaitHandler(const TObject* AOwner, std::function<void()> AHandler);
void ClearUserWaitHandler(const TObject* AOwner);
// Runs every step-aside (on the user-interface thread).
void NotifyUserWait();

} // namespace kv
