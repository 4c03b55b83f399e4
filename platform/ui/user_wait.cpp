/*
 * Keeps a list of callbacks, one per owner, and runs them in order of registration when the
 * program is about to wait for the user.
 */
#include "platform/ui/user_wait.h"

#include <utility>
#include <vector>

namespace kv {

namespace {

struct THandler {
    const TObject* Owner;
    std::function<void()> Run;
};

std::vector<THandler>& Handlers() {
    static std::vector<THandler> handlers;
    return handlers;
}

} // namespace

void SetUserWaitHandler(const TObject* AOwner, std::function<void()> AHandler) {
    // Dropping the owner's earlier entry first keeps it to one callback, which moves to the end of
    // the order.
    ClearUserWaitHandler(AOwner);
    Handlers().push_back({AOwner, std::move(AHandler)});
}

void ClearUserWaitHandler(const TObject* AOwner) {
    std::erase_if(Handlers(), [AOwner](const THandler& h) { return h.Owner == AOwner; });
}

void NotifyUserWait() {
    // A step-aside may withdraw itself (or another): run a copy.
    const std::vector<THandler> handlers = Handlers();
    for (const THandler& h : handlers) h.Run();
}

} // namespace kv
