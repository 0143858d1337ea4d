// The yardstick of bench_startup: the smallest Qt Widgets program that shows a window, of
// the client's first size. With VELMORA_REPORT_FIRST_FRAME set it reports its first paint
// the way the client does. With --text it shows one label of Persian and Latin text in the
// system's default font: a window that draws any text pays for the font configuration and
// database, which an empty one never loads.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

class EmptyWindow final : public QWidget {
protected:
    bool event(QEvent *event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Paint && !_painted) {
            _painted = true;
            if (qEnvironmentVariableIsSet("VELMORA_REPORT_FIRST_FRAME")) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::fprintf(stderr, "velmora-first-frame %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
                std::fflush(stderr);
            }
        }
        return handled;
    }

private:
    bool _painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    EmptyWindow window;
    if (app.arguments().contains(QStringLiteral("--text"))) {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("سفارش‌های امروز — Today's orders")), 0, Qt::AlignCenter);
    }
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(1320, 760);
    window.show();
    return app.exec();
}
