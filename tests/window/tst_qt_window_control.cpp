/*
 * Runs the Qt side of window control against real widgets: what it reports about screens, how
 * bounds and states pass through it, and which listener events come out. The later tests join it
 * to a DesktopWindowStateController and a PreferenceStore, so that a change to the widget travels
 * as a listener event to the controller and, after its delay, into the store. Events and exposure
 * are asynchronous, so tests wait for a result instead of reading it straight after the call.
 */
#include "core/platform/preference_store.h"
#include "core/services/window/desktop_window_state_controller.h"
#include "ui/window/qt_window_control.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Writes down each event by name so that tests can count them; the order between different events
// is not compared.
class RecordingListener final : public WindowListener {
public:
    QStringList events;
    void onWindowMove() override { events << QStringLiteral("move"); }
    void onWindowResize() override { events << QStringLiteral("resize"); }
    void onWindowMaximize() override { events << QStringLiteral("maximize"); }
    void onWindowUnmaximize() override { events << QStringLiteral("unmaximize"); }
};

} // namespace

class TestQtWindowControl : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<PreferenceStore> _prefs;

    [[nodiscard]] QRectF savedBounds() const
    {
        // A missing value reads as -1, so while nothing has been saved the waits below go on
        // polling.
        return QRectF(_prefs->getDouble(window_prefs::kLeft).value_or(-1), _prefs->getDouble(window_prefs::kTop).value_or(-1),
                      _prefs->getDouble(window_prefs::kWidth).value_or(-1),
                      _prefs->getDouble(window_prefs::kHeight).value_or(-1));
    }

