/*
 * Draws a raster map and turns pointer, wheel and key input into camera moves. The centre and zoom
 * are the shared state: tiles, polygons, markers and hit tests all derive their screen positions
 * from them through the world pixel at the widget's top left corner. Camera changes end in
 * _setCamera, which clamps them and, if something really changed, has the markers moved, a repaint
 * scheduled and the signal sent. Painting asks the provider for missing tiles, and its tileLoaded
 * signal brings the next repaint. Moves by the user drop the remembered fit first, so a later
 * resize does not undo them.
 */
#include "ui/map/slippy_map_widget.h"

#include "ui/map/tile_provider.h"
#include "ui/theme/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Manhattan distance in pixels that a press may wander and still be a tap: 4 is a tap, 5 a drag.
constexpr int kDragThreshold = 4;
constexpr int kKeyPanPixels = 64;
constexpr int kFallbackLevels = 4;

// Wraps into -180 to 180 with both ends left as they are: 190 becomes -170, while 180 stays 180.
double normalisedLongitude(double lng)
{
    while (lng > 180.0)
        lng -= 360.0;
    while (lng < -180.0)
        lng += 360.0;
    return lng;
}

// An axis without an edge flag falls back to its middle, so AlignBottom alone on a 24x32 widget
// gives (12, 32), the tip of a pin.
QPointF anchorPoint(QSize size, Qt::Alignment anchor)
{
    double x = size.width() / 2.0;
    if (anchor & Qt::AlignLeft)
        x = 0;
    else if (anchor & Qt::AlignRight)
        x = size.width();
    double y = size.height() / 2.0;
    if (anchor & Qt::AlignTop)
        y = 0;
    else if (anchor & Qt::AlignBottom)
        y = size.height();
    return {x, y};
}

} // namespace

SlippyMapWidget::SlippyMapWidget(TileProvider *provider, QWidget *parent)
    : QWidget(parent)
    , _provider(provider ? provider : &TileProvider::shared())
{
    setObjectName(QStringLiteral("slippy-map"));
    // A map is not mirrored in a right-to-left layout: east stays on the right.
    setLayoutDirection(Qt::LeftToRight);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the widget before painting, so paintEvent has to cover every pixel
    // itself, the corners included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(_provider, &TileProvider::tileLoaded, this, [this](TileKey tile) {
        // Missing tiles are filled in from lower zooms only, so a tile above the current tile zoom
        // cannot change the picture.
        if (tile.z <= tileZoom())
            update();
    });
}

SlippyMapWidget::~SlippyMapWidget() = default;

// Halves round up: zoom 11.5 uses the tiles of 12, shrunk to about 0.71, and 11.4 those of 11,
// enlarged to about 1.32.
int SlippyMapWidget::tileZoom() const
{
    return std::clamp(int(std::lround(_zoom)), int(kMinZoom), int(kMaxZoom));
}

// World pixels are those of the current fractional zoom, so the result holds only until the camera
// or the widget's size changes.
QPointF SlippyMapWidget::_topLeftWorld() const
{
    return WebMercator::project(_center, _zoom) - QPointF(width() / 2.0, height() / 2.0);
}

QPointF SlippyMapWidget::toScreen(LatLng point) const
{
    return WebMercator::project(point, _zoom) - _topLeftWorld();
}

LatLng SlippyMapWidget::toCoordinate(QPointF position) const
{
    return WebMercator::unproject(position + _topLeftWorld(), _zoom);
}

void SlippyMapWidget::setCamera(MapCamera camera)
{
    _fit.reset();
    _setCamera(camera.center, camera.zoom);
}

// Leaves `_fit` alone, so fitBounds and resizeEvent can use it without losing the fit. The
// comparison comes after clamping: asking for zoom 20 while at 19 with the same centre emits
// nothing.
void SlippyMapWidget::_setCamera(LatLng center, double zoom)
{
    center.lat = std::clamp(center.lat, -WebMercator::kMaxLatitude, WebMercator::kMaxLatitude);
    center.lng = normalisedLongitude(center.lng);
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (center == _center && zoom == _zoom)
        return;
    _center = center;
    _zoom = zoom;
    _cameraMoved();
}

void SlippyMapWidget::fitBounds(const LatLngBounds &bounds, QMargins padding)
{
    // Before the first layout the size may be empty; the size hint stands in, and resizeEvent fits
    // again once the real size is known.
    const QSize viewport = size().isEmpty() ? sizeHint() : size();
    const MapCamera camera = WebMercator::fit(bounds, viewport, padding, kMinZoom, kMaxZoom);
    _setCamera(camera.center, camera.zoom);
    _fit = PendingFit{bounds, padding};
}

