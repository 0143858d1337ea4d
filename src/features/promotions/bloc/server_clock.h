#pragma once

#include "core/utils/clock.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace velmora {

// The server's clock: its last reported time plus what a stopwatch measured since; the
// device clock in UTC until a first answer arrives.
class ServerClock {
public:
    explicit ServerClock(ElapsedSource elapsed = steadyElapsed(), Clock device = systemClock())
        : _elapsed(std::move(elapsed))
        , _device(std::move(device))
        , _mark(_elapsed())
    {
    }

    void restart(std::optional<QDateTime> serverTime)
    {
        _server = std::move(serverTime);
        _mark = _elapsed();
    }

    [[nodiscard]] QDateTime now() const
    {
        // Before a first answer the device clock already advances by itself.
        if (!_server)
            return _device().toUTC();
        return _server->toUTC().addMSecs(_elapsed() - _mark);
    }

private:
    ElapsedSource _elapsed;
    Clock _device;
    qint64 _mark = 0;
    std::optional<QDateTime> _server;
};

} // namespace velmora
