/*
 * Exercises the restoring, fitting and saving of the main window's bounds and maximised flag, with
 * a fake window in place of a real one. Two table tests call normalizeDesktopWindowBounds
 * directly. The others drive a DesktopWindowStateController through restore() and its event
 * handlers, then compare the fake's call log, counters and rectangle, or the values in a real
 * PreferenceStore. Saves are delayed, so a test first waits for a counter in the fake to rise and
 * only then reads the store. The controller ignores events until restore() has succeeded, which is
 * why tests of saving begin with tracking().
 */
#include "core/platform/preference_store.h"
#include "support/small_disk.h"
#include "core/services/window/desktop_window_state_controller.h"
#include "support/manual_timer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// A default QSizeF is (-1, -1) and so not valid, which makes the full size fall back to the
// visible one. Pass `full` only where a task bar or the like takes part of the screen.
DisplayInfo display(const QString &id, QRectF visible, QSizeF full = {})
{
    DisplayInfo d;
    d.id = id;
    d.size = full.isValid() ? full : visible.size();
    d.visiblePosition = visible.topLeft();
    d.visibleSize = visible.size();
    return d;
}

// Stands in for the main window: the displays it reports, the state it is in, and a log
// of what the controller did to it.
class FakeWindowControl final : public WindowControl {
public:
    // Kept apart from `all` so that a test can list the primary anywhere in the list, or change
    // one without the other. Tests that replace the primary must also refill `all`, as init()
    // does.
    std::optional<DisplayInfo> primary;
    QList<DisplayInfo> all;
    // Makes both display queries throw, while the other window calls go on working.
    bool displaysFail = false;
    bool setBoundsFails = false;

    QRectF rect{10, 10, 640, 480};
    QMarginsF frame; // what the window manager's frame adds; none until framed
    QSizeF minimum;
    bool maximized = false;
    bool fullScreen = false;
    bool minimized = false;

    // Only calls that change the window are logged, in order; reads are counted below instead.
    // Tests compare the whole list, so a call too many fails them as well as a missing one.
    QStringList calls;
    // Counts isMaximized() calls alone. A save that is skipped reads no bounds, so this is the
    // counter that shows it ran.
    int stateQueries = 0;
    int boundsReads = 0;
    // When the bounds were last read (a save reads them), on the test's stopwatch.
    QElapsedTimer *stopwatch = nullptr;
    // Stays -1 until the bounds are read with a stopwatch set, so a save that never came cannot
    // pass a check for a minimum time.
    qint64 lastReadMs = -1;

    QCoro::Task<void> ensureInitialized() override { co_return; }
    std::optional<DisplayInfo> primaryDisplay() const override
    {
        if (displaysFail)
            throw std::runtime_error("no display information");
        return primary;
    }
    QList<DisplayInfo> displays() const override
    {
        if (displaysFail)
            throw std::runtime_error("no display information");
        return all;
    }
    QRectF bounds() const override
    {
        // bounds() is const in the interface but has to count its calls. The cast is allowed
        // because the tests create the fake as a non-const object.
        auto *self = const_cast<FakeWindowControl *>(this);
        ++self->boundsReads;
        if (stopwatch)
            self->lastReadMs = stopwatch->elapsed();
        return rect;
    }
    QMarginsF frameMargins() const override { return frame; }
    void setBounds(const QRectF &b) override
    {
        // Throws before the log and the rectangle are touched, so a failed call leaves no trace in
        // either.
        if (setBoundsFails)
            throw std::runtime_error("window gone");
        calls << QStringLiteral("setBounds");
        rect = b;
    }
    void setMinimumSize(const QSizeF &s) override
    {
        calls << QStringLiteral("setMinimumSize");
        minimum = s;
    }
    // Moves the rectangle without changing its size, so the size must be set first. With 1320 x
    // 760 on an area of 1920 x 1040 at (0, 0), the centre (960, 520) gives the corner (300, 140).
    void center() override
    {
        calls << QStringLiteral("center");
        const DisplayInfo d = primary.value_or(DisplayInfo{});
        const QRectF area(d.visiblePosition.value_or(QPointF()), d.visibleSize.value_or(d.size));
        rect.moveCenter(area.center());
    }
    // Only the flag changes; rect keeps the normal bounds. A test that needs the rectangle of a
    // maximised window has to set it itself.
    void maximize() override
    {
        calls << QStringLiteral("maximize");
        maximized = true;
    }
    // The controller never brings the window to the front.
    QCoro::Task<void> show() override { co_return; }
    QCoro::Task<void> restore() override { co_return; }
    QCoro::Task<void> focus() override { co_return; }
    bool isMaximized() const override
    {
        ++const_cast<FakeWindowControl *>(this)->stateQueries;
        return maximized;
    }
    bool isFullScreen() const override { return fullScreen; }
    bool isMinimized() const override { return minimized; }
    // Nothing is registered: the tests call the controller's handlers directly, so they choose
    // exactly which events come and in what order.
    void addListener(WindowListener *) override {}
    void removeListener(WindowListener *) override {}
};

