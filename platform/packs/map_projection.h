#pragma once
// Web-Mercator (EPSG:3857) as tile maps use it: at zoom z the world is a
// square of 256 * 2^z pixels, x growing east from longitude -180 and y
// growing south from latitude +85.0511, the projection's edge (places
// nearer the poles are drawn at the edge).

#include <QPointF>

namespace kv {

// A place on the map, in degrees.
struct TMapCoordinate {
    double Latitude = 0;
    double Longitude = 0;

    static TMapCoordinate Create(double ALatitude, double ALongitude) { return {ALatitude, ALongitude}; }
    bool operator==(const TMapCoordinate&) const = default;
};

inline constexpr int kMapTileSize = 256;
inline constexpr double kMercatorMaxLatitude = 85.05112877980659;

// The side of the world in pixels at the zoom.
double MapWorldSize(int zoom);
QPointF MapCoordinateToWorld(const TMapCoordinate& place, int zoom);
// The inverse; x outside the world reads as a longitude beyond +-180.
TMapCoordinate MapWorldToCoordinate(const QPointF& world, int zoom);

} // namespace kv
