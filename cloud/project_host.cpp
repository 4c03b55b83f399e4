/*
 * Keeps the installed host in the cloud context's ports, not in a static here.
 */
#include "cloud/project_host.h"

#include "cloud/cloud_context.h"

namespace kv {

TProjectHost* ProjectHost() {
    return CloudContext().Ports().ProjectHost();
}

TProjectHost* SetProjectHost(TProjectHost* AHost) {
    return CloudContext().Ports().SetProjectHost(AHost);
}

} // namespace kv
