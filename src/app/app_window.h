#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

// The one main window. Its content (the root) is replaced whole: the application, or
// the start-up failure screen.
class AppWindow final : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget *parent = nullptr);

    void setRoot(QWidget *root);
    [[nodiscard]] QWidget *root() const { return _root; }

    // Runs once, after the window has painted for the first time.
    void onFirstFrame(std::function<void()> task);

protected:
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> _root;
    std::function<void()> _firstFrame;
    bool _painted = false;
};

} // namespace velmora
