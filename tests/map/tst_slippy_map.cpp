#include "ui/map/slippy_map_widget.h"
#include "support/event_waits.h"
#include "ui/map/tile_provider.h"
#include "ui/theme/app_theme.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace velmora;

namespace {

const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);
const LatLng kTehran{35.7575, 51.4096};

// A map over the simulator's tiles, shown in a window of its own.
struct Fixture {
    owner_sim::Simulator sim;
    std::unique_ptr<TileProvider> provider;
    std::unique_ptr<SlippyMapWidget> map;

    explicit Fixture(qint64 cacheBytes = TileProvider::kDefaultCacheBytes, int retryAfterMs = 50, QSize size = {512, 384},
                     ElapsedSource elapsed = steadyElapsed())
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        provider = std::make_unique<TileProvider>(
            TileSource{sim.baseUrl().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png"), QStringLiteral("app.velmora.test")},
            cacheBytes, retryAfterMs, std::move(elapsed));
        map = std::make_unique<SlippyMapWidget>(provider.get());
        map->resize(size);
        map->setCamera({kTehran, 14});
        map->show();
        if (!QTest::qWaitForWindowExposed(map.get()))
            qWarning("map not exposed");
    }

    [[nodiscard]] QList<owner_sim::LoggedRequest> tileRequests() const
    {
        QList<owner_sim::LoggedRequest> out;
        for (const auto &r : sim.requestLog())
            if (r.path.startsWith(QStringLiteral("/tiles/")))
                out.append(r);
        return out;
    }
    [[nodiscard]] bool allVisibleCached() const
    {
        for (const TileKey &t : map->visibleTiles())
            if (!provider->tile(t))
                return false;
        return true;
    }
};

