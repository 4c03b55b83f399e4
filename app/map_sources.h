#pragma once
// The maps' tiles and icons: from the cloud settings' tile server, over
// HTTP, kept in the assets folder.

namespace kv {

// Who we are to the tile servers: their usage policies refuse a client
// that does not say.
inline constexpr const char* kMapUserAgent = "KavrenaStudio/1.0 (Linux desktop client; +https://www.kavrena.com)";

// Installs the sources the maps load from (map_image_loader.h).
void InstallMapSources();

} // namespace kv