// Keeps the coordinate under `position` in place. In a 400 pixel wide widget, a pointer at x = 300
// is 100 right of the middle, so the new centre lies 100 world pixels left of that coordinate at
// the new zoom. The zoom is clamped first because the centre is computed for it, and the
// coordinate is read while the old zoom still applies.
void SlippyMapWidget::_zoomAround(QPointF position, double zoom)
{
    _fit.reset();
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    const LatLng fixed = toCoordinate(position);
    const QPointF world = WebMercator::project(fixed, zoom) - (position - QPointF(width() / 2.0, height() / 2.0));
    _setCamera(WebMercator::unproject(world, zoom), zoom);
}

void SlippyMapWidget::_cameraMoved()
{
    _placeMarkers();
    update();
    Q_EMIT cameraChanged(camera());
}

void SlippyMapWidget::setBackground(QColor colour)
{
    _background = colour;
    update();
}

void SlippyMapWidget::setCornerRadius(int radius, QColor outside)
{
    _cornerRadius = radius;
    _outside = outside;
    update();
}

void SlippyMapWidget::setPolygons(QList<MapPolygon> polygons)
{
    _polygons = std::move(polygons);
    update();
}

void SlippyMapWidget::setMapCursor(Qt::CursorShape shape)
{
    _cursor = shape;
    // During a drag the closed hand stays; the release then applies the stored shape.
    if (!_dragging)
        setCursor(shape);
}

void SlippyMapWidget::addMarker(QWidget *marker, LatLng at, Qt::Alignment anchor, QPoint offset)
{
    marker->setParent(this);
    // Presses and moves over a marker go to the map, so a drag or tap can start on top of one.
    marker->setAttribute(Qt::WA_TransparentForMouseEvents);
    _markers.append({marker, at, anchor, offset});
    // setParent hides a widget, so it has to be shown again.
    marker->show();
    _placeMarkers();
}

void SlippyMapWidget::moveMarker(QWidget *marker, LatLng at)
{
    for (Marker &m : _markers)
        if (m.widget == marker)
            m.at = at;
    _placeMarkers();
}

void SlippyMapWidget::removeMarker(QWidget *marker)
{
    // Also sweeps out entries whose widget was deleted elsewhere. The widget itself goes with
    // deleteLater, so it survives until control returns to the event loop.
    _markers.removeIf([marker](const Marker &m) { return !m.widget || m.widget == marker; });
    if (marker)
        marker->deleteLater();
}

// Dead entries go first because the loop dereferences each widget. Raising in list order puts
// later markers on top. A 24x32 marker anchored at its bottom, with its coordinate at (100, 100)
// and no offset, lands at (88, 68).
void SlippyMapWidget::_placeMarkers()
{
    _markers.removeIf([](const Marker &m) { return !m.widget; });
    for (const Marker &m : _markers) {
        const QSize size = m.widget->size();
        const QPointF topLeft = toScreen(m.at) + QPointF(m.offset) - anchorPoint(size, m.anchor);
        m.widget->move(topLeft.toPoint());
        m.widget->raise();
    }
}

QPolygonF SlippyMapWidget::_screenPolygon(const MapPolygon &polygon) const
{
    const QPointF origin = _topLeftWorld();
    QPolygonF out;
    out.reserve(polygon.points.size());
    for (const LatLng &p : polygon.points)
        out.append(WebMercator::project(p, _zoom) - origin);
    return out;
}

QList<qint64> SlippyMapWidget::hitTest(QPointF position) const
{
    QList<qint64> ids;
    // Walks backwards because polygons are painted in list order, so the last one is on top. Those
    // with fewer than three points are skipped here as in painting.
    for (auto it = _polygons.crbegin(); it != _polygons.crend(); ++it)
        if (it->points.size() >= 3 && WebMercator::contains(_screenPolygon(*it), position))
            ids.append(it->id);
    return ids;
}