void send(QWidget *w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void drag(QWidget *w, QPointF from, QPointF to)
{
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i)
        send(w, QEvent::MouseMove, from + (to - from) * i / 5.0, Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void click(QWidget *w, QPointF at)
{
    send(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void hover(QWidget *w, QPointF at)
{
    send(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

bool near(LatLng a, LatLng b, double tolerance = 1e-7)
{
    return qAbs(a.lat - b.lat) < tolerance && qAbs(a.lng - b.lng) < tolerance;
}

MapPolygon square(qint64 id, QPointF topLeft, double side, const SlippyMapWidget &map, QColor colour)
{
    MapPolygon p;
    p.id = id;
    p.points = {map.toCoordinate(topLeft), map.toCoordinate(topLeft + QPointF(side, 0)),
                map.toCoordinate(topLeft + QPointF(side, side)), map.toCoordinate(topLeft + QPointF(0, side))};
    p.outline = colour;
    p.outlineWidth = 3;
    p.fill = QColor(colour.red(), colour.green(), colour.blue(), 97);
    return p;
}

} // namespace

class TestSlippyMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyAppTheme(*qApp); }

    // Every visible tile is fetched once, from the configured address, naming the map and the application.
    void loadsTheVisibleTiles()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.allVisibleCached(), test_support::kEventWaitMs);
        for (int i = 0; i < 3; ++i) {
            f.map->repaint();
            QTest::qWait(10);
        }
        const auto requests = f.tileRequests();
        const QList<TileKey> visible = f.map->visibleTiles();
        QCOMPARE(requests.size(), visible.size());
        for (const auto &r : requests)
            QCOMPARE(r.header("user-agent"), QByteArray("VelmoraMap (app.velmora.test)"));
        const TileKey first = WebMercator::tileAt(f.map->toCoordinate(QPointF(1, 1)), 14);
        QVERIFY(std::any_of(requests.begin(), requests.end(), [&](const owner_sim::LoggedRequest &r) {
            return r.path == QStringLiteral("/tiles/14/%1/%2.png").arg(first.x).arg(first.y);
        }));
        QCOMPARE(f.provider->urlFor({3, 4, 5}).path(), QStringLiteral("/tiles/3/4/5.png"));
    }

    // The cache holds at most its size in pictures, dropping the least recently drawn.
    void boundsTheCache()
    {
        Fixture f(600 * 1024); // two 256-pixel tiles
        QSignalSpy loaded(f.provider.get(), &TileProvider::tileLoaded);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= f.map->visibleTiles().size(), test_support::kEventWaitMs);
        QVERIFY(f.map->visibleTiles().size() > 2);
        QVERIFY(f.provider->cachedCount() <= 2);
        QVERIFY(f.provider->cachedBytes() <= f.provider->cacheLimitBytes());
        QVERIFY(f.provider->cachedCount() >= 1);
    }

    // A failed tile is not asked for again at once, only after the pause.
    void pausesAfterAFailure()
    {
        // The pause on a clock the test moves.
        auto ms = std::make_shared<qint64>(0);
        Fixture f(TileProvider::kDefaultCacheBytes, 300, QSize(200, 200), [ms] { return *ms; });
        QTRY_VERIFY_WITH_TIMEOUT(f.allVisibleCached(), test_support::kEventWaitMs);
        const TileKey tile{15, 100, 200};
        owner_sim::ScriptedAnswer broken;
        broken.status = 503;
        f.sim.pushAnswer("GET", QStringLiteral("/tiles/15/100/200.png"), broken);
        f.sim.clearRequestLog();
        QSignalSpy failed(f.provider.get(), &TileProvider::tileFailed);
        f.provider->request(tile);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, test_support::kEventWaitMs);
        *ms += 299;
        f.provider->request(tile);
        // A request sent would reach the simulator within a few turns of the loop; 50 ms is many.
        QTest::qWait(50);
        QCOMPARE(f.tileRequests().size(), 1);
        *ms += 1;
        QSignalSpy loaded(f.provider.get(), &TileProvider::tileLoaded);
        f.provider->request(tile);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, test_support::kEventWaitMs);
        QCOMPARE(f.tileRequests().size(), 2);
        QVERIFY(f.provider->tile(tile));
    }

    // Dragging keeps the coordinate under the pointer; the wheel zooms around the pointer.
    void pansAndZooms()
    {
        Fixture f;
        const QPointF from(100, 100);
        const LatLng grabbed = f.map->toCoordinate(from);
        QSignalSpy tapped(f.map.get(), &SlippyMapWidget::tapped);
        drag(f.map.get(), from, QPointF(300, 250));
        QVERIFY(near(f.map->toCoordinate(QPointF(300, 250)), grabbed));
        QCOMPARE(tapped.count(), 0); // a drag is not a tap
        QCOMPARE(f.map->camera().zoom, 14.0);

        const QPointF pointer(400, 80);
        const LatLng under = f.map->toCoordinate(pointer);
        QWheelEvent wheel(pointer, f.map->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.map.get(), &wheel);
        QCOMPARE(f.map->camera().zoom, 14.5);
        QVERIFY(near(f.map->toCoordinate(pointer), under));
        QCOMPARE(f.map->tileZoom(), 15); // the nearest whole zoom, scaled down

        QWheelEvent out(pointer, f.map->mapToGlobal(pointer), QPoint(), QPoint(0, -480), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.map.get(), &out);
        QCOMPARE(f.map->camera().zoom, 12.5);
        f.map->setCamera({kTehran, 30});
        QCOMPARE(f.map->camera().zoom, SlippyMapWidget::kMaxZoom);
        QTest::keyClick(f.map.get(), Qt::Key_Minus);
        QCOMPARE(f.map->camera().zoom, 18.0);
    }

    void fitsBoundsInTheWidget()
    {
        Fixture f;
        const LatLngBounds bounds{35.72, 51.38, 35.78, 51.43};
        f.map->fitBounds(bounds, QMargins(24, 120, 24, 110));
        const QPointF nw = f.map->toScreen({bounds.north, bounds.west});
        const QPointF se = f.map->toScreen({bounds.south, bounds.east});
        QVERIFY(nw.x() >= 23.5 && nw.y() >= 119.5);
        QVERIFY(se.x() <= f.map->width() - 23.5 && se.y() <= f.map->height() - 109.5);
        QVERIFY(qAbs(se.x() - nw.x() - (f.map->width() - 48)) < 0.5 || qAbs(se.y() - nw.y() - (f.map->height() - 230)) < 0.5);
    }

    // The fit follows resizes until the user moves the map.
    void keepsTheFitUntilMoved()
    {
        Fixture f;
        const LatLngBounds bounds{35.72, 51.38, 35.78, 51.43};
        f.map->fitBounds(bounds);
        f.map->resize(800, 600);
        const MapCamera expected = WebMercator::fit(bounds, QSize(800, 600), QMargins());
        QVERIFY(qAbs(f.map->camera().zoom - expected.zoom) < 1e-9);
        drag(f.map.get(), QPointF(100, 100), QPointF(150, 120));
        const MapCamera moved = f.map->camera();
        f.map->resize(600, 500);
        QCOMPARE(f.map->camera().zoom, moved.zoom);
        QVERIFY(f.map->camera().center == moved.center);
    }

    // Hover and taps report the polygons under the pointer, the topmost first.
    void hitTestsPolygons()
    {
        Fixture f;
        QList<MapPolygon> polygons{square(1, QPointF(50, 50), 200, *f.map, Qt::red),
                                   square(2, QPointF(150, 150), 200, *f.map, Qt::blue)};
        MapPolygon line = square(3, QPointF(300, 20), 60, *f.map, Qt::green);
        line.points.resize(2); // too few points: neither drawn nor hit
        polygons.append(line);
        f.map->setPolygons(polygons);

        QCOMPARE(f.map->hitTest(QPointF(100, 100)), QList<qint64>{1});
        QCOMPARE(f.map->hitTest(QPointF(200, 200)), (QList<qint64>{2, 1}));
        QVERIFY(f.map->hitTest(QPointF(320, 40)).isEmpty());
        QVERIFY(f.map->hitTest(QPointF(450, 40)).isEmpty());

        QSignalSpy hovered(f.map.get(), &SlippyMapWidget::hoverChanged);
        hover(f.map.get(), QPointF(100, 100));
        QCOMPARE(hovered.count(), 1);
        auto hit = hovered.last().at(0).value<std::optional<MapHit>>();
        QVERIFY(hit);
        QCOMPARE(hit->ids, QList<qint64>{1});
        QCOMPARE(hit->position, QPointF(100, 100));
        QVERIFY(near(hit->coordinate, f.map->toCoordinate(QPointF(100, 100))));
        hover(f.map.get(), QPointF(100, 100)); // nothing new
        QCOMPARE(hovered.count(), 1);
        hover(f.map.get(), QPointF(460, 40));
        QVERIFY(!hovered.last().at(0).value<std::optional<MapHit>>());
        hover(f.map.get(), QPointF(210, 210));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.map.get(), &leave);
        QVERIFY(!hovered.last().at(0).value<std::optional<MapHit>>());

        QSignalSpy tapped(f.map.get(), &SlippyMapWidget::tapped);
        click(f.map.get(), QPointF(200, 200));
        QCOMPARE(tapped.count(), 1);
        QCOMPARE(tapped.last().at(0).value<MapHit>().ids, (QList<qint64>{2, 1}));
        click(f.map.get(), QPointF(470, 360));
        QVERIFY(tapped.last().at(0).value<MapHit>().ids.isEmpty());
    }

    void markersFollowTheCamera()
    {
        Fixture f;
        auto *marker = new QLabel(QStringLiteral("x"));
        marker->setFixedSize(40, 20);
        const LatLng at = f.map->toCoordinate(QPointF(200, 150));
        f.map->addMarker(marker, at, Qt::AlignTop | Qt::AlignHCenter, QPoint(0, 10));
        QCOMPARE(marker->geometry().topLeft(), QPoint(180, 160));
        QVERIFY(marker->testAttribute(Qt::WA_TransparentForMouseEvents));
        drag(f.map.get(), QPointF(10, 10), QPointF(60, 30));
        QCOMPARE(marker->geometry().topLeft(), QPoint(230, 180));
        f.map->moveMarker(marker, f.map->toCoordinate(QPointF(100, 100)));
        QCOMPARE(marker->geometry().topLeft(), QPoint(80, 110));
        f.map->removeMarker(marker);
        QTRY_VERIFY(f.map->findChildren<QLabel *>().isEmpty());
    }

    // The picture: tiles from the simulator, two outlines with their names and the credit.
    void picture()
    {
        Fixture f(TileProvider::kDefaultCacheBytes, 50, QSize(640, 420));
        QList<MapPolygon> polygons{square(1, QPointF(90, 90), 220, *f.map, QColor(0x4C, 0xAF, 0x50)),
                                   square(2, QPointF(330, 140), 180, *f.map, QColor(0x21, 0x96, 0xF3))};
        polygons[0].label = QStringLiteral("ونک و ملاصدرا");
        polygons[1].label = QStringLiteral("یوسف‌آباد");
        f.map->setPolygons(polygons);
        QTRY_VERIFY_WITH_TIMEOUT(f.allVisibleCached(), test_support::kEventWaitMs);
        QDir().mkpath(kScreens);
        const QImage image = f.map->grab().toImage();
        QVERIFY(image.save(kScreens + QStringLiteral("/map-widget.png")));
        // The tiles are drawn (not the plain background), and so is the attribution box.
        QVERIFY(image.pixelColor(5, 5) != QColor(0xE0, 0xE0, 0xE0));
        QVERIFY(image.pixelColor(image.width() - 8, image.height() - 8).red() > 240);
    }
};

QTEST_MAIN(TestSlippyMap)
#include "tst_slippy_map.moc"
