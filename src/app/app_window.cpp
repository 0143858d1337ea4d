#include "app/app_window.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

AppWindow::AppWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Velmora Owner"));
    setObjectName(QStringLiteral("app-window"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void AppWindow::setRoot(QWidget *root)
{
    if (_root == root)
        return;
    if (_root) {
        layout()->removeWidget(_root);
        _root->deleteLater();
    }
    _root = root;
    if (root) {
        root->setParent(this);
        layout()->addWidget(root);
        root->show();
    }
}

void AppWindow::onFirstFrame(std::function<void()> task)
{
    _firstFrame = std::move(task);
    if (_painted) {
        auto run = std::move(_firstFrame);
        _firstFrame = nullptr;
        QTimer::singleShot(0, this, run);
    }
}

bool AppWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !_painted) {
        _painted = true;
        if (_firstFrame) {
            auto run = std::move(_firstFrame);
            _firstFrame = nullptr;
            // After the paint has been delivered, not inside it.
            QTimer::singleShot(0, this, run);
        }
    }
    return handled;
}

} // namespace velmora
