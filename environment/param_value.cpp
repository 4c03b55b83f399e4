/*
 * Holds one process-wide lookup function, replaced as a whole and called for every parameter
 * request.
 */
#include "environment/param_value.h"

namespace kv {

namespace {

TProjectParamLookup& Installed() {
    // Built on first use, so it exists even when another file's static initializer installs a
    // lookup.
    static TProjectParamLookup lookup;
    return lookup;
}

} // namespace

TProjectParamLookup SetProjectParamLookup(TProjectParamLookup ALookup) {
    TProjectParamLookup previous = std::move(Installed());
    Installed() = std::move(ALookup);
    return previous;
}

TParamValue LookUpProjectParam(const QString& AModuleName, const QString& AParamName) {
    const TProjectParamLookup& lookup = Installed();
    return lookup ? lookup(AModuleName, AParamName) : TParamValue{};
}

} // namespace kv