// The areas touch at x = 1920 without overlapping, and the secondary is 400 taller. The expected
// values in the tables are worked out from these edges, so changing an area means working them out
// again.
const QRectF kPrimaryArea(0, 0, 1920, 1040);
const QRectF kSecondaryArea(1920, 0, 1280, 1440);

} // namespace

class TestDesktopWindowState : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<FakeWindowControl> _window;

    // Writes the four values one by one, just as they are given. Nothing is checked or fitted
    // here, so tests can store bounds that no display could hold.
    void saveBounds(double left, double top, double width, double height)
    {
        _prefs->setDouble(window_prefs::kLeft, left);
        _prefs->setDouble(window_prefs::kTop, top);
        _prefs->setDouble(window_prefs::kWidth, width);
        _prefs->setDouble(window_prefs::kHeight, height);
    }
    [[nodiscard]] QRectF savedBounds() const
    {
        // A missing value reads as -1. No width or height expected in these tests is negative, so
        // a value that was never written makes the comparison fail.
        return QRectF(_prefs->getDouble(window_prefs::kLeft).value_or(-1), _prefs->getDouble(window_prefs::kTop).value_or(-1),
                      _prefs->getDouble(window_prefs::kWidth).value_or(-1),
                      _prefs->getDouble(window_prefs::kHeight).value_or(-1));
    }
    // A controller that already restored and tracks events, as after start-up.
    std::unique_ptr<DesktopWindowStateController> tracking(std::chrono::milliseconds delay = 20ms,
                                                           std::shared_ptr<ManualTimer::Record> timer = nullptr)
    {
        // Without a record the timer argument is null and the save comes on a real timer after
        // `delay`. With one, the test holds the record and fires the wait itself.
        auto c = std::make_unique<DesktopWindowStateController>(*_window, *_prefs, delay, true, nullptr,
                                                                timer ? std::make_unique<ManualTimer>(timer) : nullptr);
        // Restoring logs its own calls on the fake. They are cleared afterwards so that each test
        // counts from zero, and a wait for one bounds read means the first save after this point.
        c->restore();
        _window->calls.clear();
        _window->stateQueries = 0;
        _window->boundsReads = 0;
        return c;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again for every row of a data table, so no
    // stored value or window state passes from one row to the next.
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _prefs = std::make_unique<PreferenceStore>(_dir->filePath(QStringLiteral("prefs.ini")));
        _window = std::make_unique<FakeWindowControl>();
        // The full height is 1080 but only 1040 is visible. A result worked out from the full size
        // would be off by up to 40 and show up in the comparisons.
        _window->primary = display(QStringLiteral("primary"), kPrimaryArea, QSizeF(1920, 1080));
        _window->all = {*_window->primary};
    }
    // The store goes before the directory that holds its file. Controllers are locals of the test
    // functions, so they are already gone when the window and the store are released.
    void cleanup()
    {
        _window.reset();
        _prefs.reset();
        _dir.reset();
    }

    void normalization_data()
    {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QList<QRectF>>("displays");
        QTest::addColumn<QRectF>("expected");

        const QList<QRectF> one{kPrimaryArea};
        const QList<QRectF> two{kPrimaryArea, kSecondaryArea};

        // With no display to fit to, only the lower limit of 500 is applied to each side: 300 x
        // 200 becomes 500 x 500 and the corner stays.
        QTest::newRow("no displays: place kept, grown to 500") << QRectF(10, 20, 300, 200) << QList<QRectF>{}
                                                               << QRectF(10, 20, 500, 500);
        QTest::newRow("no displays: large size kept") << QRectF(-50, 30, 1600, 900) << QList<QRectF>{}
                                                      << QRectF(-50, 30, 1600, 900);
        QTest::newRow("fits the primary") << QRectF(100, 100, 800, 600) << one << QRectF(100, 100, 800, 600);
        // The left edge is pulled back to the last place where the width still fits, 1920 - 800 =
        // 1120. The top of 200 already fits, so it is kept: each axis is fitted by itself.
        QTest::newRow("display gone: moved onto the primary, size kept")
            << QRectF(3000, 200, 800, 600) << one << QRectF(1120, 200, 800, 600);
        QTest::newRow("display gone above and left") << QRectF(-2000, -900, 800, 600) << one << QRectF(0, 0, 800, 600);
        // 300 x 63 on the primary, exactly 64 x 600 on the secondary.
        QTest::newRow("secondary overlapped by exactly 64 x 64 wins")
            << QRectF(1620, 1017, 364, 600) << two << QRectF(1920, 840, 500, 600);
        // The right edge is 1620 + 363 = 1983, only 63 past 1920, so the secondary does not count.
        // The width grows to 500 and the corner becomes (1920 - 500, 1040 - 600) = (1420, 440).
        QTest::newRow("63 wide on the secondary falls back to the primary")
            << QRectF(1620, 1017, 363, 600) << two << QRectF(1420, 440, 500, 600);
        // 300 of the width is on the primary and 100 on the secondary. Both are enough, and the
        // display listed first is taken.
        QTest::newRow("both overlapped: the primary wins") << QRectF(1620, 100, 400, 600) << two
                                                           << QRectF(1420, 100, 500, 600);
        // The window spans 1857 to 1983, so each display holds 63 of its width, one short of the
        // 64 needed.
        QTest::newRow("no 64 x 64 overlap anywhere: the primary") << QRectF(1857, 100, 126, 600) << two
                                                                  << QRectF(1420, 100, 500, 600);
        // The size is cut to the display before the place is fitted; with no room left over, the
        // corner can only be the display's own.
        QTest::newRow("larger than the display shrinks to it") << QRectF(-100, -100, 3000, 2000) << one << kPrimaryArea;
        // The display's size beats the lower limit of 500: the width grows from 300 to 500, but
        // the height stops at 400.
        QTest::newRow("display lower than 500") << QRectF(0, 0, 300, 300) << QList<QRectF>{QRectF(0, 0, 800, 400)}
                                                << QRectF(0, 0, 500, 400);
        QTest::newRow("display narrower than 500") << QRectF(0, 0, 900, 900) << QList<QRectF>{QRectF(0, 0, 420, 1000)}
                                                   << QRectF(0, 0, 420, 900);
        // The fit is to the visible area, whose left edge is 48 here, and not to the origin of the
        // screen.
        QTest::newRow("task bar on the left") << QRectF(0, 0, 800, 600) << QList<QRectF>{QRectF(48, 0, 1872, 1080)}
                                              << QRectF(48, 0, 800, 600);
        // Negative coordinates are valid where a display lies left of the primary. These bounds
        // lie wholly on it and must come back unchanged.
        QTest::newRow("secondary left of the primary")
            << QRectF(-900, 100, 800, 600) << QList<QRectF>{kPrimaryArea, QRectF(-1280, 0, 1280, 1024)}
            << QRectF(-900, 100, 800, 600);
        // Nothing is rounded on the way, so bounds with fractions that already fit come back
        // exactly.
        QTest::newRow("fractional edges") << QRectF(100.5, 50.25, 800.5, 600.75) << one
                                          << QRectF(100.5, 50.25, 800.5, 600.75);
    }
    void normalization()
    {
        QFETCH(QRectF, bounds);
        QFETCH(QList<QRectF>, displays);
        QFETCH(QRectF, expected);
        QCOMPARE(normalizeDesktopWindowBounds(bounds, displays), expected);
    }

    // With the window manager's frame around the content (here 1 px borders under a 24 px
    // title bar): the whole frame stands on the display; bounds are its corner and the
    // content's size.
    void normalizationCountsTheFrame_data()
    {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QList<QRectF>>("displays");
        QTest::addColumn<QRectF>("expected");
        const QList<QRectF> small{QRectF(0, 0, 1024, 768)};
        // The frame adds 1 + 1 to the width and 24 + 1 to the height, so 1000 x 650 takes up 1002
        // x 675. The last corner that fits is (1024 - 1002, 768 - 675) = (22, 93).
        QTest::newRow("saved low on a larger screen") << QRectF(560, 220, 1000, 650) << small
                                                      << QRectF(22, 93, 1000, 650);
        // The result of the row above fed back in: fitting bounds that were already fitted must
        // not move them again.
        QTest::newRow("exactly fits with its frame") << QRectF(22, 93, 1000, 650) << small << QRectF(22, 93, 1000, 650);
        // The frame comes off the room for the content: 1024 - 2 = 1022 wide and 768 - 25 = 743
        // high.
        QTest::newRow("content as tall as the screen") << QRectF(0, 0, 1024, 768) << small << QRectF(0, 0, 1022, 743);
        QTest::newRow("frame reaching past the right edge") << QRectF(100, 0, 1000, 500) << small
                                                            << QRectF(22, 0, 1000, 500);
        // Only 20 of the width is on the primary, so the secondary is chosen and the left edge
        // moves to 1920. The framed height of 625 ends at 1325, above 1440, so the top stays.
        QTest::newRow("second display: its own edges")
            << QRectF(1900, 700, 800, 600) << QList<QRectF>{kPrimaryArea, kSecondaryArea} << QRectF(1920, 700, 800, 600);
        // The room for the content is 480 - 25 = 455, and this wins over the lower limit of 500.
        QTest::newRow("screen lower than 500 with the frame")
            << QRectF(0, 0, 600, 600) << QList<QRectF>{QRectF(0, 0, 800, 480)} << QRectF(0, 0, 600, 455);
    }
    void normalizationCountsTheFrame()
    {
        QFETCH(QRectF, bounds);
        QFETCH(QList<QRectF>, displays);
        QFETCH(QRectF, expected);
        QCOMPARE(normalizeDesktopWindowBounds(bounds, displays, QMarginsF(1, 24, 1, 1)), expected);
    }

    // Restored before the window manager framed it, the window learns its frame after the first
    // show: it moves up (or gets smaller) only where the frame reaches past the display.
    void framedWindowComesOnTheDisplay_data()
    {
        QTest::addColumn<QRectF>("saved");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QRectF>("after");
        QTest::newRow("foot below the screen: moved up") << QRectF(560, 220, 1000, 650) << false << QRectF(22, 93, 1000, 650);
        QTest::newRow("as tall as the screen: made lower") << QRectF(0, 0, 1000, 768) << false << QRectF(0, 0, 1000, 743);
        QTest::newRow("on the screen: left alone") << QRectF(10, 10, 900, 600) << false << QRectF(10, 10, 900, 600);
        // Restoring fits the bounds without a frame, giving (1024 - 1000, 768 - 650) = (24, 118).
        // The frame learned later would ask for (22, 93), but a maximised window is not touched.
        QTest::newRow("maximised: left to the window manager") << QRectF(560, 220, 1000, 650) << true << QRectF(24, 118, 1000, 650);
    }
    void framedWindowComesOnTheDisplay()
    {
        QFETCH(QRectF, saved);
        QFETCH(bool, maximized);
        QFETCH(QRectF, after);
        _window->primary = display(QStringLiteral("primary"), QRectF(0, 0, 1024, 768));
        _window->all = {*_window->primary};
        saveBounds(saved.left(), saved.top(), saved.width(), saved.height());
        _prefs->setBool(window_prefs::kMaximized, maximized);
        DesktopWindowStateController c(*_window, *_prefs, 20ms);
        c.onWindowFramed(); // before restore: nothing to fit yet
        QCOMPARE(_window->calls, QStringList{});
        c.restore();
        // Restoring has placed the window with the empty frame margins; from here the frame is
        // known and the second call does the fitting.
        _window->calls.clear();
        _window->frame = QMarginsF(1, 24, 1, 1);
        c.onWindowFramed();
        QCOMPARE(_window->rect, after);
    }

    // Un-maximised, the window tells its normal frame while it still stands where the maximised
    // one stood (its corner a border above and left of the display), before the window manager
    // moves it back to its place: nothing is fitted then, whether the window was first framed
    // normal or maximised.
    void unmaximisedFrameIsLeftToTheWindowManager_data()
    {
        QTest::addColumn<bool>("startsMaximized");
        QTest::newRow("first framed normal") << false;
        QTest::newRow("first framed maximised") << true;
    }
    void unmaximisedFrameIsLeftToTheWindowManager()
    {
        QFETCH(bool, startsMaximized);
        _window->primary = display(QStringLiteral("primary"), QRectF(0, 0, 1600, 900));
        _window->all = {*_window->primary};
        saveBounds(300, 100, 900, 600);
        _prefs->setBool(window_prefs::kMaximized, startsMaximized);
        DesktopWindowStateController c(*_window, *_prefs, 20ms);
        c.restore();
        // A maximised window has only a title bar here, a normal one has borders too. Either way
        // the restored bounds fit with the frame, 902 x 625 at (300, 100) on 1600 x 900, so this
        // first call changes nothing.
        _window->frame = startsMaximized ? QMarginsF(0, 19, 0, 0) : QMarginsF(1, 20, 1, 5);
        c.onWindowFramed();
        QCOMPARE(_window->rect, QRectF(300, 100, 900, 600));
        if (!startsMaximized) {
            _window->maximized = true;
            // The title bar takes 19 of the 900, which leaves 881 for the content.
            _window->rect = QRectF(0, 0, 1600, 881);
            _window->frame = QMarginsF(0, 19, 0, 0);
            c.onWindowFramed();
        }
        _window->calls.clear();
        _window->maximized = false;
        // One above and left of the display is just what a fit would correct to (0, 0). The empty
        // call log shows that no fit was tried.
        _window->rect = QRectF(-1, -1, 900, 600);
        _window->frame = QMarginsF(1, 20, 1, 5);
        c.onWindowFramed();
        QCOMPARE(_window->calls, QStringList{});
        QCOMPARE(_window->rect, QRectF(-1, -1, 900, 600));
    }

    // The disk full when the bounds are saved: none of the four values is written, neither
    // then nor with a later write; the store gives the bounds saved before.
    void fullDiskKeepsTheSavedBoundsWhole()
    {
        VELMORA_REQUIRE_SMALL_DISK();
        test::SmallDisk disk;
        QVERIFY(disk.isValid());
        const QString path = disk.filePath(QStringLiteral("preferences.ini"));
        _prefs = std::make_unique<PreferenceStore>(path);
        saveBounds(100, 100, 800, 600);
        auto c = tracking();
        QVERIFY(disk.fill());
        _window->rect = QRectF(300, 200, 900, 700);
        c->onWindowResized();
        // The read shows that the save was attempted; the comparison after it shows that nothing
        // of it was kept.
        QTRY_COMPARE(_window->boundsReads, 1);
        QCOMPARE(savedBounds(), QRectF(100, 100, 800, 600));
        disk.free();
        // Writing another key to the same store would carry along any bounds left over from the
        // failed save.
        QVERIFY(_prefs->setBool(window_prefs::kMaximized, false));
        QCOMPARE(savedBounds(), QRectF(100, 100, 800, 600));
        // A new store on the same path has to read the file, so this compares what is on the disk
        // and not what the first store held in memory.
        _prefs = std::make_unique<PreferenceStore>(path);
        QCOMPARE(savedBounds(), QRectF(100, 100, 800, 600));
        // With room, the next save is taken whole.
        c = tracking();
        _window->rect = QRectF(310, 210, 910, 710);
        c->onWindowResized();
        QTRY_COMPARE(_window->boundsReads, 1);
        QCOMPARE(savedBounds(), QRectF(310, 210, 910, 710));
    }

    void firstStartUsesDefaultSizeCentred()
    {
        // The primary is listed second by the platform and sits right of the other display.
        const DisplayInfo other = display(QStringLiteral("other"), QRectF(-1280, 0, 1280, 1024));
        _window->primary = display(QStringLiteral("primary"), QRectF(0, 40, 1920, 1040));
        // The other display comes first in the list, so taking the first entry instead of the
        // reported primary would put the window on the wrong screen.
        _window->all = {other, *_window->primary};
        DesktopWindowStateController c(*_window, *_prefs, 20ms);
        QVERIFY(c.isRestoring());
        c.restore();
        QVERIFY(!c.isRestoring());
        QCOMPARE(_window->calls, (QStringList{"setMinimumSize", "setBounds", "center"}));
        QCOMPARE(_window->minimum, QSizeF(500, 500));
        // Placed at the primary's visible origin, then centred on it.
        QCOMPARE(_window->rect, QRectF(300, 180, 1320, 760));
        QVERIFY(!_window->maximized);
    }

    void savedBoundsRestored_data()
    {
        QTest::addColumn<QRectF>("saved");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<QSizeF>("minimum");
        QTest::addColumn<QStringList>("calls");

        const QStringList plain{"setMinimumSize", "setBounds"};
        QTest::newRow("saved bounds") << QRectF(100, 120, 900, 700) << false << QRectF(100, 120, 900, 700)
                                      << QSizeF(500, 500) << plain;
        // The normal bounds are set before maximize(), so the window has a place to go back to
        // when it is un-maximised.
        QTest::newRow("maximised after the normal bounds")
            << QRectF(100, 120, 900, 700) << true << QRectF(100, 120, 900, 700) << QSizeF(500, 500)
            << QStringList{"setMinimumSize", "setBounds", "maximize"};
        QTest::newRow("larger than the display") << QRectF(-50, -50, 4000, 3000) << false << kPrimaryArea
                                                 << QSizeF(500, 500) << plain;
        QTest::newRow("small saved window keeps a 500 minimum")
            << QRectF(10, 10, 200, 100) << false << QRectF(10, 10, 500, 500) << QSizeF(500, 500) << plain;
    }
    void savedBoundsRestored()
    {
        QFETCH(QRectF, saved);
        QFETCH(bool, maximized);
        QFETCH(QRectF, expected);
        QFETCH(QSizeF, minimum);
        QFETCH(QStringList, calls);
        saveBounds(saved.left(), saved.top(), saved.width(), saved.height());
        _prefs->setBool(window_prefs::kMaximized, maximized);
        DesktopWindowStateController c(*_window, *_prefs, 20ms);
        c.restore();
        QCOMPARE(_window->calls, calls);
        QCOMPARE(_window->rect, expected);
        QCOMPARE(_window->minimum, minimum);
        QCOMPARE(_window->maximized, maximized);
    }

    void smallDisplayLowersTheMinimum()
    {
        _window->primary = display(QStringLiteral("primary"), QRectF(0, 0, 800, 400));
        _window->all = {*_window->primary};
        saveBounds(0, 0, 1000, 1000);
        DesktopWindowStateController c(*_window, *_prefs, 20ms);
        c.restore();
        QCOMPARE(_window->rect, QRectF(0, 0, 800, 400));
        // Each side of the minimum is the smaller of 500 and the display's visible size: min(500,
        // 800) and min(500, 400). A minimum of 500 high would not fit this screen.
        QCOMPARE(_window->minimum, QSizeF(500, 400));
    }

    void unusableSavedValuesMeanDefault_data()
    {
        QTest::addColumn<QStringList>("values"); // left, top, width, height as stored texts; "-" = missing
        QTest::newRow("width 0") << QStringList{"100", "100", "0", "600"};
        QTest::newRow("negative height") << QStringList{"100", "100", "800", "-5"};
        QTest::newRow("not a number") << QStringList{"nan", "100", "800", "600"};
        QTest::newRow("infinite") << QStringList{"100", "100", "inf", "600"};
        QTest::newRow("not numeric") << QStringList{"100", "left", "800", "600"};
        QTest::newRow("one missing") << QStringList{"100", "100", "800", "-"};
    }
    void unusableSavedValuesMeanDefault()
    {
        QFETCH(QStringList, values);
        const QStringList keys{window_prefs::kLeft, window_prefs::kTop, window_prefs::kWidth, window_prefs::kHeight};
        for (int i = 0; i < 4; ++i) {
            if (values.at(i) == QLatin1String("-"))
                continue;
            // Written as text because setDouble() could not store a word such as "left", and so
            // that the store has to parse each value.
            _prefs->setString(keys.at(i), values.at(i));
            if (values.at(i) == QLatin1String("nan") || values.at(i) == QLatin1String("inf")) {
                // The store hands these back as numbers; the controller must reject them itself.
                const auto read = _prefs->getDouble(keys.at(i));
                QVERIFY(read.has_value() && !std::isfinite(*read));
            }
        }
        DesktopWindowStateController c(*_window, *_prefs, 20ms);
        c.restore();
        // One bad value discards all four: the default size is centred on the primary, and no
        // saved number is mixed into it.
        QCOMPARE(_window->calls, (QStringList{"setMinimumSize", "setBounds", "center"}));
        QCOMPARE(_window->rect, QRectF(300, 140, 1320, 760));
    }

    void unreadableDisplaysKeepThePlace()
    {
        _window->displaysFail = true;
        saveBounds(4000, -300, 300, 900);
        DesktopWindowStateController c(*_window, *_prefs, 20ms);
        c.restore();
        // The failed query is treated like an empty list of displays. The width grows from 300 to
        // 500, while the far-off corner and the height of 900 are kept.
        QCOMPARE(_window->rect, QRectF(4000, -300, 500, 900));
        QCOMPARE(_window->minimum, QSizeF(500, 500));
    }

    void restoreFailureReachesTheCaller()
    {
        _window->setBoundsFails = true;
        DesktopWindowStateController c(*_window, *_prefs, 20ms);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.restore());
        // Not restored means not tracked either.
        QVERIFY(c.isRestoring());
        c.onWindowMove();
        QVERIFY(!c.hasPendingSave());
    }

    void eventsBeforeRestoreAreIgnored()
    {
        DesktopWindowStateController c(*_window, *_prefs, 20ms);
        c.onWindowMove();
        c.onWindowResized();
        c.onWindowUnmaximize();
        QVERIFY(!c.hasPendingSave());
    }

    void moveAndResizeEventsSave_data()
    {
        QTest::addColumn<int>("event");
        QTest::newRow("move") << 0;
        QTest::newRow("moved") << 1;
        QTest::newRow("resize") << 2;
        QTest::newRow("resized") << 3;
    }
    void moveAndResizeEventsSave()
    {
        QFETCH(int, event);
        auto c = tracking();
        _window->rect = QRectF(210, 220, 830, 640);
        switch (event) {
        case 0: c->onWindowMove(); break;
        case 1: c->onWindowMoved(); break;
        case 2: c->onWindowResize(); break;
        default: c->onWindowResized(); break;
        }
        QTRY_COMPARE(_window->boundsReads, 1);
        QCOMPARE(savedBounds(), QRectF(210, 220, 830, 640));
    }

    void dragSavesOnceAfterTheLastEvent()
    {
        // Events keep coming for longer than the delay; each one must push the save back. The
        // wait is the test's own, fired by hand, so that no machine is too slow for a drag.
        constexpr auto delay = 150ms;
        auto timer = std::make_shared<ManualTimer::Record>();
        auto c = tracking(delay, timer);
        for (int i = 0; i < 8; ++i) {
            // The rectangle moves with every event, so the single save can only match it by
            // reading the bounds when the timer fires.
            _window->rect.translate(5, 3);
            c->onWindowMove();
            QCOMPARE(timer->restarts, i + 1);
            QCOMPARE(timer->interval, delay);
            QVERIFY(c->hasPendingSave());
        }
        QCOMPARE(_window->boundsReads, 0);
        QVERIFY(fire(timer));
        QCOMPARE(_window->boundsReads, 1);
        QCOMPARE(savedBounds(), _window->rect);
        QVERIFY(!c->hasPendingSave());
        // A second fire finds nothing waiting: one save ends the wait until the next event.
        QVERIFY(!fire(timer));
        QCOMPARE(_window->boundsReads, 1);
    }

    // On the real timer: the save comes 350 ms after the last event, no sooner than a coarse
    // timer's 5 % early (332.5 ms), measured at the moment the save reads the bounds.
    void defaultDelayIs350ms()
    {
        // Built without a delay so that the controller's own default is used; tracking() always
        // passes one.
        auto c = std::make_unique<DesktopWindowStateController>(*_window, *_prefs);
        c->restore();
        _window->boundsReads = 0;
        QElapsedTimer clock;
        _window->stopwatch = &clock;
        // Started before the event, so the measured time can only be longer than the wait itself
        // and never shorter.
        clock.start();
        c->onWindowMoved();
        QVERIFY(c->hasPendingSave());
        QTRY_COMPARE_WITH_TIMEOUT(_window->boundsReads, 1, 5000);
        // The clock is a local of this test but the fake lives on until cleanup(), so the pointer
        // must not stay behind.
        _window->stopwatch = nullptr;
        QVERIFY2(_window->lastReadMs >= 332, qPrintable(QString::number(_window->lastReadMs)));
    }

    void maximiseKeepsTheNormalBounds()
    {
        saveBounds(100, 100, 800, 600);
        auto c = tracking();
        _window->maximized = true;
        _window->rect = kPrimaryArea;
        c->onWindowMaximize();
        QCOMPARE(_prefs->getBool(window_prefs::kMaximized), std::optional<bool>(true));
        c->onWindowResize();
        c->onWindowMove();
        // The save asks for the maximised state and stops there. Waiting for that query shows that
        // the delay has run out, so the zero bounds reads below are not merely early.
        QTRY_COMPARE(_window->stateQueries, 1);
        QCOMPARE(_window->boundsReads, 0);
        QCOMPARE(savedBounds(), QRectF(100, 100, 800, 600));

        // Back to normal: the flag goes at once, the bounds after the delay.
        _window->maximized = false;
        _window->rect = QRectF(150, 160, 800, 600);
        c->onWindowUnmaximize();
        QCOMPARE(_prefs->getBool(window_prefs::kMaximized), std::optional<bool>(false));
        QCOMPARE(savedBounds(), QRectF(100, 100, 800, 600));
        QTRY_COMPARE(_window->boundsReads, 1);
        QCOMPARE(savedBounds(), QRectF(150, 160, 800, 600));
    }

    void minimisedOrFullScreenNeverSaved_data()
    {
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("minimised") << true << false;
        QTest::newRow("full screen") << false << true;
    }
    void minimisedOrFullScreenNeverSaved()
    {
        QFETCH(bool, minimized);
        QFETCH(bool, fullScreen);
        saveBounds(100, 100, 800, 600);
        auto c = tracking();
        _window->minimized = minimized;
        _window->fullScreen = fullScreen;
        // Differs from the stored bounds, so a save that wrongly went through would be seen.
        _window->rect = QRectF(0, 0, 1920, 1080);
        c->onWindowResized();
        c->onWindowMoved();
        QTRY_COMPARE(_window->stateQueries, 1);
        QCOMPARE(_window->boundsReads, 0);
        QCOMPARE(savedBounds(), QRectF(100, 100, 800, 600));
    }

    void savedBoundsRoundTrip()
    {
        auto c = tracking();
        _window->rect = QRectF(333.5, 222.25, 777, 555);
        c->onWindowResized();
        QTRY_COMPARE(_window->boundsReads, 1);
        // A second window with its own controller stands for the next start; only the store is
        // shared. No "center" in its log means that the saved place was used and not the default.
        auto window2 = std::make_unique<FakeWindowControl>();
        window2->primary = _window->primary;
        window2->all = _window->all;
        DesktopWindowStateController second(*window2, *_prefs, 20ms);
        second.restore();
        QCOMPARE(window2->rect, QRectF(333.5, 222.25, 777, 555));
        QCOMPARE(window2->calls, (QStringList{"setMinimumSize", "setBounds"}));
    }
};

// Starts a core application without a GUI, which is enough for timers and the event loop because
// no real window or screen is used.
QTEST_GUILESS_MAIN(TestDesktopWindowState)
#include "tst_desktop_window_state.moc"
