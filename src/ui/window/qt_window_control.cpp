#include "ui/window/qt_window_control.h"

#include "core/utils/error_info.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include <cmath>

namespace velmora {

namespace {

DisplayInfo toDisplay(const QScreen *screen)
{
    DisplayInfo d;
    d.id = screen->name();
    d.size = screen->geometry().size();
    const QRect work = screen->availableGeometry();
    if (work.isValid()) {
        d.visiblePosition = QPointF(work.topLeft());
        d.visibleSize = QSizeF(work.size());
    }
    return d;
}

} // namespace

QtWindowControl::QtWindowControl(QWidget *window, QObject *parent)
    : QObject(parent)
    , _window(window)
{
    if (_window)
        _window->installEventFilter(this);
}

QtWindowControl::~QtWindowControl()
{
    if (_window)
        _window->removeEventFilter(this);
}

QWidget &QtWindowControl::_widget() const
{
    if (!_window)
        throw AppError(QStringLiteral("the main window no longer exists"));
    return *_window;
}

QCoro::Task<void> QtWindowControl::ensureInitialized()
{
    // The widget is all there is to control. Its native window is left for its first show,
    // after the bounds were set: X places a native window made before its frame is known
    // by its client area, which would put the frame a title bar above the saved corner at
    // every start.
    (void)_widget();
    co_return;
}

std::optional<DisplayInfo> QtWindowControl::primaryDisplay() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return toDisplay(screen);
}

QList<DisplayInfo> QtWindowControl::displays() const
{
    QList<DisplayInfo> out;
    for (const QScreen *screen : QGuiApplication::screens())
        out << toDisplay(screen);
    return out;
}

QRectF QtWindowControl::bounds() const
{
    // The outer top-left (what move() places, the frame's corner once the window manager
    // framed it) with the content size (what resize() sets): this pair reads back exactly
    // what was set, frame or not, so bounds never creep.
    const QWidget &w = _widget();
    return QRectF(QPointF(w.pos()), QSizeF(w.size()));
}

QMarginsF QtWindowControl::frameMargins() const
{
    const QWidget &w = _widget();
    const QRect outer = w.frameGeometry();
    const QRect inner = w.geometry();
    return QMarginsF(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
}

void QtWindowControl::_checkFrame()
{
    // The window manager frames the window after it is shown; the move that places its
    // content inside the frame is the first event that knows the frame.
    const QMarginsF frame = frameMargins();
    if (frame == _frame)
        return;
    _frame = frame;
    _notify(&WindowListener::onWindowFramed);
}

void QtWindowControl::setBounds(const QRectF &bounds)
{
    QWidget &w = _widget();
    w.resize(qRound(bounds.width()), qRound(bounds.height()));
    w.move(qRound(bounds.left()), qRound(bounds.top()));
}

void QtWindowControl::setMinimumSize(const QSizeF &size)
{
    _widget().setMinimumSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void QtWindowControl::center()
{
    QWidget &w = _widget();
    const QRect frame(w.pos(), w.size());
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = w.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    w.move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
}

void QtWindowControl::maximize()
{
    QWidget &w = _widget();
    // Setting the state (rather than showMaximized) works before the window is shown too.
    w.setWindowState((w.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

QCoro::Task<void> QtWindowControl::show()
{
    QWidget &w = _widget();
    if (!w.isVisible())
        w.show();
    co_return;
}

QCoro::Task<void> QtWindowControl::restore()
{
    QWidget &w = _widget();
    if (w.isMinimized())
        w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    co_return;
}

QCoro::Task<void> QtWindowControl::focus()
{
    QWidget &w = _widget();
    w.raise();
    w.activateWindow();
    co_return;
}

bool QtWindowControl::isMaximized() const { return _widget().isMaximized(); }
bool QtWindowControl::isFullScreen() const { return _widget().isFullScreen(); }
bool QtWindowControl::isMinimized() const { return _widget().isMinimized(); }

void QtWindowControl::addListener(WindowListener *listener)
{
    if (listener && !_listeners.contains(listener))
        _listeners << listener;
}

void QtWindowControl::removeListener(WindowListener *listener)
{
    _listeners.removeAll(listener);
}

template<typename F>
void QtWindowControl::_notify(F method)
{
    // A listener may remove itself while being told.
    const QList<WindowListener *> listeners = _listeners;
    for (WindowListener *l : listeners)
        if (_listeners.contains(l))
            (l->*method)();
}

bool QtWindowControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window)
        return false;
    switch (event->type()) {
    case QEvent::Move:
        _checkFrame();
        _notify(&WindowListener::onWindowMove);
        break;
    case QEvent::Resize:
        _checkFrame();
        _notify(&WindowListener::onWindowResize);
        break;
    case QEvent::WindowStateChange: {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        const Qt::WindowStates now = _window->windowState();
        if (!before.testFlag(Qt::WindowMaximized) && now.testFlag(Qt::WindowMaximized))
            _notify(&WindowListener::onWindowMaximize);
        // Minimising or going full screen from maximised is no un-maximise: the window
        // returns to maximised afterwards.
        else if (before.testFlag(Qt::WindowMaximized) && now == Qt::WindowNoState)
            _notify(&WindowListener::onWindowUnmaximize);
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace velmora