private Q_SLOTS:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _prefs = std::make_unique<PreferenceStore>(_dir->filePath(QStringLiteral("prefs.ini")));
    }
    void cleanup()
    {
        _prefs.reset();
        _dir.reset();
    }

    void reportsTheScreens()
    {
        QWidget window;
        QtWindowControl control(&window);
        // The call returns a coroutine task; waitFor() runs the event loop until it is done, as a
        // test slot cannot await it.
        QCoro::waitFor(control.ensureInitialized());
        // The displays are known without a native window; that one waits for the first show,
        // so that the place set before it is the frame's.
        QVERIFY(!window.testAttribute(Qt::WA_WState_Created));

        const QScreen *primary = QGuiApplication::primaryScreen();
        QVERIFY(primary);
        const std::optional<DisplayInfo> d = control.primaryDisplay();
        QVERIFY(d.has_value());
        QCOMPARE(d->id, primary->name());
        QCOMPARE(d->size, QSizeF(primary->geometry().size()));
        // The available geometry leaves out panels and task bars, so it can be smaller than the
        // screen's full geometry compared above.
        QCOMPARE(d->visiblePosition, std::optional<QPointF>(primary->availableGeometry().topLeft()));
        QCOMPARE(d->visibleSize, std::optional<QSizeF>(primary->availableGeometry().size()));
        QCOMPARE(control.displays().size(), QGuiApplication::screens().size());
    }

    void boundsReadBackWhatWasSet()
    {
        QWidget window;
        QtWindowControl control(&window);
        QCoro::waitFor(control.ensureInitialized());
        control.setMinimumSize(QSizeF(500, 500));
        // Set before the first show, with both sides above the minimum of 500, so neither limit
        // nor native window changes the numbers.
        control.setBounds(QRectF(40, 30, 620, 510));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(control.bounds(), QRectF(40, 30, 620, 510));
        QCOMPARE(window.minimumSize(), QSize(500, 500));

        control.center();
        const QRect area = window.screen()->availableGeometry();
        // Centring keeps the size and splits the free room with whole-number division. On an area
        // of 800 x 800 at (0, 0) the corner is (90, 145).
        QCOMPARE(control.bounds(), QRectF(area.left() + (area.width() - 620) / 2, area.top() + (area.height() - 510) / 2, 620, 510));
    }

    void qtEventsBecomeListenerEvents()
    {
        QWidget window;
        QtWindowControl control(&window);
        RecordingListener listener;
        control.addListener(&listener);
        control.addListener(&listener); // once only
        window.setGeometry(20, 20, 600, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing the window may itself send move and resize events; without this the checks below
        // could pass on those.
        listener.events.clear();

        window.move(60, 50);
        QTRY_VERIFY(listener.events.contains(QStringLiteral("move")));
        window.resize(640, 520);
        QTRY_VERIFY(listener.events.contains(QStringLiteral("resize")));

        listener.events.clear();
        control.maximize();
        QVERIFY(control.isMaximized());
        // Counted exactly, unlike the moves above. The listener was added twice, so a second
        // registration would be heard twice here.
        QTRY_COMPARE(listener.events.count(QStringLiteral("maximize")), 1);
        // Minimising a maximised window is no un-maximise.
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
        QVERIFY(control.isMinimized());
        // Drops the minimised flag while the window stays maximised. This must not count as
        // maximising again, which the last count of 1 confirms.
        window.setWindowState(Qt::WindowMaximized);
        window.showNormal();
        QVERIFY(!control.isMaximized());
        QTRY_COMPARE(listener.events.count(QStringLiteral("unmaximize")), 1);
        QCOMPARE(listener.events.count(QStringLiteral("maximize")), 1);

        control.removeListener(&listener);
        listener.events.clear();
        window.move(90, 80);
        // Absence cannot be waited for, so the loop runs a short while to let a late event arrive.
        QTest::qWait(20);
        QVERIFY(listener.events.isEmpty());
    }

    void boundsSurviveARestart()
    {
        {
            QWidget window;
            QtWindowControl control(&window);
            QCoro::waitFor(control.ensureInitialized());
            DesktopWindowStateController controller(control, *_prefs, 20ms);
            controller.restore();
            // Added after restore(), so the controller does not hear the moves it causes itself.
            control.addListener(&controller);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The owner moves and resizes the window.
            window.move(70, 45);
            window.resize(560, 520);
            // Move and resize arrive as separate events; the wait ends once all four values match.
            QTRY_COMPARE(savedBounds(), QRectF(70, 45, 560, 520));

            // Maximised: the flag is saved, the normal bounds are kept.
            window.showMaximized();
            QTRY_COMPARE(_prefs->getBool(window_prefs::kMaximized), std::optional<bool>(true));
            // Three times the 20 ms delay, long enough for a save set off by maximising to run and
            // show whether it overwrites the normal bounds.
            QTest::qWait(60);
            QCOMPARE(savedBounds(), QRectF(70, 45, 560, 520));
            window.showNormal();
            QTRY_COMPARE(_prefs->getBool(window_prefs::kMaximized), std::optional<bool>(false));
            window.move(80, 55);
            QTRY_COMPARE(savedBounds(), QRectF(80, 55, 560, 520));
            // The controller is declared after the control and so destroyed first. Unregistering
            // it keeps the control from calling a listener that is gone.
            control.removeListener(&controller);
        }
        // Second start: the same place and size.
        QWidget window;
        QtWindowControl control(&window);
        QCoro::waitFor(control.ensureInitialized());
        DesktopWindowStateController controller(control, *_prefs, 20ms);
        controller.restore();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both the place and the size must fit the screen for this to hold: 80 + 560 = 640 and 55
        // + 520 = 575, or restoring would move the window.
        QCOMPARE(window.pos(), QPoint(80, 55));
        QCOMPARE(window.size(), QSize(560, 520));
        QVERIFY(!window.isMaximized());
    }

    void maximisedStateRestored()
    {
        // Stored by hand, so this test does not depend on saving having worked.
        _prefs->setDouble(window_prefs::kLeft, 30);
        _prefs->setDouble(window_prefs::kTop, 20);
        _prefs->setDouble(window_prefs::kWidth, 600);
        _prefs->setDouble(window_prefs::kHeight, 500);
        _prefs->setBool(window_prefs::kMaximized, true);
        QWidget window;
        QtWindowControl control(&window);
        QCoro::waitFor(control.ensureInitialized());
        DesktopWindowStateController controller(control, *_prefs, 20ms);
        controller.restore();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isMaximized());
        // The size to return to is the saved one, because the bounds were set before the window
        // was maximised.
        QCOMPARE(window.normalGeometry().size(), QSize(600, 500));
    }

    void goneWindowFailsLoudly()
    {
        auto window = std::make_unique<QWidget>();
        QtWindowControl control(window.get());
        // Destroys the widget while the control still refers to it. Later calls must throw, and
        // restore() must pass the exception on to its caller.
        window.reset();
        QVERIFY_THROWS_EXCEPTION(std::exception, control.setBounds(QRectF(0, 0, 600, 600)));
        DesktopWindowStateController controller(control, *_prefs, 20ms);
        QVERIFY_THROWS_EXCEPTION(std::exception, controller.restore());
    }
};

// Creates a full application object, which widgets and screens need before the first test runs.
QTEST_MAIN(TestQtWindowControl)
#include "tst_qt_window_control.moc"
