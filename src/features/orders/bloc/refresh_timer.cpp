#include "features/orders/bloc/refresh_timer.h"

namespace velmora {

QtRefreshTimer::QtRefreshTimer()
{
    _timer.setSingleShot(true);
    QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] {
        // The callback may start the timer again: take it out first.
        auto fire = std::exchange(_onFire, nullptr);
        if (fire)
            fire();
    });
}

void QtRefreshTimer::start(std::chrono::milliseconds delay, std::function<void()> onFire)
{
    _onFire = std::move(onFire);
    _timer.start(delay);
}

void QtRefreshTimer::cancel()
{
    _timer.stop();
    _onFire = nullptr;
}

} // namespace velmora
