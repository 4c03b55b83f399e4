#include "cloud/project_screens.h"

namespace kv {

namespace {

TProjectScreens* gScreens = nullptr;

} // namespace

TProjectScreens* SetProjectScreens(TProjectScreens* AScreens) {
    TProjectScreens* previous = gScreens;
    gScreens = AScreens;
    return previous;
}

TProjectScreens* ProjectScreens() {
    return gScreens;
}

} // namespace kv
