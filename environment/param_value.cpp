#include "environment/param_value.h"

namespace kv {

namespace {

TProjectParamLookup& InstalledLookup() {
    static TProjectParamLookup lookup;
    return lookup;
}

} // namespace

TProjectParamLookup SetProjectParamLookup(TProjectParamLookup ALookup) {
    TProjectParamLookup previous = std::move(InstalledLookup());
    InstalledLookup() = std::move(ALookup);
    return previous;
}

TParamValue LookUpProjectParam(const QString& AModuleName, const QString& AParamName) {
    const TProjectParamLookup& lookup = InstalledLookup();
    return lookup ? lookup(AModuleName, AParamName) : TParamValue{};
}

} // namespace kv
