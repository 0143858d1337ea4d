/*
 * Converts between latitude/longitude and world pixels, and does the plane geometry that a map
 * needs on top of that. project and unproject undo each other at one zoom, and both scale by
 * worldSize, so a pixel from one zoom means nothing at another. tileAt and tileOrigin go through
 * them, and fit projects twice: at zoom 0 to find the scale, then at the chosen zoom to place the
 * centre. contains and centroid work on plain points, and no function here keeps state.
 */
#include "ui/map/web_mercator.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

std::optional<LatLngBounds> LatLngBounds::around(const QList<LatLng> &points)
{
    if (points.isEmpty())
        return std::nullopt;
    LatLngBounds b{points[0].lat, points[0].lng, points[0].lat, points[0].lng};
    for (const LatLng &p : points) {
        b.south = std::min(b.south, p.lat);
        b.north = std::max(b.north, p.lat);
        b.west = std::min(b.west, p.lng);
        b.east = std::max(b.east, p.lng);
    }
    return b;
}

namespace WebMercator {

double worldSize(double zoom)
{
    return kTileSize * std::pow(2.0, zoom);
}

QPointF project(LatLng point, double zoom)
{
    const double size = worldSize(zoom);
    // At a pole s would be 1 or -1, and the logarithm below would be infinite.
    const double lat = std::clamp(point.lat, -kMaxLatitude, kMaxLatitude);
    const double x = (point.lng + 180.0) / 360.0 * size;
    const double s = std::sin(qDegreesToRadians(lat));
    // At the equator s is 0 and the logarithm is 0, so y is half the world size: 128 at zoom 0.
    const double y = (0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * M_PI)) * size;
    return {x, y};
}

LatLng unproject(QPointF pixel, double zoom)
{
    const double size = worldSize(zoom);
    const double lng = pixel.x() / size * 360.0 - 180.0;
    const double n = M_PI - 2.0 * M_PI * pixel.y() / size;
    const double lat = qRadiansToDegrees(std::atan(std::sinh(n)));
    return {lat, lng};
}

TileKey tileAt(LatLng point, int zoom)
{
    const QPointF p = project(point, zoom);
    // Longitude 180 at zoom 3 gives x = 2048 and column 8, one past the end, so it is clamped to
    // 7.
    const int last = (1 << zoom) - 1;
    return {zoom, std::clamp(int(std::floor(p.x() / kTileSize)), 0, last),
            std::clamp(int(std::floor(p.y() / kTileSize)), 0, last)};
}

LatLng tileOrigin(const TileKey &tile)
{
    return unproject(QPointF(double(tile.x) * kTileSize, double(tile.y) * kTileSize), tile.z);
}

MapCamera fit(const LatLngBounds &bounds, QSize viewport, QMargins padding, double minZoom, double maxZoom)
{
    // Spans are measured at zoom 0 because each zoom step doubles them: a span of 64 in 512 free
    // pixels gives scale 8, so zoom 3.
    const QPointF nw = project({bounds.north, bounds.west}, 0);
    const QPointF se = project({bounds.south, bounds.east}, 0);
    const double spanX = se.x() - nw.x();
    const double spanY = se.y() - nw.y();
    // At least 1 pixel stays free, so the logarithm below never sees zero or less.
    const double freeW = std::max(1, viewport.width() - padding.left() - padding.right());
    const double freeH = std::max(1, viewport.height() - padding.top() - padding.bottom());
    double zoom = maxZoom;
    if (spanX > 0 || spanY > 0) {
        const double scaleX = spanX > 0 ? freeW / spanX : std::numeric_limits<double>::infinity();
        const double scaleY = spanY > 0 ? freeH / spanY : std::numeric_limits<double>::infinity();
        zoom = std::log2(std::min(scaleX, scaleY));
    }
    zoom = std::clamp(zoom, minZoom, maxZoom);
    // The middle of the bounds sits in the middle of the free area, not of the viewport.
    const QPointF middle = (project({bounds.north, bounds.west}, zoom) + project({bounds.south, bounds.east}, zoom)) / 2.0;
    // A left padding of 100 and a right one of 0 shift the centre 50 pixels west, so the bounds
    // appear 50 pixels to the right.
    const QPointF shift((padding.right() - padding.left()) / 2.0, (padding.bottom() - padding.top()) / 2.0);
    return {unproject(middle + shift, zoom), zoom};
}

bool contains(const QPolygonF &polygon, QPointF point)
{
    bool inside = false;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const QPointF &a = polygon[i];
        const QPointF &b = polygon[j];
        // One strict comparison for both ends counts a shared corner once and skips level edges,
        // which would divide by zero below.
        if ((a.y() > point.y()) != (b.y() > point.y())) {
            const double x = a.x() + (point.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (point.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

QPointF centroid(const QPolygonF &polygon)
{
    if (polygon.isEmpty())
        return {};
    double area = 0.0;
    double cx = 0.0;
    double cy = 0.0;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = polygon[i];
        const QPointF &b = polygon[(i + 1) % n];
        const double cross = a.x() * b.y() - b.x() * a.y();
        area += cross;
        cx += (a.x() + b.x()) * cross;
        cy += (a.y() + b.y()) * cross;
    }
    // The sum is twice the signed area, hence the divisor 3 instead of 6 below.
    if (std::abs(area) < 1e-9) {
        QPointF sum;
        for (const QPointF &p : polygon)
            sum += p;
        return sum / double(n);
    }
    return {cx / (3.0 * area), cy / (3.0 * area)};
}

} // namespace WebMercator

} // namespace velmora
