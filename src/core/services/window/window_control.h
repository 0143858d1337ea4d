#pragma once

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// One display as the platform reports it. The visible area is what the task bar leaves
// free; a platform that gives no work area leaves those fields empty.
struct DisplayInfo {
    QString id;
    QSizeF size;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;

    bool operator==(const DisplayInfo &) const = default;
};

// Receives the main window's events. Only the events something reacts to are here.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    // During and at the end of a move or resize. Platforms without an end-of-drag
    // notification (Qt) report every step as move/resize.
    virtual void onWindowMove() {}
    virtual void onWindowMoved() {}
    virtual void onWindowResize() {}
    virtual void onWindowResized() {}
    virtual void onWindowMaximize() {}
    virtual void onWindowUnmaximize() {}
    // The frame the window manager drew around the window became known or changed.
    virtual void onWindowFramed() {}
};

// Control of the main window and the displays, in the window control's logical pixels on
// the virtual desktop. Bounds are the window's outer top-left corner and its content size.
// Queries are synchronous (the window lives in this process); a failure throws.
class WindowControl {
public:
    virtual ~WindowControl() = default;

    // Completes once the window exists and can be controlled. Start-up waits for it with a
    // time limit of its own.
    virtual QCoro::Task<void> ensureInitialized() = 0;

    [[nodiscard]] virtual std::optional<DisplayInfo> primaryDisplay() const = 0;
    [[nodiscard]] virtual QList<DisplayInfo> displays() const = 0;

    [[nodiscard]] virtual QRectF bounds() const = 0;
    // What the window manager's frame (title bar and borders) adds around the content on each
    // side; none while the window is not framed (before it is first shown, or without a
    // window manager).
    [[nodiscard]] virtual QMarginsF frameMargins() const { return {}; }
    virtual void setBounds(const QRectF &bounds) = 0;
    virtual void setMinimumSize(const QSizeF &size) = 0;
    // Centres the window on the display it is on.
    virtual void center() = 0;
    virtual void maximize() = 0;

    // Bringing the window to the front: shown when hidden, restored when minimised (to the
    // maximised or normal state it had), then given the keyboard focus.
    virtual QCoro::Task<void> show() = 0;
    virtual QCoro::Task<void> restore() = 0;
    virtual QCoro::Task<void> focus() = 0;

    [[nodiscard]] virtual bool isMaximized() const = 0;
    [[nodiscard]] virtual bool isFullScreen() const = 0;
    [[nodiscard]] virtual bool isMinimized() const = 0;

    // Listeners are not owned and must outlive the control or be removed first.
    virtual void addListener(WindowListener *listener) = 0;
    virtual void removeListener(WindowListener *listener) = 0;
};

} // namespace velmora
