#pragma once
// A screen's call of a cloud service (signing in, registering, the codes of
// an account, a new password). When the service does not answer as its
// protocol says (no answer in time, a cut or unreadable reply, a server
// error) the failure is logged, the user reads "The service did not answer
// as expected" on the screen, and the screen stays ready for another try;
// nothing of it reaches the scripts' error console, which is the scripts'.

#include <QString>
#include <functional>

namespace kv {

// Runs the call; false when it failed (and the user has been told).
bool RunServiceCall(const QString& ASource, const std::function<void()>& ACall);

} // namespace kv
