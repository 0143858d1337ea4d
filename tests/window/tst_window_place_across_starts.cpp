// The program's window on a real X server with a window manager (Xvfb and openbox, whose frame
// has a title bar): the real program is started three times in a row with nothing moved in
// between, and each time its frame stands where it stood, the same size, its title bar on the
// screen. Each run ends once the program has saved its bounds after showing the window. A window
// maximised and un-maximised by the window manager comes back to its place, and so does the next
// start.

#include <owner_sim/simulator.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kLeft = QStringLiteral("desktop_window_left");
const QString kTop = QStringLiteral("desktop_window_top");
const QString kWidth = QStringLiteral("desktop_window_width");
const QString kHeight = QStringLiteral("desktop_window_height");

// A tool run on the test's display; its standard output.
QByteArray runOn(const QString &display, const QString &program, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000))
        tool.kill();
    return tool.readAllStandardOutput();
}

// The numbers of an xprop or xwininfo line after its "=" or ":".
QList<int> numbersAfter(const QByteArray &line, char mark)
{
    QList<int> out;
    for (const QByteArray &part : line.mid(line.indexOf(mark) + 1).split(',')) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok)
            out << n;
    }
    return out;
}

// The frame of a managed window: its client area as the X server has it, widened by the frame
// extents the window manager announced. None while the window manager has not framed it yet.
std::optional<QRect> frameOf(const QString &display, const QString &window)
{
    const QByteArray extents = runOn(display, QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QList<int> e = numbersAfter(extents, '=');
    if (e.size() != 4)
        return std::nullopt;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    for (const QByteArray &line : runOn(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).split('\n')) {
        const QByteArray t = line.trimmed();
        const QList<int> n = numbersAfter(t, ':');
        if (n.size() != 1)
            continue;
        if (t.startsWith("Absolute upper-left X"))
            x = n[0];
        else if (t.startsWith("Absolute upper-left Y"))
            y = n[0];
        else if (t.startsWith("Width"))
            w = n[0];
        else if (t.startsWith("Height"))
            h = n[0];
    }
    if (w <= 0 || h <= 0)
        return std::nullopt;
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    return QRect(x - e[0], y - e[2], w + e[0] + e[1], h + e[2] + e[3]);
}

// The window's maximised state as the window manager keeps it.
bool maximizedOn(const QString &display, const QString &window)
{
    const QByteArray state = runOn(display, QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// Asks the window manager to maximise the window, or to un-maximise it, as a task bar does.
bool askMaximized(const QString &display, const QString &window, bool maximized)
{
    xcb_connection_t *connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const auto atom = [connection](const QByteArray &name) {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.toULong());
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = maximized ? 1 : 0; // add or remove
    message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = 2; // from a pager or task bar
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    const bool sent = xcb_flush(connection) > 0 && message.type != XCB_ATOM_NONE;
    xcb_disconnect(connection);
    return sent;
}

// Asks the window manager to maximise or un-maximise the window until it has. Now and then a
// request comes while the manager is still busy with the window and is dropped without a word:
// it is asked again while the window stays as it was.
bool turnMaximized(const QString &display, const QString &window, bool maximized)
{
    if (!askMaximized(display, window, maximized))
        return false;
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    return QTest::qWaitFor(
        [&] {
            if (maximizedOn(display, window) == maximized)
                return true;
            if (sinceAsked.elapsed() >= 1000) {
                (void)askMaximized(display, window, maximized);
                sinceAsked.restart();
            }
            return false;
        },
        test_support::kEventWaitMs);
}

bool installed(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

} // namespace

class TestWindowPlaceAcrossStarts : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    // Made afresh for each display, so that nothing read from one server is taken for the next.
    std::unique_ptr<QProcess> _xvfb;
    std::unique_ptr<QProcess> _wm;
    QString _display;
    std::unique_ptr<owner_sim::Simulator> _sim;
    quint16 _port = 0;

    [[nodiscard]] QString path(const QString &relative) const { return _dir.filePath(relative); }
    [[nodiscard]] QString preferencesFile() const { return path(QStringLiteral("data/preferences.ini")); }

    // As a previous run saved them.
    void saveBounds(const QRectF &bounds) const
    {
        QSettings preferences(preferencesFile(), QSettings::IniFormat);
        preferences.setValue(kLeft, bounds.left());
        preferences.setValue(kTop, bounds.top());
        preferences.setValue(kWidth, bounds.width());
        preferences.setValue(kHeight, bounds.height());
    }
    [[nodiscard]] QRectF savedBounds() const
    {
        QSettings preferences(preferencesFile(), QSettings::IniFormat);
        return QRectF(preferences.value(kLeft).toDouble(), preferences.value(kTop).toDouble(),
                      preferences.value(kWidth).toDouble(), preferences.value(kHeight).toDouble());
    }

    // Whether the program saved its bounds since markUnsaved: the saved left edge gets a quarter
    // pixel added, which placing the window rounds away and saving it writes back whole.
    void markUnsaved() const
    {
        QSettings preferences(preferencesFile(), QSettings::IniFormat);
        if (preferences.contains(kLeft))
            preferences.setValue(kLeft, preferences.value(kLeft).toDouble() + 0.25);
    }
    [[nodiscard]] bool saved() const
    {
        QSettings preferences(preferencesFile(), QSettings::IniFormat);
        if (!preferences.contains(kLeft) || !preferences.contains(kTop) || !preferences.contains(kWidth)
            || !preferences.contains(kHeight))
            return false;
        const double left = preferences.value(kLeft).toDouble();
        return left == std::floor(left);
    }

    // One start of the program; its frame once it has saved its bounds after showing (or, when it
    // starts maximised, which saves none, once the window manager has maximised it), and then
    // once `meanwhile` has done what it does with the program's window (given its id) before the
    // program ends.
    std::optional<QRect> frameOfOneStart(const std::function<void(const QString &)> &meanwhile = {},
                                         bool startsMaximized = false)
    {
        markUnsaved();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString apiHost = QStringLiteral("http://127.0.0.1:%1").arg(_port);
        const QList<QPair<QString, QString>> settings{
            {"DISPLAY", _display},
            {"QT_QPA_PLATFORM", "xcb"},
            {"HOME", path(QStringLiteral("home"))},
            {"XDG_CONFIG_HOME", path(QStringLiteral("home/.config"))},
            {"XDG_DATA_HOME", path(QStringLiteral("home/.local/share"))},
            {"LOCALAPPDATA", path(QStringLiteral("localappdata"))},
            {"VELMORA_CONFIG", path(QStringLiteral("no-config.ini"))},
            {"VELMORA_DATA_DIR", path(QStringLiteral("data"))},
            {"VELMORA_SECURE_STORE", "memory"},
            {"VELMORA_ORDER_BANNER", "none"},
            {"VELMORA_API_HOST", apiHost},
            {"VELMORA_SOCKET_URL", QStringLiteral("ws://127.0.0.1:%1/app/").arg(_port)},
            {"VELMORA_TILE_URL", apiHost + QStringLiteral("/tiles/{z}/{x}/{y}.png")}};
        for (const auto &[name, value] : settings)
            environment.insert(name, value);

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VELMORA_OWNER_PROGRAM), {});
        if (!program.waitForStarted(20000))
            return std::nullopt;
        const QString pid = QString::number(program.processId());
        QString window;
        std::optional<QRect> frame;
        const bool up = QTest::qWaitFor(
            [&] {
                window = QString::fromLatin1(
                    runOn(_display, QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                        .split('\n')
                        .value(0)
                        .trimmed());
                return !window.isEmpty() && (frame = frameOf(_display, window))
                    && (startsMaximized ? maximizedOn(_display, window) : saved());
            },
            60000);
        if (up && meanwhile)
            meanwhile(window);
        // Read again after the save: the frame as the program leaves it.
        if (up)
            frame = frameOf(_display, window);
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        if (!up)
            return std::nullopt;
        return frame;
    }

    // A display of that size with the window manager on it, instead of the one running. Now and
    // then, on this loaded machine, an openbox started on a fresh server never takes it over:
    // the server and the window manager are then started afresh, a few times at most.
    void startDisplay(QSize size)
    {
        QString told;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            stopDisplay();
            _xvfb = std::make_unique<QProcess>();
            _wm = std::make_unique<QProcess>();
            _xvfb->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                  QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            QVERIFY(QTest::qWaitFor([this] { return _xvfb->canReadLine(); }, 20000));
            _display = QLatin1Char(':') + QString::fromLatin1(_xvfb->readLine().trimmed());

            // The window manager with its own settings (none of the machine's): the default frame.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), _display);
            environment.insert(QStringLiteral("HOME"), path(QStringLiteral("wm-home")));
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("wm-home/.config")));
            _wm->setProcessEnvironment(environment);
            _wm->setProcessChannelMode(QProcess::MergedChannels);
            _wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            QVERIFY(_wm->waitForStarted(10000));
            // Running once it announces itself on the root window.
            if (QTest::qWaitFor(
                    [this] {
                        return runOn(_display, QStringLiteral("xprop"),
                                     {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                            .contains("window id");
                    },
                    20000))
                return;
            qInfo("no window manager on %s after 20 s; the display starts again", qPrintable(_display));
            told += QStringLiteral("attempt %1 on %2: %3\n").arg(attempt).arg(_display, QString::fromLocal8Bit(_wm->readAll()));
        }
        QFAIL(qPrintable(QStringLiteral("no window manager took the display over:\n") + told));
    }

    void stopDisplay()
    {
        // Asked to end, the server takes its lock and socket away with it.
        for (QProcess *p : {_wm.get(), _xvfb.get()}) {
            if (!p || p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(10000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        _wm.reset();
        _xvfb.reset();
        _display.clear();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const bool tools = installed(QStringLiteral("Xvfb")) && installed(QStringLiteral("openbox"))
                           && installed(QStringLiteral("xdotool")) && installed(QStringLiteral("xwininfo"))
                           && installed(QStringLiteral("xprop"));
        if (!tools) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("Xvfb, openbox, xdotool, xwininfo or xprop is missing (scripts/setup installs them)");
            QSKIP("Xvfb, openbox, xdotool, xwininfo or xprop is missing here; scripts/setup installs them");
        }
        QVERIFY(_dir.isValid());
        startDisplay(QSize(1400, 900));
        QVERIFY(!_display.isEmpty());

        _sim = std::make_unique<owner_sim::Simulator>();
        _port = _sim->start(0);
        QVERIFY(_port != 0);
    }

    void cleanupTestCase()
    {
        _sim.reset();
        stopDisplay();
    }

    void init() { QDir(path(QStringLiteral("data"))).removeRecursively(); }

    // The bounds a previous run saved (none at a first start); where the frame's corner then
    // stands at every start.
    void frameStaysStartAfterStart_data()
    {
        QTest::addColumn<QRectF>("saved");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("first start") << QRectF() << QPoint();
        QTest::newRow("left near the top") << QRectF(100, 40, 900, 600) << QPoint(100, 40);
        // As a build that let the window creep left it: the title bar above the screen.
        QTest::newRow("left above the screen") << QRectF(100, -20, 900, 600) << QPoint(100, 0);
    }
    void frameStaysStartAfterStart()
    {
        QFETCH(QRectF, saved);
        QFETCH(QPoint, corner);
        if (!saved.isNull())
            saveBounds(saved);
        QList<QRect> frames;
        for (int start = 1; start <= 3; ++start) {
            const std::optional<QRect> frame = frameOfOneStart();
            QVERIFY2(frame, qPrintable(QStringLiteral("start %1: no framed window whose bounds were saved").arg(start)));
            qInfo("start %d: frame %d,%d %dx%d", start, frame->x(), frame->y(), frame->width(), frame->height());
            frames << *frame;
        }
        QCOMPARE(frames[1], frames[0]);
        QCOMPARE(frames[2], frames[0]);
        // The title bar on the screen: the window can be dragged and its buttons reached.
        QVERIFY2(frames[0].top() >= 0 && frames[0].left() >= 0, "the frame starts outside the screen");
        if (!saved.isNull()) {
            QCOMPARE(frames[0].topLeft(), corner);
            // The frame is the saved size with the window manager's decorations around it.
            QVERIFY(frames[0].width() >= int(saved.width()) && frames[0].width() < int(saved.width()) + 40);
            QVERIFY(frames[0].height() > int(saved.height()) && frames[0].height() < int(saved.height()) + 60);
        }
    }

    // Bounds saved on a large screen, the next start on a smaller one: the whole frame, title
    // bar and foot, comes back on the screen, its content as large as fits; the start after
    // that keeps it there.
    void frameComesBackOnASmallerScreen_data()
    {
        QTest::addColumn<QRectF>("saved");
        QTest::addColumn<QSize>("smaller");
        QTest::newRow("low on the large screen") << QRectF(560, 220, 1000, 650) << QSize(1024, 768);
        QTest::newRow("taller than the small screen") << QRectF(300, 20, 1000, 850) << QSize(1024, 768);
    }
    void frameComesBackOnASmallerScreen()
    {
        QFETCH(QRectF, saved);
        QFETCH(QSize, smaller);
        startDisplay(QSize(1600, 900));
        saveBounds(saved);
        const std::optional<QRect> large = frameOfOneStart();
        QVERIFY2(large, "no framed window whose bounds were saved on the large screen");
        qInfo("on 1600x900: frame %d,%d %dx%d", large->x(), large->y(), large->width(), large->height());
        QCOMPARE(large->topLeft(), saved.topLeft().toPoint());

        startDisplay(smaller);
        const QRect screen(QPoint(0, 0), smaller);
        QList<QRect> frames;
        for (int start = 1; start <= 2; ++start) {
            const std::optional<QRect> frame = frameOfOneStart();
            QVERIFY2(frame, qPrintable(QStringLiteral("start %1 on the smaller screen: no framed window whose bounds were saved").arg(start)));
            qInfo("on %dx%d, start %d: frame %d,%d %dx%d", smaller.width(), smaller.height(), start, frame->x(), frame->y(),
                  frame->width(), frame->height());
            QVERIFY2(screen.contains(*frame), "the frame reaches past the screen");
            frames << *frame;
        }
        QCOMPARE(frames[1], frames[0]);
        // As large as fits: the width the owner chose, and the height up to the screen's.
        const int decorationWidth = large->width() - int(saved.width());
        const int decorationHeight = large->height() - int(saved.height());
        QCOMPARE(frames[0].width(), int(saved.width()) + decorationWidth);
        QCOMPARE(frames[0].height(), std::min(int(saved.height()) + decorationHeight, smaller.height()));
        startDisplay(QSize(1400, 900));
    }

    // The window left at 300,100, maximised by the window manager (or started maximised) and
    // un-maximised again: it stands where it stood, those bounds are saved, and the next start
    // opens it there.
    void unmaximisedWindowComesBackToItsPlace_data()
    {
        QTest::addColumn<bool>("startsMaximized");
        QTest::newRow("maximised while it runs") << false;
        QTest::newRow("started maximised") << true;
    }
    void unmaximisedWindowComesBackToItsPlace()
    {
        QFETCH(bool, startsMaximized);
        const QRectF place(300, 100, 900, 600);
        startDisplay(QSize(1600, 900));
        saveBounds(place);
        const QString maximizedKey = QStringLiteral("desktop_window_maximized");
        {
            QSettings preferences(preferencesFile(), QSettings::IniFormat);
            preferences.setValue(maximizedKey, startsMaximized);
        }
        const auto maximizedSaved = [&](bool maximized) {
            QSettings preferences(preferencesFile(), QSettings::IniFormat);
            return preferences.value(maximizedKey).toBool() == maximized;
        };
        std::optional<QRect> before;
        std::optional<QRect> maximizedFrame;
        const std::optional<QRect> after = frameOfOneStart(
            [&](const QString &window) {
                if (!startsMaximized) {
                    before = frameOf(_display, window);
                    QVERIFY(turnMaximized(_display, window, true));
                }
                QTRY_VERIFY(maximizedOn(_display, window) && maximizedSaved(true));
                QTRY_VERIFY((maximizedFrame = frameOf(_display, window)) && maximizedFrame->width() == 1600);
                // What is saved from here on is saved since the window was maximised.
                markUnsaved();
                QVERIFY(turnMaximized(_display, window, false));
                QTRY_VERIFY2(!maximizedOn(_display, window) && maximizedSaved(false) && saved(),
                             qPrintable(QStringLiteral("maximised %1, saved as maximised %2, left saved %3")
                                            .arg(maximizedOn(_display, window))
                                            .arg(!maximizedSaved(false))
                                            .arg(savedBounds().left())));
            },
            startsMaximized);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(after && maximizedFrame, "no framed window maximised and un-maximised");
        qInfo("maximised %d,%d %dx%d; un-maximised %d,%d %dx%d", maximizedFrame->x(), maximizedFrame->y(),
              maximizedFrame->width(), maximizedFrame->height(), after->x(), after->y(), after->width(), after->height());
        QCOMPARE(after->topLeft(), place.topLeft().toPoint());
        if (before)
            QCOMPARE(*after, *before);
        // The saved size with the window manager's decorations around it.
        QVERIFY(after->width() >= int(place.width()) && after->width() < int(place.width()) + 40);
        QVERIFY(after->height() > int(place.height()) && after->height() < int(place.height()) + 60);
        QCOMPARE(savedBounds(), place);

        const std::optional<QRect> next = frameOfOneStart();
        QVERIFY2(next, "no framed window whose bounds were saved at the next start");
        QCOMPARE(*next, *after);
        startDisplay(QSize(1400, 900));
    }
};

QTEST_MAIN(TestWindowPlaceAcrossStarts)
#include "tst_window_place_across_starts.moc"
