/*
 * Drives the delivery coverage screen through a real window, from the first load to saving or
 * leaving. The fixture queues canned answers if asked, builds the screen over a cubit of its own
 * and shows the window; a test then waits for the load, sends clicks, keys or mouse events, and
 * reads the result back from the widgets, the cubit's state and the logged requests. Zone
 * positions come from the map's current camera, so the map must be laid out before they are read.
 * Where a test expects nothing to happen it first lets the event loop run, since an absence cannot
 * be polled for.
 */
#include "coverage_view_support.h"
#include "support/event_waits.h"

#include "features/stores/domain/delivery_coverage_texts.h"
#include "features/stores/view/delivery_coverage_screen.h"
#include "features/stores/view/store_schedule_controls.h"
#include "features/stores/view/zone_settings_sheet.h"
#include "ui/map/slippy_map_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

using namespace coverage_view;
namespace T = coverage_texts;

namespace {

// The window's layout makes the window the screen's parent, so `screen` is a plain pointer nobody
// here deletes. The screen owns its cubit; the tile source stays with the fixture and is lent by
// address.
struct ScreenFixture : ViewFixture {
    DeliveryCoverageScreen *screen = nullptr;

    // `prepare` runs while `screen` is still null. It is there to queue answers, which have to be
    // in place before the screen asks for its zones; it must not touch the screen.
    explicit ScreenFixture(qint64 store = kZoneStore, QSize size = {1280, 800},
                           const std::function<void(ScreenFixture &)> &prepare = {})
        : ViewFixture(size)
    {
        if (prepare)
            prepare(*this);
        screen = new DeliveryCoverageScreen(std::make_unique<DeliveryCoverageCubit>(repository, store), &tiles);
        window->layout()->addWidget(screen);
        show();
    }
    // Wants both the data in the state and page 2 of the stack on show, so that a test does not
    // look for widgets while another page is in front. Page 1 is the one a failed load ends on.
    [[nodiscard]] bool loaded() const
    {
        return screen->cubit().state().coverage && screen->findChild<QStackedWidget *>()->currentIndex() == 2;
    }
    // Null when no zone has an outline to draw, even after a good load. middleOf(), mouse() and
    // tap() use it unchecked, so they need a coverage with drawn zones.
    [[nodiscard]] SlippyMapWidget *map() const { return screen->coverageMap()->map(); }
    [[nodiscard]] bool tilesShown() const
    {
        // Without a map this answers false, so a test polling it times out instead of crashing.
        // One tile that has not arrived is enough for false.
        if (!map())
            return false;
        for (const TileKey &t : map()->visibleTiles())
            if (!tiles.tile(t))
                return false;
        return true;
    }
    // The screen position of a zone's middle.
    [[nodiscard]] QPointF middleOf(qint64 zoneId) const
    {
        // The id must be in the loaded coverage, as the pointer is not checked. The outline is
        // projected first and its centroid taken in the map widget's own pixels, which is what
        // mouse() expects. The result holds for the present camera and size, so ask again after
        // either changes.
        const DeliveryZone *z = screen->cubit().state().coverage->zone(zoneId);
        QPolygonF outline;
        for (const auto &p : z->polygon)
            outline << map()->toScreen({p.lat, p.lng});
        return WebMercator::centroid(outline);
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::NoButton,
               Qt::MouseButton button = Qt::NoButton) const
    {
        // `button` is the one that caused the event and `buttons` those held during it. The event
        // goes straight to the map, past the search for the widget under the pointer, so a box
        // lying over the map cannot catch it. sendEvent() returns after the handler has run, and
        // the effect can be checked on the next line.
        QMouseEvent e(type, at, map()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(map(), &e);
    }
    void tap(QPointF at) const
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        // By the time of a release the button is no longer held, so the held set is empty while
        // the cause is still the left button. Both events share one point, which keeps the gesture
        // a tap and not a drag.
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton);
    }
    void setWidthOfMap(int target)
    {
        // The window is resized by what the map is off: a map of 930 with a target of 900 takes 30
        // from the window. Events are processed so that the layout settles before the next
        // measurement. After five passes it gives up silently, so the caller has to compare the
        // width itself.
        for (int i = 0; i < 5 && screen->coverageMap()->width() != target; ++i) {
            window->resize(window->width() + target - screen->coverageMap()->width(), window->height());
            QApplication::processEvents();
        }
    }
};