// Uses the same tile range as _paintTiles; a change to the arithmetic in one belongs in the other
// too.
QList<TileKey> SlippyMapWidget::visibleTiles() const
{
    QList<TileKey> tiles;
    if (width() <= 0 || height() <= 0)
        return tiles;
    const int z = tileZoom();
    const double scale = std::pow(2.0, _zoom - z);
    const double span = WebMercator::kTileSize * scale;
    const QPointF tl = _topLeftWorld();
    const int count = 1 << z;
    const int x0 = int(std::floor(tl.x() / span));
    // The minus 1 takes the last visible pixel, so a tile starting exactly at the right edge is
    // not counted.
    const int x1 = int(std::floor((tl.x() + width() - 1) / span));
    // Rows are cut off at the grid's edge because the map ends there, while columns run on past it
    // and wrap around. With 4 columns, x = -1 becomes 3 and x = 5 becomes 1; adding `count` is
    // needed because % keeps the minus sign. A view wider than the world lists a tile more than
    // once.
    const int y0 = std::max(0, int(std::floor(tl.y() / span)));
    const int y1 = std::min(count - 1, int(std::floor((tl.y() + height() - 1) / span)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            tiles.append({z, ((x % count) + count) % count, y});
    return tiles;
}

void SlippyMapWidget::_paintTiles(QPainter &p)
{
    const int z = tileZoom();
    const double scale = std::pow(2.0, _zoom - z);
    const double span = WebMercator::kTileSize * scale;
    const QPointF tl = _topLeftWorld();
    const int count = 1 << z;
    const int x0 = int(std::floor(tl.x() / span));
    const int x1 = int(std::floor((tl.x() + width() - 1) / span));
    const int y0 = std::max(0, int(std::floor(tl.y() / span)));
    const int y1 = std::min(count - 1, int(std::floor((tl.y() + height() - 1) / span)));
    // At a whole zoom, tiles of the nominal size are drawn one to one and need no smoothing.
    p.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(scale - 1.0) > 1e-6);

    QSet<quint64> wanted;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Only the key is wrapped; the target rectangle uses the raw x, so repeated worlds
            // appear side by side.
            const TileKey key{z, ((x % count) + count) % count, y};
            // Whole-pixel edges from the tile grid, so neighbours meet without seams.
            const int left = int(std::floor(x * span - tl.x()));
            const int top = int(std::floor(y * span - tl.y()));
            const int right = int(std::floor((x + 1) * span - tl.x()));
            const int bottom = int(std::floor((y + 1) * span - tl.y()));
            const QRect target(left, top, right - left, bottom - top);
            if (const QImage *image = _provider->tile(key)) {
                p.drawImage(target, *image);
                continue;
            }
            wanted.insert(key.packed());
            _provider->request(key);
            // Tries the nearest parent first, so the first one cached is the sharpest available;
            // the search ends at zoom 0.
            for (int up = 1; up <= kFallbackLevels && up <= z; ++up) {
                const TileKey parent{z - up, key.x >> up, key.y >> up};
                const QImage *image = _provider->tile(parent);
                if (!image)
                    continue;
                // Cuts this tile's share out of the parent. For x = 13 and up = 2 the parent is 3
                // and the tile is its column 13 - 12 = 1; in a 256 pixel image each part is 64
                // wide, so the source starts at 64. The width serves for both axes, which relies
                // on square images.
                const double part = double(image->width()) / (1 << up);
                const QRectF source((key.x - (parent.x << up)) * part, (key.y - (parent.y << up)) * part, part, part);
                p.drawImage(QRectF(target), *image, source);
                break;
            }
        }
    }
    // Runs after the loops, when `wanted` holds every missing tile of the view; earlier it would
    // drop tiles still needed.
    _provider->retainQueued(wanted);
}

void SlippyMapWidget::_paintPolygons(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    for (const MapPolygon &polygon : _polygons) {
        if (polygon.points.size() < 3)
            continue;
        const QPolygonF outline = _screenPolygon(polygon);
        p.setPen(QPen(polygon.outline, polygon.outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(polygon.fill);
        p.drawPolygon(outline);
    }
    // Labels over every outline, so a neighbour's border never crosses a name.
    QFont font(registerAppFonts());
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    for (const MapPolygon &polygon : _polygons) {
        if (polygon.points.size() < 3 || polygon.label.isEmpty())
            continue;
        const QPointF centre = WebMercator::centroid(_screenPolygon(polygon));
        QPainterPath text;
        text.addText(0, 0, font, polygon.label);
        const QRectF box = text.boundingRect();
        // addText places the baseline at the origin, so the drawn shape is shifted by its own box
        // to centre it on the centroid.
        text.translate(centre - box.center());
        // Two soft white halos keep the name readable on any tile.
        p.setBrush(Qt::NoBrush);
        // A pen straddles the outline, so width 8 reaches 4 pixels outwards and width 4 reaches 2.
        // The dark fill comes last and covers the halves that fall inside the letters.
        p.setPen(QPen(QColor(255, 255, 255, 110), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(text);
        p.setPen(QPen(QColor(255, 255, 255, 220), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(text);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x21, 0x21, 0x21));
        p.drawPath(text);
    }
}

void SlippyMapWidget::_paintAttribution(QPainter &p)
{
    QFont font(registerAppFonts());
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const QSize textSize = metrics.size(Qt::TextSingleLine, kAttribution);
    // Clear of a rounded corner.
    const int inset = std::max(4, _cornerRadius / 2);
    // Text padding is 6 pixels at each side and 3 above and below. A corner radius of 16 gives an
    // inset of 8 from the right edge; the bottom gap stays 4.
    const QRect box(width() - textSize.width() - 12 - inset, height() - textSize.height() - 6 - 4, textSize.width() + 12,
                    textSize.height() + 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 210));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(QColor(0x42, 0x42, 0x42));
    // The credit is an English line: "©" first whatever the application's direction.
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(Qt::LeftToRight);
    p.drawText(QRectF(box), kAttribution, option);
}

void SlippyMapWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (_cornerRadius > 0) {
        // The outside colour is painted before the clip is set; everything after it, attribution
        // included, stays within the rounded shape.
        p.fillRect(rect(), _outside);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), _cornerRadius, _cornerRadius);
        p.setClipPath(rounded);
    }
    p.fillRect(rect(), _background);
    _paintTiles(p);
    _paintPolygons(p);
    _paintAttribution(p);
}

void SlippyMapWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_fit && !size().isEmpty()) {
        const MapCamera camera = WebMercator::fit(_fit->bounds, size(), _fit->padding, kMinZoom, kMaxZoom);
        _setCamera(camera.center, camera.zoom);
    }
    // Needed even when the camera did not change, since screen positions are measured from the
    // widget's middle.
    _placeMarkers();
}

void SlippyMapWidget::_updateHover(QPointF position)
{
    std::optional<MapHit> hit;
    QList<qint64> ids = hitTest(position);
    if (!ids.isEmpty())
        hit = MapHit{std::move(ids), toCoordinate(position), position};
    // The hit includes the pointer position, so each move within a polygon is reported, while
    // moves over empty map are silent after the first.
    if (hit == _hover)
        return;
    _hover = hit;
    Q_EMIT hoverChanged(_hover);
}

void SlippyMapWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    _pressAt = event->position();
    // Drag steps count from the press, so the first step past the threshold includes the distance
    // already covered and the map does not lag behind the pointer.
    _lastDragAt = event->position();
    _dragging = false;
}

void SlippyMapWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (_pressAt && (event->buttons() & Qt::LeftButton)) {
        if (!_dragging && (pos - *_pressAt).manhattanLength() > kDragThreshold) {
            _dragging = true;
            _fit.reset();
            setCursor(Qt::ClosedHandCursor);
        }
        if (_dragging) {
            const QPointF delta = pos - _lastDragAt;
            _lastDragAt = pos;
            // Subtracted because the map follows the pointer: dragging 10 pixels right moves the
            // centre 10 pixels left.
            const QPointF world = WebMercator::project(_center, _zoom) - delta;
            _setCamera(WebMercator::unproject(world, _zoom), _zoom);
        }
    }
    _updateHover(pos);
}

void SlippyMapWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The second press of a double click arrives as mouseDoubleClickEvent and sets no `_pressAt`,
    // so its release ends here and sends no second tap.
    if (event->button() != Qt::LeftButton || !_pressAt) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool wasDrag = _dragging;
    // The press state is cleared before the signal, so a receiver of tapped finds the gesture
    // finished.
    _pressAt.reset();
    _dragging = false;
    setCursor(_cursor);
    if (!wasDrag)
        Q_EMIT tapped(MapHit{hitTest(event->position()), toCoordinate(event->position()), event->position()});
}

void SlippyMapWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Goes to the next whole zoom: 11.5 to 12, 12 to 13. The small addition keeps a zoom a hair
    // below 12 from counting as 11.
    if (event->button() == Qt::LeftButton)
        _zoomAround(event->position(), std::floor(_zoom + 1e-9) + 1.0);
}

void SlippyMapWidget::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 units for a usual wheel notch; finer devices send less, so 30 units change
    // the zoom by 0.125. A purely horizontal scroll is passed on.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0.0) {
        event->ignore();
        return;
    }
    _zoomAround(event->position(), _zoom + notches * kWheelStep);
    event->accept();
}

void SlippyMapWidget::keyPressEvent(QKeyEvent *event)
{
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left: delta = {-kKeyPanPixels, 0}; break;
    case Qt::Key_Right: delta = {kKeyPanPixels, 0}; break;
    case Qt::Key_Up: delta = {0, -kKeyPanPixels}; break;
    case Qt::Key_Down: delta = {0, kKeyPanPixels}; break;
    case Qt::Key_Plus:
    // Rounds before stepping, so from 11.5 plus goes to 13 and minus to 11. _zoomAround drops the
    // fit itself, hence the early return.
    case Qt::Key_Equal: _zoomAround(rect().center(), std::round(_zoom) + 1.0); return;
    case Qt::Key_Minus: _zoomAround(rect().center(), std::round(_zoom) - 1.0); return;
    default: QWidget::keyPressEvent(event); return;
    }
    _fit.reset();
    const QPointF world = WebMercator::project(_center, _zoom) + delta;
    _setCamera(WebMercator::unproject(world, _zoom), _zoom);
}

void SlippyMapWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (_hover) {
        _hover.reset();
        Q_EMIT hoverChanged(_hover);
    }
}

} // namespace velmora
