#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QSize>

#include <optional>

namespace velmora {

struct LatLng {
    double lat = 0.0;
    double lng = 0.0;

    friend bool operator==(const LatLng &, const LatLng &) = default;
};

// The smallest latitude/longitude box around some points.
struct LatLngBounds {
    double south = 0.0;
    double west = 0.0;
    double north = 0.0;
    double east = 0.0;

    [[nodiscard]] static std::optional<LatLngBounds> around(const QList<LatLng> &points);
    [[nodiscard]] LatLng southWest() const { return {south, west}; }
    [[nodiscard]] LatLng northEast() const { return {north, east}; }
};

struct MapCamera {
    LatLng center;
    double zoom = 0.0;

    friend bool operator==(const MapCamera &, const MapCamera &) = default;
};

// One raster tile of the slippy-map scheme: zoom, column (west to east), row (north to south).
struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;

    [[nodiscard]] quint64 packed() const { return (quint64(quint32(z)) << 48) | (quint64(quint32(x)) << 24) | quint32(y); }
    friend bool operator==(const TileKey &, const TileKey &) = default;
};

// The spherical ("Web") Mercator projection of the standard tile scheme: the world at
// zoom z is a square of 256 * 2^z pixels, x growing east from longitude -180 and y
// growing south from latitude +85.0511.
namespace WebMercator {
inline constexpr int kTileSize = 256;
inline constexpr double kMaxLatitude = 85.0511287798066;

[[nodiscard]] double worldSize(double zoom);
// World pixel of a coordinate at a (fractional) zoom.
[[nodiscard]] QPointF project(LatLng point, double zoom);
[[nodiscard]] LatLng unproject(QPointF pixel, double zoom);
// The tile holding a coordinate at an integer zoom.
[[nodiscard]] TileKey tileAt(LatLng point, int zoom);
// The north-west corner of a tile.
[[nodiscard]] LatLng tileOrigin(const TileKey &tile);

// The camera that shows `bounds` as large as possible inside `viewport` with `padding`
// kept free on each side, limited to [minZoom, maxZoom].
[[nodiscard]] MapCamera fit(const LatLngBounds &bounds, QSize viewport, QMargins padding, double minZoom = 0.0,
                            double maxZoom = 19.0);

// Even-odd test, so a point on the inside of a self-touching outline still counts once.
[[nodiscard]] bool contains(const QPolygonF &polygon, QPointF point);
// The area centroid of a closed outline; the mean of its points when it has no area.
[[nodiscard]] QPointF centroid(const QPolygonF &polygon);
} // namespace WebMercator

} // namespace velmora
