#pragma once

#include "core/services/window/window_control.h"
#include "core/utils/debounce_timer.h"

#include <QList>
#include <QObject>
#include <QRectF>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

class PreferenceStore;

namespace window_prefs {
inline const QString kLeft = QStringLiteral("desktop_window_left");
inline const QString kTop = QStringLiteral("desktop_window_top");
inline const QString kWidth = QStringLiteral("desktop_window_width");
inline const QString kHeight = QStringLiteral("desktop_window_height");
inline const QString kMaximized = QStringLiteral("desktop_window_maximized");
} // namespace window_prefs

inline constexpr QSizeF kDefaultWindowSize{1320, 760};
inline constexpr qreal kMinimumWindowSide = 500;
inline constexpr qreal kMinimumDisplayOverlap = 64;

// Fits a window onto one of the displays' visible areas (listed primary first): the first
// area its frame overlaps by at least 64 x 64, else the primary; no smaller than 500 x 500
// unless the area itself is, never larger than the area. `bounds` is the frame's corner with
// the content's size (as WindowControl gives them) and `frame` what the frame adds around
// the content: the whole frame, title bar included, stands on the area.
[[nodiscard]] QRectF normalizeDesktopWindowBounds(const QRectF &bounds, const QList<QRectF> &displays,
                                                  const QMarginsF &frame = {});

// Restores the main window where the owner left it and saves its normal bounds shortly
// after it stops moving or resizing. One per process; it stays a listener of the window
// control for the whole run.
class DesktopWindowStateController final : public QObject, public WindowListener {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWindowStateController)
public:
    // `saveTimer`: the wait before a save; none = a QTimer (tests fire their own).
    DesktopWindowStateController(WindowControl &window, PreferenceStore &preferences,
                                 std::chrono::milliseconds saveDelay = std::chrono::milliseconds(350),
                                 bool restoring = true, QObject *parent = nullptr,
                                 std::unique_ptr<DebounceTimer> saveTimer = nullptr);

    // Applies the saved bounds (or the default size, centred) fitted onto a present display,
    // then the maximised state. Failures of the window control or the store reach the caller.
    void restore();

    [[nodiscard]] bool isRestoring() const { return _restoring; }
    [[nodiscard]] bool hasPendingSave() const { return _saveTimer->isActive(); }

    void onWindowMove() override { _scheduleSave(); }
    void onWindowMoved() override { _scheduleSave(); }
    void onWindowResize() override { _scheduleSave(); }
    void onWindowResized() override { _scheduleSave(); }
    void onWindowMaximize() override;
    void onWindowUnmaximize() override;
    // The frame is known only once the window is shown: a window whose frame then reaches
    // past its display is moved, or made smaller, until the whole frame is on it. Only the
    // frame first drawn: later ones come with the window manager's own placing (maximising and
    // un-maximising change the frame), which puts the window back where it was.
    void onWindowFramed() override;

private:
    void _apply(const QRectF &bounds);
    [[nodiscard]] std::optional<QRectF> _readBounds() const;
    [[nodiscard]] QList<QRectF> _readVisibleBounds() const;
    void _scheduleSave();
    void _saveBounds();

    WindowControl &_window;
    PreferenceStore &_preferences;
    std::chrono::milliseconds _saveDelay;
    std::unique_ptr<DebounceTimer> _saveTimer;
    bool _restoring;
    bool _framed = false; // the first frame was seen after restoring
};

} // namespace velmora
