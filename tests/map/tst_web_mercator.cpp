/*
 * Checks the map's projection maths with plain numbers: no map is drawn and no tile is fetched.
 * Points go from degrees to tiles and to world pixels and back, and the camera that fits some
 * bounds is checked by projecting their corners again at its zoom. Polygon tests and centroids
 * work on flat points, where y grows downwards. The slots share no state, so they can run alone or
 * in any order; two of them take their rows from the matching _data slot.
 */
#include "ui/map/web_mercator.h"

#include <QTest>

using namespace velmora;

// Lets LatLng be a column type of a data table, whose cells are stored by meta type. The macro has
// to stand outside the namespace.
Q_DECLARE_METATYPE(velmora::LatLng)

class TestWebMercator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tiles of the standard scheme, checked against the scheme's own formula by hand.
    void findsTiles_data()
    {
        QTest::addColumn<LatLng>("point");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("origin z0") << LatLng{0, 0} << 0 << 0 << 0;
        // The point lies on the corner shared by all four tiles, and a shared edge belongs to the
        // tile east and south of it: 0.5 * 2 = 1 on both axes.
        QTest::newRow("origin z1") << LatLng{0, 0} << 1 << 1 << 1;
        QTest::newRow("north-west z1") << LatLng{10, -10} << 1 << 0 << 0;
        // For x: (51.3890 + 180) / 360 * 1024 = 658.17, cut down to 658.
        QTest::newRow("tehran z10") << LatLng{35.6892, 51.3890} << 10 << 658 << 403;
        QTest::newRow("tehran z16") << LatLng{35.6892, 51.3890} << 16 << 42123 << 25804;
        QTest::newRow("zurich z10") << LatLng{47.3686498, 8.5391825} << 10 << 536 << 358;
        QTest::newRow("zurich z16") << LatLng{47.3686498, 8.5391825} << 16 << 34322 << 22951;
        QTest::newRow("sydney z12") << LatLng{-33.8688, 151.2093} << 12 << 3768 << 2457;
        // Unclamped, latitude 89.9 would give row -5, which no tile has; x is 359.99 / 360 * 8 =
        // 7.9998, still column 7.
        QTest::newRow("beyond the pole clamps") << LatLng{89.9, 179.99} << 3 << 7 << 0;
    }
    void findsTiles()
    {
        QFETCH(LatLng, point);
        QFETCH(int, zoom);
        const TileKey tile = WebMercator::tileAt(point, zoom);
        QCOMPARE(tile.z, zoom);
        QTEST(tile.x, "x");
        QTEST(tile.y, "y");
    }

    void projectsBothWays()
    {
        const LatLng tehran{35.6892, 51.3890};
        for (double zoom : {0.0, 10.0, 13.4, 19.0}) {
            const QPointF px = WebMercator::project(tehran, zoom);
            const LatLng back = WebMercator::unproject(px, zoom);
            QVERIFY(qAbs(back.lat - tehran.lat) < 1e-9);
            QVERIFY(qAbs(back.lng - tehran.lng) < 1e-9);
        }
        // One zoom level doubles every distance.
        const QPointF a = WebMercator::project(tehran, 12);
        const QPointF b = WebMercator::project(tehran, 13);
        // This holds for the coordinates themselves, as world pixels count from the map's
        // north-west corner.
        QVERIFY(qAbs(b.x() - 2 * a.x()) < 1e-6);
        QVERIFY(qAbs(b.y() - 2 * a.y()) < 1e-6);
        const LatLng origin = WebMercator::tileOrigin({10, 658, 403});
        // The origin lies on the border with the neighbouring tiles, where rounding could pick
        // either side, so the point is moved slightly south and east into the tile.
        QCOMPARE(WebMercator::tileAt({origin.lat - 1e-6, origin.lng + 1e-6}, 10), (TileKey{10, 658, 403}));
    }

    // The bounds fill the free area along their tighter side and sit in its middle.
    void fitsBounds()
    {
        const LatLngBounds bounds{35.726519, 51.382695, 35.777681, 51.423305}; // the seed store's zones
        const QSize viewport(1000, 700);
        const QMargins padding(24, 120, 24, 110);
        const MapCamera camera = WebMercator::fit(bounds, viewport, padding);
        const QPointF centre = WebMercator::project(camera.center, camera.zoom);
        // World pixel at the viewport's top left corner; subtracting it turns world pixels into
        // viewport ones.
        const QPointF topLeft = centre - QPointF(viewport.width() / 2.0, viewport.height() / 2.0);
        const QPointF nw = WebMercator::project({bounds.north, bounds.west}, camera.zoom) - topLeft;
        const QPointF se = WebMercator::project({bounds.south, bounds.east}, camera.zoom) - topLeft;
        // Left and right padding make 48, top and bottom 230, which leaves 952 by 470.
        const double freeW = viewport.width() - 48;
        const double freeH = viewport.height() - 230;
        // Inside the free area, touching it on one axis.
        QVERIFY(nw.x() >= 24 - 0.5 && se.x() <= 24 + freeW + 0.5);
        QVERIFY(nw.y() >= 120 - 0.5 && se.y() <= 120 + freeH + 0.5);
        const bool fillsWidth = qAbs((se.x() - nw.x()) - freeW) < 0.5;
        const bool fillsHeight = qAbs((se.y() - nw.y()) - freeH) < 0.5;
        QVERIFY(fillsWidth || fillsHeight);
        // Centred in the free area.
        QVERIFY(qAbs((nw.x() + se.x()) / 2 - (24 + freeW / 2)) < 0.5);
        // The free area's middle is at 120 + 235 = 355, not the viewport's 350, so the camera's
        // centre is not that of the bounds.
        QVERIFY(qAbs((nw.y() + se.y()) / 2 - (120 + freeH / 2)) < 0.5);
        QVERIFY(camera.zoom > 12 && camera.zoom < 15);

        // Twice the viewport is one zoom level more.
        const MapCamera larger = WebMercator::fit(bounds, QSize(2000, 1400), QMargins());
        // No padding here: a fixed 230 would leave heights of 470 and 1170, which is not a
        // doubling.
        const MapCamera smaller = WebMercator::fit(bounds, QSize(1000, 700), QMargins());
        QVERIFY(qAbs(larger.zoom - smaller.zoom - 1.0) < 1e-9);
        // A single point is shown at the highest zoom allowed.
        const MapCamera point = WebMercator::fit({35.7, 51.4, 35.7, 51.4}, viewport, padding, 0, 19);
        QCOMPARE(point.zoom, 19.0);
    }

    void testsPointsInPolygons_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("centre") << QPointF(5, 5) << true;
        QTest::newRow("outside right") << QPointF(11, 5) << false;
        // Inside the outer square but not the shape, so a test of the bounding box alone would
        // fail here.
        QTest::newRow("in the notch") << QPointF(5, 9) << false;
        QTest::newRow("left arm") << QPointF(2, 9) << true;
        QTest::newRow("right arm") << QPointF(8, 9) << true;
        QTest::newRow("far away") << QPointF(-100, -100) << false;
        QTest::newRow("above") << QPointF(5, -0.1) << false;
    }
    void testsPointsInPolygons()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        // A square with a notch cut into its bottom edge (concave).
        const QPolygonF shape{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(6, 10),
                              QPointF(6, 7), QPointF(4, 7), QPointF(4, 10), QPointF(0, 10)};
        QCOMPARE(WebMercator::contains(shape, point), inside);
        // Two points enclose nothing, so even a point on their line is outside.
        QCOMPARE(WebMercator::contains(QPolygonF{QPointF(0, 0), QPointF(1, 1)}, QPointF(0.5, 0.5)), false);
    }

    void findsCentroids()
    {
        const QPointF c = WebMercator::centroid(QPolygonF{QPointF(0, 0), QPointF(4, 0), QPointF(4, 2), QPointF(0, 2)});
        QCOMPARE(c, QPointF(2, 1));
        // An L: the centroid leans towards the bigger part.
        const QPointF l = WebMercator::centroid(
            QPolygonF{QPointF(0, 0), QPointF(6, 0), QPointF(6, 2), QPointF(2, 2), QPointF(2, 6), QPointF(0, 6)});
        // Areas 12 at (3, 1) and 8 at (1, 4) give (2.2, 2.2).
        QVERIFY(l.x() < 3 && l.y() < 3);
        // No area: the mean of the points.
        QCOMPARE(WebMercator::centroid(QPolygonF{QPointF(0, 0), QPointF(2, 2), QPointF(4, 4)}), QPointF(2, 2));
    }

    void boundsAroundPoints()
    {
        QVERIFY(!LatLngBounds::around({}));
        // The first point is inside the range of the others on both axes, so every side has to
        // come from a later point.
        const auto b = LatLngBounds::around({{35.7, 51.4}, {35.6, 51.5}, {35.8, 51.3}});
        QVERIFY(b);
        QCOMPARE(b->south, 35.6);
        QCOMPARE(b->north, 35.8);
        QCOMPARE(b->west, 51.3);
        QCOMPARE(b->east, 51.5);
    }
};

QTEST_GUILESS_MAIN(TestWebMercator)
#include "tst_web_mercator.moc"
