#pragma once

#include "core/services/window/window_control.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmora {

// The window control over a top-level QWidget and QGuiApplication's screens. Qt reports
// position and size changes one by one (no end-of-drag notification), so every Move and
// Resize event becomes onWindowMove/onWindowResize; state changes become maximize and
// unmaximize.
class QtWindowControl final : public QObject, public WindowControl {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtWindowControl)
public:
    explicit QtWindowControl(QWidget *window, QObject *parent = nullptr);
    ~QtWindowControl() override;

    QCoro::Task<void> ensureInitialized() override;

    [[nodiscard]] std::optional<DisplayInfo> primaryDisplay() const override;
    [[nodiscard]] QList<DisplayInfo> displays() const override;

    [[nodiscard]] QRectF bounds() const override;
    [[nodiscard]] QMarginsF frameMargins() const override;
    void setBounds(const QRectF &bounds) override;
    void setMinimumSize(const QSizeF &size) override;
    void center() override;
    void maximize() override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> restore() override;
    QCoro::Task<void> focus() override;

    [[nodiscard]] bool isMaximized() const override;
    [[nodiscard]] bool isFullScreen() const override;
    [[nodiscard]] bool isMinimized() const override;

    void addListener(WindowListener *listener) override;
    void removeListener(WindowListener *listener) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QWidget &_widget() const;
    template<typename F>
    void _notify(F method);
    void _checkFrame();

    QPointer<QWidget> _window;
    QList<WindowListener *> _listeners;
    QMarginsF _frame; // as last told to the listeners
};

} // namespace velmora
