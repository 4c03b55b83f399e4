#pragma once
// The script classes that no layer has built yet, as descriptions of the
// platform's published members, one table per family. Each row goes when
// the layer that builds its class adds the real one (AddScriptClass).

namespace kv {

// Adds every family's descriptions (once; later calls do nothing new).
void AddDescribedScriptClassFamilies();

} // namespace kv
