#include "app/app_window.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>
#include <ctime>

namespace velmora {

namespace {

// For start-up measurements (bench/bench_startup): with VELMORA_REPORT_FIRST_FRAME set, the
// moment of the first paint, on the monotonic clock in nanoseconds, goes to stderr.
void reportFirstFrame()
{
    if (!qEnvironmentVariableIsSet("VELMORA_REPORT_FIRST_FRAME"))
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "velmora-first-frame %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

} // namespace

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
    if (_painted)
        QTimer::singleShot(0, this, std::move(task));
    else
        _firstFrame.push_back(std::move(task));
}

bool AppWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !_painted) {
        _painted = true;
        reportFirstFrame();
        // After the paint has been delivered, not inside it.
        for (std::function<void()> &task : std::exchange(_firstFrame, {}))
            QTimer::singleShot(0, this, std::move(task));
    }
    return handled;
}

} // namespace velmora
