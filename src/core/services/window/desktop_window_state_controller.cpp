#include "core/services/window/desktop_window_state_controller.h"

#include "core/platform/preference_store.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace velmora {

namespace {

qreal overlap(qreal aStart, qreal aEnd, qreal bStart, qreal bEnd)
{
    return std::min(aEnd, bEnd) - std::max(aStart, bStart);
}

// Clamp that tolerates lo > hi (rounding on a display exactly as large as the window).
qreal clampTo(qreal value, qreal lo, qreal hi)
{
    return std::max(lo, std::min(value, hi));
}

QRectF visibleArea(const DisplayInfo &d)
{
    const QPointF origin = d.visiblePosition.value_or(QPointF(0, 0));
    const QSizeF size = d.visibleSize.value_or(d.size);
    return QRectF(origin, size);
}

} // namespace

QRectF normalizeDesktopWindowBounds(const QRectF &bounds, const QList<QRectF> &displays, const QMarginsF &frame)
{
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    if (displays.isEmpty())
        return QRectF(bounds.left(), bounds.top(), std::max(w, kMinimumWindowSide), std::max(h, kMinimumWindowSide));

    const qreal frameWidth = frame.left() + frame.right();
    const qreal frameHeight = frame.top() + frame.bottom();
    const QRectF outer(bounds.topLeft(), QSizeF(w + frameWidth, h + frameHeight));
    QRectF area = displays.first();
    for (const QRectF &d : displays) {
        if (overlap(outer.left(), outer.right(), d.left(), d.right()) >= kMinimumDisplayOverlap
            && overlap(outer.top(), outer.bottom(), d.top(), d.bottom()) >= kMinimumDisplayOverlap) {
            area = d;
            break;
        }
    }

    // The content the area holds inside the frame.
    const qreal roomWidth = std::max<qreal>(0, area.width() - frameWidth);
    const qreal roomHeight = std::max<qreal>(0, area.height() - frameHeight);
    const qreal leastWidth = std::min(kMinimumWindowSide, roomWidth);
    const qreal leastHeight = std::min(kMinimumWindowSide, roomHeight);
    const qreal width = clampTo(w, leastWidth, roomWidth);
    const qreal height = clampTo(h, leastHeight, roomHeight);
    const qreal left = clampTo(bounds.left(), area.left(), area.right() - width - frameWidth);
    const qreal top = clampTo(bounds.top(), area.top(), area.bottom() - height - frameHeight);
    return QRectF(left, top, width, height);
}

DesktopWindowStateController::DesktopWindowStateController(WindowControl &window, PreferenceStore &preferences,
                                                           std::chrono::milliseconds saveDelay, bool restoring,
                                                           QObject *parent, std::unique_ptr<DebounceTimer> saveTimer)
    : QObject(parent)
    , _window(window)
    , _preferences(preferences)
    , _saveDelay(saveDelay)
    , _saveTimer(saveTimer ? std::move(saveTimer) : std::make_unique<QtDebounceTimer>())
    , _restoring(restoring)
{
}

void DesktopWindowStateController::restore()
{
    const QList<QRectF> displays = _readVisibleBounds();
    const std::optional<QRectF> saved = _readBounds();

    const QPointF origin = displays.isEmpty() ? QPointF(0, 0) : displays.first().topLeft();
    const QRectF wanted = saved.value_or(QRectF(origin, kDefaultWindowSize));
    // Before its first show the window has no frame yet; onWindowFramed fits it once it has.
    _apply(normalizeDesktopWindowBounds(wanted, displays, _window.frameMargins()));
    if (!saved)
        _window.center();
    if (_preferences.getBool(window_prefs::kMaximized).value_or(false))
        _window.maximize();
    _restoring = false;
}

void DesktopWindowStateController::_apply(const QRectF &bounds)
{
    _window.setMinimumSize(
        QSizeF(std::min(kMinimumWindowSide, bounds.width()), std::min(kMinimumWindowSide, bounds.height())));
    _window.setBounds(bounds);
}

void DesktopWindowStateController::onWindowFramed()
{
    // Runs from a window event: nothing may escape into the event loop.
    try {
        // The first frame only. Un-maximised, the window reports the frame of its normal state
        // while it still stands where the maximised one stood, before the window manager's move
        // back to its place: fitted then, it would be moved to the display's corner and saved
        // there.
        if (_restoring || _framed)
            return;
        _framed = true;
        if (_window.isMaximized() || _window.isFullScreen() || _window.isMinimized())
            return;
        const QRectF current = _window.bounds();
        const QRectF fitted = normalizeDesktopWindowBounds(current, _readVisibleBounds(), _window.frameMargins());
        if (fitted != current)
            _apply(fitted);
    } catch (const std::exception &e) {
        qWarning().noquote() << "window: fitting the frame onto the display failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "window: fitting the frame onto the display failed";
    }
}

void DesktopWindowStateController::onWindowMaximize()
{
    // Only the flag: the saved bounds stay the last normal ones, which un-maximising returns to.
    _preferences.setBool(window_prefs::kMaximized, true);
}

void DesktopWindowStateController::onWindowUnmaximize()
{
    _preferences.setBool(window_prefs::kMaximized, false);
    _scheduleSave();
}

std::optional<QRectF> DesktopWindowStateController::_readBounds() const
{
    const auto left = _preferences.getDouble(window_prefs::kLeft);
    const auto top = _preferences.getDouble(window_prefs::kTop);
    const auto width = _preferences.getDouble(window_prefs::kWidth);
    const auto height = _preferences.getDouble(window_prefs::kHeight);
    if (!left || !top || !width || !height)
        return std::nullopt;
    if (!std::isfinite(*left) || !std::isfinite(*top) || !std::isfinite(*width) || !std::isfinite(*height))
        return std::nullopt;
    if (*width <= 0 || *height <= 0)
        return std::nullopt;
    return QRectF(*left, *top, *width, *height);
}

QList<QRectF> DesktopWindowStateController::_readVisibleBounds() const
{
    try {
        const std::optional<DisplayInfo> primary = _window.primaryDisplay();
        QList<QRectF> areas;
        if (primary)
            areas << visibleArea(*primary);
        for (const DisplayInfo &d : _window.displays()) {
            if (primary && d.id == primary->id)
                continue;
            areas << visibleArea(d);
        }
        return areas;
    } catch (const std::exception &e) {
        qWarning().noquote() << "window: reading the displays failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "window: reading the displays failed";
    }
    return {};
}

void DesktopWindowStateController::_scheduleSave()
{
    if (_restoring)
        return;
    // Restarts a pending one: the save follows the last event of a burst.
    _saveTimer->restart(_saveDelay, [this] { _saveBounds(); });
}

void DesktopWindowStateController::_saveBounds()
{
    // Runs from the timer: nothing may escape into the event loop. A failed save is not
    // retried; the next event schedules another.
    try {
        if (_window.isMaximized() || _window.isFullScreen() || _window.isMinimized())
            return;
        const QRectF b = _window.bounds();
        // One write: a disk that takes only part of it would pair one save's corner with
        // another's size.
        const bool ok = _preferences.setDoubles({{window_prefs::kLeft, b.left()},
                                                 {window_prefs::kTop, b.top()},
                                                 {window_prefs::kWidth, b.width()},
                                                 {window_prefs::kHeight, b.height()}});
        if (!ok)
            qWarning().noquote() << "window: saving the bounds failed";
    } catch (const std::exception &e) {
        qWarning().noquote() << "window: saving the bounds failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "window: saving the bounds failed";
    }
}

} // namespace velmora
