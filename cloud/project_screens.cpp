/*
 * Forwards setting and reading the project screens to the cloud context's ports, keeping no state
 * here.
 */
#include "cloud/project_screens.h"

#include "cloud/cloud_context.h"

namespace kv {

TProjectScreens* SetProjectScreens(TProjectScreens* AScreens) {
    return CloudContext().Ports().SetProjectScreens(AScreens);
}

TProjectScreens* ProjectScreens() {
    return CloudContext().Ports().ProjectScreens();
}

} // namespace kv
