#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

// The one main window. Its content (the root) is replaced whole: the application, or
// the start-up failure screen.
class AppWindow final : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget *parent = nullptr);

    void setRoot(QWidget *root);
    [[nodiscard]] QWidget *root() const { return _root; }

    // Runs the task once, after the window has painted for the first time (at once, on the
    // next turn, when it has already); tasks run in the order they were given.
    void onFirstFrame(std::function<void()> task);

protected:
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> _root;
    std::vector<std::function<void()>> _firstFrame;
    bool _painted = false;
};

} // namespace velmora
