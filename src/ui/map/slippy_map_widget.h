#pragma once

#include "ui/map/tile_provider.h"
#include "ui/map/web_mercator.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace velmora {

// One outline drawn over the tiles, with its id for hit testing.
struct MapPolygon {
    qint64 id = 0;
    QList<LatLng> points;
    QColor outline;
    double outlineWidth = 1.0;
    QColor fill;
    QString label; // drawn at the centroid; empty for none
};

// What lies under the pointer: the ids of the polygons there (the topmost first) and
// the pointer as a coordinate and as a position in the widget.
struct MapHit {
    QList<qint64> ids;
    LatLng coordinate;
    QPointF position;

    friend bool operator==(const MapHit &, const MapHit &) = default;
};

// A slippy map of raster tiles: drag to pan, wheel or double-click to zoom, keyboard
// arrows and +/-; polygons with labels and hit testing, widgets pinned to coordinates
// (markers) and the tile service's attribution. The camera is a centre and a fractional
// zoom; tiles of the nearest whole zoom are scaled to it, and a missing tile is drawn
// from a cached lower zoom until it arrives.
class SlippyMapWidget final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.0;
    static constexpr double kMaxZoom = 19.0;
    static constexpr double kWheelStep = 0.5; // zoom per wheel notch
    static inline const QString kAttribution = QStringLiteral("© OpenStreetMap contributors");

    // `provider` null: the tile provider shared by the whole run.
    explicit SlippyMapWidget(TileProvider *provider = nullptr, QWidget *parent = nullptr);
    ~SlippyMapWidget() override;

    [[nodiscard]] MapCamera camera() const { return {_center, _zoom}; }
    void setCamera(MapCamera camera);
    // Shows the bounds as large as they fit with `padding` kept free (see WebMercator::fit).
    // The fit holds through the widget's first layouts and later resizes until the user
    // moves the map or the camera is set.
    void fitBounds(const LatLngBounds &bounds, QMargins padding = {});

    void setBackground(QColor colour);
    // Rounded corners: outside them the map paints `outside` (the colour behind it).
    void setCornerRadius(int radius, QColor outside);
    void setPolygons(QList<MapPolygon> polygons);
    [[nodiscard]] const QList<MapPolygon> &polygons() const { return _polygons; }
    // The cursor over the map while no drag is under way.
    void setMapCursor(Qt::CursorShape shape);

    // A widget kept at a coordinate: its anchor point (alignment of the widget's rect,
    // moved by `offset` pixels) sits on the coordinate. The map owns it; it ignores the pointer.
    void addMarker(QWidget *marker, LatLng at, Qt::Alignment anchor = Qt::AlignCenter, QPoint offset = {});
    void moveMarker(QWidget *marker, LatLng at);
    void removeMarker(QWidget *marker);

    // Coordinates of the widget's own pixels.
    [[nodiscard]] QPointF toScreen(LatLng point) const;
    [[nodiscard]] LatLng toCoordinate(QPointF position) const;
    // The polygons under a position, topmost first.
    [[nodiscard]] QList<qint64> hitTest(QPointF position) const;
    // The tiles the current view needs at its tile zoom.
    [[nodiscard]] QList<TileKey> visibleTiles() const;
    [[nodiscard]] int tileZoom() const;
    [[nodiscard]] TileProvider &provider() const { return *_provider; }

    [[nodiscard]] QSize sizeHint() const override { return {480, 360}; }

Q_SIGNALS:
    void cameraChanged(velmora::MapCamera camera);
    // The pointer moved onto, within or off polygons; none when it is over none or left.
    void hoverChanged(const std::optional<velmora::MapHit> &hit);
    // A press and release without a drag.
    void tapped(const velmora::MapHit &hit);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Marker {
        QPointer<QWidget> widget;
        LatLng at;
        Qt::Alignment anchor;
        QPoint offset;
    };

    [[nodiscard]] QPointF _topLeftWorld() const;
    void _setCamera(LatLng center, double zoom);
    void _zoomAround(QPointF position, double zoom);
    void _cameraMoved();
    void _placeMarkers();
    void _updateHover(QPointF position);
    void _paintTiles(QPainter &p);
    void _paintPolygons(QPainter &p);
    void _paintAttribution(QPainter &p);
    [[nodiscard]] QPolygonF _screenPolygon(const MapPolygon &polygon) const;

    QPointer<TileProvider> _provider;
    LatLng _center{35.6892, 51.3890};
    double _zoom = 11.0;
    QColor _background{0xE0, 0xE0, 0xE0};
    int _cornerRadius = 0;
    QColor _outside;
    QList<MapPolygon> _polygons;
    QList<Marker> _markers;
    Qt::CursorShape _cursor = Qt::ArrowCursor;
    std::optional<MapHit> _hover;
    std::optional<QPointF> _pressAt;
    QPointF _lastDragAt;
    bool _dragging = false;
    struct PendingFit {
        LatLngBounds bounds;
        QMargins padding;
    };
    std::optional<PendingFit> _fit;
};

} // namespace velmora
