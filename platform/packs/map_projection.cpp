/*
 * Converts between degrees and world pixels; both directions scale by MapWorldSize, so a point
 * must be read back at the zoom it was made for.
 */
#include "platform/packs/map_projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

double MapWorldSize(int zoom) {
    // Zoom 3 gives 256 * 8 = 2048.
    return std::ldexp(double(kMapTileSize), zoom);
}

QPointF MapCoordinateToWorld(const TMapCoordinate& place, int zoom) {
    const double size = MapWorldSize(zoom);
    // At the poles the logarithm below would run to infinity.
    const double lat = std::clamp(place.Latitude, -kMercatorMaxLatitude, kMercatorMaxLatitude);
    const double phi = lat * std::numbers::pi / 180;
    const double x = (place.Longitude + 180) / 360 * size;
    // The equator gives log(1) = 0, half the world's height.
    const double y = (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2 * size;
    return {x, y};
}

TMapCoordinate MapWorldToCoordinate(const QPointF& world, int zoom) {
    const double size = MapWorldSize(zoom);
    const double lon = world.x() / size * 360 - 180;
    const double n = std::numbers::pi * (1 - 2 * world.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180 / std::numbers::pi;
    return {lat, lon};
}

} // namespace kv