// Makes a zone with exactly `points` corners as latitude and longitude pairs. The corners zigzag:
// i % 2 picks the latitude and i / 2 the longitude, so four give (35.75, 51.40), (35.76, 51.40),
// (35.75, 51.41), (35.76, 51.41). That outline crosses itself, which is fine where the number of
// points is what counts. Zero gives an empty array.
Json polygonZone(qint64 id, int points)
{
    Json polygon = Json::array();
    for (int i = 0; i < points; ++i)
        polygon.push_back(Json::array({35.75 + 0.01 * (i % 2), 51.40 + 0.01 * (i / 2)}));
    return Json{{"id", id}, {"name", "منطقه " + std::to_string(id)}, {"enabled", true}, {"delivery_fee", 1000},
                {"polygon", polygon}};
}

} // namespace

class TestDeliveryCoverageScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both settings are for the whole process and come before the first widget. With animations
    // off, a dialog is not caught halfway in a saved picture or a visibility check.
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    // The simulator's zones of the store's city, over the simulator's tiles.
    void showsTheZonesOnTheMap()
    {
        ScreenFixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        DeliveryCoverageMap *cover = f.screen->coverageMap();
        QVERIFY(cover->isWide());
        QCOMPARE(f.text(QStringLiteral("coverage-type-title")), QStringLiteral("پوشش ارسال در تهران"));
        // Of the four zones, 11 and 12 deliver while 13 and 14 are off, hence 2.
        QCOMPARE(f.text(QStringLiteral("coverage-counter")), QStringLiteral("2 از حداقل 1 منطقه فعال"));
        QVERIFY(f.find<QPushButton>(QStringLiteral("coverage-type-zone"))->isChecked());
        QVERIFY(!f.find<QWidget>(QStringLiteral("coverage-radius-box"))->isVisible());
        QVERIFY(f.find<QWidget>(QStringLiteral("coverage-map-hint"))->isVisible());
        QCOMPARE(f.text(QStringLiteral("coverage-zone-11-subtitle")), QStringLiteral("25,000 تومان"));
        QCOMPARE(f.text(QStringLiteral("coverage-zone-13-subtitle")), T::kDeliveryOff);
        // The panel stands on the right of the map.
        QVERIFY(f.find<QWidget>(QStringLiteral("coverage-panel-scroll"))->x() > f.find<QWidget>(QStringLiteral("coverage-map-area"))->x());
        QCOMPARE(f.find<QWidget>(QStringLiteral("coverage-panel-scroll"))->width(), DeliveryCoverageMap::kPanelWidth);

        // The polygons come in the order of the zones, so index 0 is zone 11 and index 2 is zone
        // 13. A zone that delivers has the thick outline and the stronger fill, one that is off
        // the thin and faint ones. Alpha is compared with a tolerance because QColor stores it
        // rounded to whole steps.
        const QList<MapPolygon> drawn = f.map()->polygons();
        QCOMPARE(drawn.size(), 4);
        QCOMPARE(drawn[0].outline, QColor(0x4C, 0xAF, 0x50));
        QCOMPARE(drawn[0].outlineWidth, 3.0);
        QVERIFY(qAbs(drawn[0].fill.alphaF() - 0.38) < 0.01);
        QCOMPARE(drawn[2].outline, QColor(0xFF, 0x98, 0x00)); // "FF9800" without "#"
        QCOMPARE(drawn[2].outlineWidth, 1.5);
        QVERIFY(qAbs(drawn[2].fill.alphaF() - 0.09) < 0.01);
        QCOMPARE(drawn[3].outline, QColor(0xFD, 0x5E, 0x63)); // no colour: the brand's
        QCOMPARE(drawn[1].label, QStringLiteral("یوسف‌آباد"));

        // Every zone is inside the map, clear of the fit margins.
        QTRY_VERIFY(f.map()->width() > 0);
        // Lets pending layout and camera work run before positions are read, since toScreen()
        // depends on both.
        QTest::qWait(20);
        for (const DeliveryZone &z : f.screen->cubit().state().coverage->zones)
            for (const auto &p : z.polygon) {
                const QPointF at = f.map()->toScreen({p.lat, p.lng});
                // The bounds are wider at the top and bottom than at the sides: on a map 600 high,
                // y has to lie between 119 and 491.
                QVERIFY(at.x() >= 23 && at.x() <= f.map()->width() - 23);
                QVERIFY(at.y() >= 119 && at.y() <= f.map()->height() - 109);
            }
        // The picture is saved after the tiles have come, or it would show a half-empty map.
        QTRY_VERIFY_WITH_TIMEOUT(f.tilesShown(), test_support::kEventWaitMs);
        f.save(QStringLiteral("coverage-zones"));

        // The hint is a white pill: white across the middle of both round ends, the page (and
        // the soft shadow) showing at its four corners.
        QWidget *hint = f.find<QWidget>(QStringLiteral("coverage-map-hint"));
        const QImage shot = f.window->grab().toImage();
        const QRect r(hint->mapTo(f.window.get(), QPoint(0, 0)), hint->size());
        // Takes a point in window coordinates and returns the brightness there, 0 to 255. The
        // grabbed image is in device pixels, so the point is scaled first: at a ratio of 2, (100,
        // 50) reads pixel (200, 100).
        const auto lightness = [&shot](QPoint p) {
            return QColor(shot.pixel((QPointF(p) * shot.devicePixelRatio()).toPoint())).lightness();
        };
        // QRect's right and bottom are the last column and row inside, so all four points belong
        // to the hint's own rectangle. Square corners would be white here and fail.
        for (QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            QVERIFY2(lightness(corner) < 250, qPrintable(QStringLiteral("corner %1,%2: %3").arg(corner.x()).arg(corner.y()).arg(lightness(corner))));
        for (QPoint end : {QPoint(r.left() + 2, r.center().y()), QPoint(r.right() - 2, r.center().y())})
            QVERIFY2(lightness(end) >= 252, qPrintable(QStringLiteral("end %1,%2: %3").arg(end.x()).arg(end.y()).arg(lightness(end))));
        // Its shadow shows below it, uncut, and the zones' heading stands 20 below it.
        const QPoint below(r.center().x(), r.bottom() + 2);
        // The shadow fades with distance, so the nearer row must be darker than the one 8 pixels
        // on. If the shadow were cut off at the hint's edge, both would have the page's colour and
        // the strict comparison would fail.
        QVERIFY2(lightness(below) < lightness(below + QPoint(0, 8)),
                 qPrintable(QStringLiteral("%1 below, %2 further").arg(lightness(below)).arg(lightness(below + QPoint(0, 8)))));
        QWidget *heading = f.find<QWidget>(QStringLiteral("coverage-zones-heading"));
        // bottom() is the last row of the hint, so the 1 leads to the first row below it: with a
        // bottom of 139, the heading has to start at 160.
        QCOMPARE(heading->mapTo(f.window.get(), QPoint(0, 0)).y() - (r.bottom() + 1), 20);
    }

    // Over a zone the fee box follows the pointer, 10 pixels below it; taps open the zone.
    void hoverAndTapInZoneMode()
    {
        ScreenFixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QTest::qWait(20);
        QCOMPARE(f.map()->cursor().shape(), Qt::PointingHandCursor);
        const QPointF middle = f.middleOf(12);
        f.mouse(QEvent::MouseMove, middle);
        QCOMPARE(f.screen->coverageMap()->hoveredZone(), std::optional<qint64>(12));
        auto *tip = f.find<QLabel>(QStringLiteral("coverage-fee-tooltip"));
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->text(), QStringLiteral("35,000 تومان"));
        QCOMPARE(tip->size(), QSize(190, 48));
        // For a pointer at (400, 300) the box belongs at left 305, top 310: centred by half its
        // width of 190 and 10 below. The pointer is in map coordinates and geometry() in those of
        // the box's parent, so the two must share an origin. One pixel is allowed because the
        // centroid is fractional.
        QVERIFY(qAbs(tip->geometry().top() - (middle.y() + 10)) <= 1);
        QVERIFY(qAbs(tip->geometry().x() + 95 - middle.x()) <= 1);
        QTRY_VERIFY_WITH_TIMEOUT(f.tilesShown(), test_support::kEventWaitMs);
        f.save(QStringLiteral("coverage-hover"));
        f.mouse(QEvent::MouseMove, f.middleOf(14));
        QCOMPARE(tip->text(), T::kDeliveryOff);
        // Near the corner no zone can be hit, as the fitted outlines keep at least 23 pixels from
        // the sides.
        f.mouse(QEvent::MouseMove, QPointF(5, 5));
        QVERIFY(!tip->isVisible());

        f.tap(f.middleOf(13));
        QTRY_VERIFY(f.surface());
        auto *sheet = qobject_cast<ZoneSettingsSheet *>(f.surface()->content());
        QVERIFY(sheet);
        QCOMPARE(f.text(QStringLiteral("zone-settings-title")), QStringLiteral("جردن و آرژانتین"));
        f.save(QStringLiteral("coverage-zone-sheet"));
        // Zone 13 kept its fee of 40,000 while it was off, so switching it on passes the sheet's
        // checks with nothing typed. The count of active zones goes from 2 to 3.
        sheet->enabledSwitch()->click();
        sheet->applyButton()->click();
        QTRY_VERIFY(!f.surface());
        QTRY_COMPARE(f.text(QStringLiteral("coverage-zone-13-subtitle")), QStringLiteral("40,000 تومان"));
        QCOMPARE(f.text(QStringLiteral("coverage-counter")), QStringLiteral("3 از حداقل 1 منطقه فعال"));
        QVERIFY(f.screen->cubit().state().isDirty);
        // The camera stayed where it was.
        const MapCamera camera = f.map()->camera();
        // Any edit gives the map a new state to show. It must not fit the zones again on that, or
        // the user would lose their pan and zoom with each change.
        f.screen->cubit().setRadius(10);
        QCOMPARE(f.map()->camera(), camera);
    }

    // The same hover and tap that work in zone mode must do nothing here. The zones are still in
    // the state, so middleOf() can aim at one.
    void radiusModeIgnoresTheMap()
    {
        ScreenFixture f(kPlatformStore);
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QTest::qWait(20);
        QVERIFY(f.find<QPushButton>(QStringLiteral("coverage-type-radius"))->isChecked());
        QCOMPARE(f.text(QStringLiteral("coverage-counter")), QStringLiteral("2 منطقه فعال"));
        QVERIFY(!f.find<QWidget>(QStringLiteral("coverage-map-hint"))->isVisible());
        QVERIFY(!f.find<QWidget>(QStringLiteral("coverage-zone-list"))->isVisible());
        QCOMPARE(f.find<AppTextField>(QStringLiteral("coverage-radius"))->text(), QStringLiteral("4000"));
        QCOMPARE(f.map()->cursor().shape(), Qt::ArrowCursor);
        f.mouse(QEvent::MouseMove, f.middleOf(21));
        QVERIFY(!f.find<QLabel>(QStringLiteral("coverage-fee-tooltip"))->isVisible());
        f.tap(f.middleOf(21));
        // Gives a sheet opened by mistake the time to appear before its absence is checked.
        QTest::qWait(20);
        QVERIFY(!f.surface());
        QTRY_VERIFY_WITH_TIMEOUT(f.tilesShown(), test_support::kEventWaitMs);
        f.save(QStringLiteral("coverage-radius"));
    }

    // Typed digits of any set set the radius; an empty field sets none, which cannot be saved.
    void editsTheRadius()
    {
        ScreenFixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        // The store is in zone mode but carries a radius of 5000, which the field shows once the
        // type changes.
        f.find<QPushButton>(QStringLiteral("coverage-type-radius"))->click();
        QTRY_VERIFY(f.find<AppTextField>(QStringLiteral("coverage-radius")));
        QLineEdit *edit = f.find<AppTextField>(QStringLiteral("coverage-radius"))->lineEdit();
        QCOMPARE(edit->text(), QStringLiteral("5000"));
        edit->setFocus();
        // With everything selected, the first digit replaces 5000 instead of joining it.
        edit->selectAll();
        // The digits are Persian and have no key code of their own, so each is sent as the text of
        // an unknown key.
        for (QChar c : QStringLiteral("۵۰۰"))
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(f.screen->cubit().state().coverage->radius, std::optional<qint64>(500));
        QCOMPARE(edit->text(), QStringLiteral("500"));
        edit->clear();
        QCOMPARE(f.screen->cubit().state().coverage->radius, std::nullopt);
        QCOMPARE(edit->text(), QString()); // the field is not rewritten by the holder
        f.find<QPushButton>(QStringLiteral("delivery-coverage-save"))->click();
        QTRY_COMPARE(f.snack(), T::kRadiusRequired);
        // The message alone would not show that the save was stopped in time; the empty request
        // list does.
        QVERIFY(f.requests("PUT", QStringLiteral("stores/101/delivery-zones")).isEmpty());
    }

    // From 900 pixels the panel stands beside the map with the zone list; below, above it without.
    void switchesLayoutAt900()
    {
        ScreenFixture f(kZoneStore, {1100, 800});
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        // The two widths lie on either side of the limit, one pixel apart. The limit applies to
        // the coverage widget's own width, not to the window's.
        for (int target : {900, 899}) {
            f.setWidthOfMap(target);
            QCOMPARE(f.screen->coverageMap()->width(), target);
            QCOMPARE(f.screen->coverageMap()->isWide(), target >= 900);
            QCOMPARE(f.find<QWidget>(QStringLiteral("coverage-zone-list"))->isVisible(), target >= 900);
            auto *panel = f.find<QWidget>(QStringLiteral("coverage-panel-scroll"));
            auto *area = f.find<QWidget>(QStringLiteral("coverage-map-area"));
            QTRY_VERIFY(target >= 900 ? panel->x() > area->x() : panel->y() < area->y());
            if (target < 900)
                QVERIFY(panel->height() <= int(f.screen->coverageMap()->height() * 0.48) + 1);
        }
        f.window->resize(420, 820);
        QTRY_VERIFY(!f.screen->coverageMap()->isWide());
        QTRY_VERIFY_WITH_TIMEOUT(f.tilesShown(), test_support::kEventWaitMs);
        f.save(QStringLiteral("coverage-narrow"));
    }

    // The city is given as JSON text so that a row can also hold a bare null.
    void placeholderWithoutPoints_data()
    {
        QTest::addColumn<QByteArray>("city");
        QTest::addColumn<QString>("text");
        QTest::newRow("city") << QByteArray(R"({"name": "تهران"})") << QStringLiteral("هنوز منطقه فعالی برای شهر تهران تعریف نشده است.");
        QTest::newRow("no city") << QByteArray("null") << T::kNoCity;
    }
    void placeholderWithoutPoints()
    {
        QFETCH(QByteArray, city);
        QFETCH(QString, text);
        // The one zone has no points at all: the load succeeds and the list is filled, yet there
        // is nothing to build a map from.
        const Json coverage = {{"store_id", 101}, {"coverage_type", "zone"}, {"city", Json::parse(city.toStdString())},
                               {"zones", Json::array({polygonZone(1, 0)})}};
        ScreenFixture f(kZoneStore, {1280, 800}, [&coverage](ScreenFixture &fx) {
            fx.answerNext("GET", QStringLiteral("stores/101/delivery-zones"), Json{{"status", 1}, {"data", coverage}});
        });
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QCOMPARE(f.text(QStringLiteral("coverage-empty-text")), text);
        QVERIFY(f.find<QWidget>(QStringLiteral("coverage-empty-zones"))->isVisible());
        QVERIFY(!f.map());
        QVERIFY(f.find<QWidget>(QStringLiteral("coverage-zone-1"))); // still listed
        // Both rows would write the same picture name, so one of them saves.
        if (QByteArray(QTest::currentDataTag()) == "city")
            f.save(QStringLiteral("coverage-empty"));
    }

    // A zone of two points is listed but not drawn.
    void shortOutlinesAreNotDrawn()
    {
        const Json coverage = {{"store_id", 101}, {"coverage_type", "zone"},
                               {"zones", Json::array({polygonZone(1, 2), polygonZone(2, 4)})}};
        ScreenFixture f(kZoneStore, {1280, 800}, [&coverage](ScreenFixture &fx) {
            fx.answerNext("GET", QStringLiteral("stores/101/delivery-zones"), Json{{"status", 1}, {"data", coverage}});
        });
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QVERIFY(f.map());
        // Two points enclose no area, so of the two zones the one with four points is drawn.
        QCOMPARE(f.map()->polygons().size(), 1);
        QCOMPARE(f.map()->polygons()[0].id, 2);
        QVERIFY(f.find<QWidget>(QStringLiteral("coverage-zone-1")));
    }

    void savesAndCloses()
    {
        ScreenFixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QSignalSpy closing(f.screen, &DeliveryCoverageScreen::closeRequested);
        // The fee alone differs from what is stored, 36000 for 35000, which is enough to make the
        // state dirty.
        f.screen->cubit().updateZone(12, true, 36000, 200000, 45);
        // This answer must still be on its way during the Escape check below, otherwise the screen
        // would already have closed. Its body is the simulator's own zones, read before the PUT is
        // sent.
        f.answerNext("PUT", QStringLiteral("stores/101/delivery-zones"), 200,
                     QByteArray::fromStdString(Json{{"status", 1}, {"data", f.sim.state()["stores"][0]["_delivery_zones"]}}.dump()), 300);
        f.find<QPushButton>(QStringLiteral("delivery-coverage-save"))->click();
        auto *save = f.find<IconProgressButton>(QStringLiteral("delivery-coverage-save"));
        QTRY_VERIFY(save->isBusy());
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->label(), T::kSave);
        // Leaving is refused while saving.
        QTest::keyClick(f.screen, Qt::Key_Escape);
        QTest::qWait(20);
        // With unsaved edits Escape would normally bring up the question about leaving; during a
        // save neither that nor a close may follow.
        QVERIFY(!f.surface());
        QCOMPARE(closing.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(closing.count(), 1, test_support::kEventWaitMs);
        QCOMPARE(f.snack(), T::kSaved);
    }

    // A refused save shows the server's own message and keeps the edits dirty, so the user can
    // correct them and save again.
    void failedSaveStays()
    {
        ScreenFixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QSignalSpy closing(f.screen, &DeliveryCoverageScreen::closeRequested);
        f.screen->cubit().updateZone(12, true, 36000, 200000, 45);
        f.answerNext("PUT", QStringLiteral("stores/101/delivery-zones"), 422, R"({"message": "منطقه نامعتبر است"})");
        f.find<QPushButton>(QStringLiteral("delivery-coverage-save"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), QStringLiteral("منطقه نامعتبر است"), test_support::kEventWaitMs);
        QTest::qWait(20);
        QCOMPARE(closing.count(), 0);
        QVERIFY(f.screen->cubit().state().isDirty);
    }

    void asksBeforeLeavingWithEdits()
    {
        ScreenFixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
        QSignalSpy closing(f.screen, &DeliveryCoverageScreen::closeRequested);
        // The store starts in zone mode, so changing the type counts as an edit.
        f.screen->cubit().setType(DeliveryCoverageType::radius);
        f.find<QToolButton>(QStringLiteral("delivery-coverage-back"))->click();
        QTRY_VERIFY(f.surface());
        QCOMPARE(f.text(QStringLiteral("confirm-dialog-title")), T::kLeaveTitle);
        QCOMPARE(f.text(QStringLiteral("confirm-dialog-message")), T::kLeaveMessage);
        // A click beside the dialog must not answer it; the user has to choose one of the buttons.
        QVERIFY(!f.surface()->options().barrierDismissible);
        f.save(QStringLiteral("coverage-leave-dialog"));
        auto *stay = f.find<QPushButton>(QStringLiteral("confirm-dialog-cancel"));
        QCOMPARE(stay->text(), T::kLeaveCancel);
        stay->click();
        QTRY_VERIFY(!f.surface());
        QTest::qWait(20);
        QCOMPARE(closing.count(), 0);
        QVERIFY(f.screen->cubit().state().isDirty);
        // The second round takes the other answer. Confirming closes once and drops the edits, so
        // the state is no longer dirty.
        f.find<QToolButton>(QStringLiteral("delivery-coverage-back"))->click();
        QTRY_VERIFY(f.surface());
        f.find<QPushButton>(QStringLiteral("confirm-dialog-confirm"))->click();
        QTRY_COMPARE(closing.count(), 1);
        QVERIFY(!f.screen->cubit().state().isDirty);
    }

    void retriesAFailedLoad()
    {
        ScreenFixture f(kZoneStore, {1000, 700}, [](ScreenFixture &fx) {
            fx.answerNext("GET", QStringLiteral("stores/101/delivery-zones"), 500, R"({"message": "سرور پاسخ نداد"})");
        });
        auto *stack = f.screen->findChild<QStackedWidget *>();
        QTRY_COMPARE_WITH_TIMEOUT(stack->currentIndex(), 1, test_support::kEventWaitMs);
        QVERIFY(!f.find<QPushButton>(QStringLiteral("delivery-coverage-save"))->isEnabled());
        bool shown = false;
        // The message is looked for among all visible labels of the window, by its text.
        for (QLabel *l : f.window->findChildren<QLabel *>())
            shown = shown || (l->isVisible() && l->text() == QStringLiteral("سرور پاسخ نداد"));
        QVERIFY(shown);
        // The 500 was queued for one request, so the retry started here is answered with the
        // simulator's zones.
        for (QPushButton *b : f.find<QWidget>(QStringLiteral("delivery-coverage-failed"))->findChildren<QPushButton *>())
            b->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), test_support::kEventWaitMs);
    }
};

// The test class is declared in a source file and not in a header, so its moc output has to be
// included after it.
QTEST_MAIN(TestDeliveryCoverageScreen)
#include "tst_delivery_coverage_screen.moc"
