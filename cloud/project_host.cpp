#include "cloud/project_host.h"

#include <atomic>

namespace kv {

namespace {

std::atomic<TProjectHost*> gHost{nullptr};

} // namespace

TProjectHost* ProjectHost() {
    return gHost.load();
}

TProjectHost* SetProjectHost(TProjectHost* AHost) {
    return gHost.exchange(AHost);
}

} // namespace kv
